#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UISlider;
class UIView;

// Colour splash: the photo shows grey and one finger paints its colour back through a mask (black keeps the grey,
// white cuts it away); with the eraser on, the finger paints grey again. Two fingers scroll and zoom. The mask has
// the on-screen image's size; OK stretches it over the full-size photo.
class QVSplashTool : public QVImageToolBase {
    QV_OBJECT(QVSplashTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Composes on a worker and answers on the main queue.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    void setMenu();
    std::shared_ptr<UISlider> defaultSliderWithWidth(CGFloat width) const;
    std::shared_ptr<UIImage> widthSliderBackground() const;
    void widthSliderDidChange(UISlider* sender);
    void strokePreviewDidTap(UIGestureRecognizer* sender);
    void drawingViewDidPan(UIGestureRecognizer* sender);
    void drawLine(CGPoint from, CGPoint to);
    std::shared_ptr<UIImage> buildImage() const;

    // The photo grey where the mask is black and in colour where it is white, at the photo's size and scale. With no
    // mask yet nothing has been painted, so the whole photo comes back grey, as the screen showed it. Any thread.
    static std::shared_ptr<UIImage> composedImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask, CGSize size);

    bool isErasing() const;
    CGFloat brushWidth() const;
    const std::shared_ptr<UIImageView>& drawingView() const { return m_drawingView; }
    const std::shared_ptr<UIImage>& grayImage() const { return m_grayImage; }
    const std::shared_ptr<UIImage>& maskImage() const { return m_maskImage; }
    CGSize originalImageSize() const { return m_originalImageSize; }
    const std::shared_ptr<UIView>& menuView() const { return m_menuView; }
    const std::shared_ptr<UISlider>& widthSlider() const { return m_widthSlider; }
    const std::shared_ptr<UIView>& strokePreview() const { return m_strokePreview; }
    const std::shared_ptr<UIView>& strokePreviewBackground() const { return m_strokePreviewBackground; }
    const std::shared_ptr<UIImageView>& eraserIcon() const { return m_eraserIcon; }

private:
    std::shared_ptr<UIImageView> m_drawingView;
    std::shared_ptr<UIImage> m_grayImage;
    std::shared_ptr<UIImage> m_maskImage;
    CGSize m_originalImageSize {};
    CGPoint m_prevDraggingPosition {};
    std::shared_ptr<UIView> m_menuView;
    std::shared_ptr<UISlider> m_widthSlider;
    std::shared_ptr<UIView> m_strokePreview;
    std::shared_ptr<UIView> m_strokePreviewBackground;
    std::shared_ptr<UIImageView> m_eraserIcon;
    QVFinalRender m_finalRender { *this };
};

class QVSplashToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
