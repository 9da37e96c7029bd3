#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIImage;

// Shows an image through its layer's contents, placed by the content mode (scale to fill unless set). Takes no
// touches until user interaction is enabled.
class UIImageView : public UIView {
    QV_OBJECT(UIImageView, UIView)
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    // The frame becomes (0, 0, image size in points).
    explicit UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage = nullptr);

    const std::shared_ptr<UIImage>& image() const { return m_image; }
    // Keeps the frame, as on the device.
    void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<UIImage> image);
    // While highlighted the highlighted image shows, when there is one.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The image's size in points; zero without an image.
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    std::string description() const override;

protected:
    bool defaultUserInteractionEnabled() const override { return false; }

private:
    void updateContents();

    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_highlightedImage;
    // The image last put into the layer, so an unchanged image is not prepared again.
    std::shared_ptr<UIImage> m_shownImage;
    bool m_highlighted { false };
};
