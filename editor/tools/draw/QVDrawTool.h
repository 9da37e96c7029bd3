#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIColor;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UISlider;
class UIView;

// Freehand drawing: one finger draws strokes into a transparent overlay over the photo, in the colour of the colour
// slider and the width of the width slider; with the eraser on, strokes wipe the overlay clear again. Two fingers
// scroll and zoom. The overlay has the on-screen image's size; OK stretches it over the full-size photo.
class QVDrawTool : public QVImageToolBase {
    QV_OBJECT(QVDrawTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Composes on a worker and answers on the main queue.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    void setMenu();
    std::shared_ptr<UISlider> defaultSliderWithWidth(CGFloat width) const;
    std::shared_ptr<UIImage> widthSliderBackground() const;
    std::shared_ptr<UIImage> colorSliderBackground() const;
    // Black through grey to white over 0 to 0.3, then the hues from red at 1/3 towards blue at 1. Values outside
    // 0 to 1 (or not a number) read as the nearest end (0).
    static std::shared_ptr<UIColor> colorForValue(double value);
    void colorSliderDidChange(UISlider* sender);
    void widthSliderDidChange(UISlider* sender);
    void strokePreviewDidTap(UIGestureRecognizer* sender);
    void drawingViewDidPan(UIGestureRecognizer* sender);
    void drawLine(CGPoint from, CGPoint to);
    std::shared_ptr<UIImage> buildImage() const;

    // The photo with the overlay stretched over it, at the photo's size and scale; the photo as it is without an
    // overlay. Any thread.
    static std::shared_ptr<UIImage> composedImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& overlay, CGSize size);

    bool isErasing() const;
    CGFloat brushWidth() const;
    std::shared_ptr<UIColor> strokeColor() const;
    const std::shared_ptr<UIImageView>& drawingView() const { return m_drawingView; }
    CGSize originalImageSize() const { return m_originalImageSize; }
    const std::shared_ptr<UIView>& menuView() const { return m_menuView; }
    const std::shared_ptr<UISlider>& colorSlider() const { return m_colorSlider; }
    const std::shared_ptr<UISlider>& widthSlider() const { return m_widthSlider; }
    const std::shared_ptr<UIView>& strokePreview() const { return m_strokePreview; }
    const std::shared_ptr<UIView>& strokePreviewBackground() const { return m_strokePreviewBackground; }
    const std::shared_ptr<UIImageView>& eraserIcon() const { return m_eraserIcon; }

private:
    std::shared_ptr<UIImageView> m_drawingView;
    CGSize m_originalImageSize {};
    CGPoint m_prevDraggingPosition {};
    std::shared_ptr<UIView> m_menuView;
    std::shared_ptr<UISlider> m_colorSlider;
    std::shared_ptr<UISlider> m_widthSlider;
    std::shared_ptr<UIView> m_strokePreview;
    std::shared_ptr<UIView> m_strokePreviewBackground;
    std::shared_ptr<UIImageView> m_eraserIcon;
    QVFinalRender m_finalRender { *this };
};

class QVDrawToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
