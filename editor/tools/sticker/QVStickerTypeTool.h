#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <optional>
#include <string>

class CALayer;
class QVStickerTypeView;
class UIGestureRecognizer;
class UIImage;
class UIScrollView;
class UIView;

// What the four sticker tools share: a strip of the pictures in the tool's folder; a tap drops one on the photo as a
// sticker that can be dragged, turned, scaled and deleted; OK paints every sticker into the image. Shared code only,
// not a runtime class: each tool is a direct subclass of QVImageToolBase in the class list, as the menus expect.
class QVStickerTypeTool : public QVImageToolBase {
public:
    void setup() override;
    void cleanup() override;
    // Hides the handles now, then paints the stickers in the background and answers on the main queue.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // Fills the strip with a tile per picture of the folder.
    void setMenu();
    // A tile's tap: drops its picture, fitted into half the working view, in the middle of it.
    void tappedPanel(UIGestureRecognizer& sender);

    // `image` with the working view's stickers painted over it; the working view is scaled to the image's width.
    // Safe on any thread when given a render snapshot of the working view's layer.
    static std::shared_ptr<UIImage> buildImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& stickers, CGFloat workingWidth);
    std::shared_ptr<UIImage> buildImage(const std::shared_ptr<UIImage>& image);

    // The folder of pictures: the tool information's option under the path key, else the class's default.
    std::optional<std::string> stickerFolder() const;

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIView>& workingView() const { return m_workingView; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }

    static constexpr CGFloat kTileWidth = 70;
    static constexpr CGFloat kIconSide = 50;

protected:
    // A fresh, not yet built, sticker view of the member's own view class.
    virtual std::shared_ptr<QVStickerTypeView> makeStickerView() const = 0;
    // Makes `view` (or none) the active view of the member's view class.
    virtual void setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const = 0;

private:
    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIView> m_workingView;
    std::shared_ptr<UIScrollView> m_menuScroll;
    QVFinalRender m_finalRender { *this };
};
