#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVPreviewRenderer.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <cstdint>
#include <memory>
#include <string>

class QVBlurBand;
class QVBlurCircle;
class UIActivityIndicatorView;
class UIScrollView;
class UISlider;
class UIView;

// Blur & Focus: a Gaussian blur of the whole photo, or of everything outside a circle or a straight band whose
// guides are moved with a tap or a drag, sized with a pinch and (the band) turned with two fingers. Previews compose
// a screen-sized copy in the background; OK composes the full image the same way.
//
// Background work gets a snapshot of the geometry taken on the main thread, never the views. Previews and the final
// render follow the editor's shared protocol (QVPreviewRenderer, QVFinalRender).
class QVBlurTool : public QVImageToolBase, public UIGestureRecognizerDelegate {
    QV_OBJECT(QVBlurTool, QVImageToolBase)
public:
    enum BlurType : unsigned { kNormal = 0, kCircle = 1, kBand = 2 };

    void setup() override;
    void cleanup() override;
    // Shows the busy indicator over the photo, then blurs and composes the full image in the background.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    void setBlurMenu();
    void tappedBlurMenu(UIGestureRecognizer& sender);
    // Selecting the current tile again does nothing.
    void setSelectedMenu(const std::shared_ptr<UIView>& menu);
    const std::shared_ptr<UIView>& selectedMenu() const { return m_selectedMenu; }
    void setHandlerView();
    void setDefaultParams();
    // A 260 x 30 slider that reports on release, inset 10 points into a 280-wide translucent pill in the editor's
    // root view.
    std::shared_ptr<UISlider> sliderWithValue(double value, double minimumValue, double maximumValue);
    // Blurs the thumbnail at the slider's value in the background, then previews it.
    void sliderDidChange(UISlider* sender);
    void buildThumbnailImage();

    void tapHandlerView(UIGestureRecognizer* sender);
    void panHandlerView(UIGestureRecognizer* sender);
    void pinchHandlerView(UIGestureRecognizer* sender);
    void rotateHandlerView(UIGestureRecognizer* sender);
    bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) override
    {
        return true;
    }

    // What a composition needs, copied from the views on the main thread.
    struct Geometry {
        unsigned blurType { kNormal };
        // The size of the photo area on screen, which the guides' coordinates are in.
        CGSize handlerSize {};
        CGRect circleFrame {};
        // The band's untransformed frame in points of the original image.
        CGRect bandImageRect {};
        CGFloat originalWidth { 0 };
        double bandRotation { 0 };
        double bandScale { 1 };
        double bandOffset { 0 };
        std::shared_ptr<UIImage> circleMask;
        std::shared_ptr<UIImage> bandMask;
    };
    Geometry geometry() const;

    // The composition for the geometry's mode (any thread); nullptr when an image is missing.
    static std::shared_ptr<UIImage> buildResultImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& blurImage, const Geometry& geometry);
    std::shared_ptr<UIImage> buildResultImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& blurImage) const
    {
        return buildResultImage(image, blurImage, geometry());
    }
    // The blurred image with the sharp one drawn over it through the mask: sharp where the mask is dark.
    static std::shared_ptr<UIImage> blurImage(const std::shared_ptr<UIImage>& image,
        const std::shared_ptr<UIImage>& blurImage, const std::shared_ptr<UIImage>& mask);
    // White masks with the stretched mask image in the circle's frame or the band's transformed frame, at the
    // sharp image's size. Without a mask image the sharp zone the guide outlines is drawn instead.
    static std::shared_ptr<UIImage> circleMask(CGSize size, const Geometry& geometry);
    static std::shared_ptr<UIImage> bandMask(CGSize size, const Geometry& geometry);

    // The band offset that puts the band's centre line through `point` of the handler view.
    static double bandOffsetThrough(CGPoint point, CGSize handlerSize, double rotation);
    // A pinched circle side, kept between 0.3 x the shorter and 3 x the longer side of the photo area.
    static double circleSide(double startSide, double scale, CGSize handlerSize);
    static double bandScale(double startScale, double scale);
    static double bandRotation(double startRotation, double rotation);

    unsigned blurType() const { return m_blurType; }
    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIImage>& thumbnailImage() const { return m_thumbnailImage; }
    const std::shared_ptr<UIImage>& currentBlurImage() const { return m_blurImage; }
    const std::shared_ptr<UISlider>& blurSlider() const { return m_blurSlider; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    const std::shared_ptr<UIView>& handlerView() const { return m_handlerView; }
    const std::shared_ptr<QVBlurCircle>& circleView() const { return m_circleView; }
    const std::shared_ptr<QVBlurBand>& bandView() const { return m_bandView; }
    CGRect bandImageRect() const { return m_bandImageRect; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_finalRender.indicatorView(); }
    // Set while a preview composes.
    bool isBusy() const { return m_preview.isBusy(); }

    static constexpr CGFloat kTileWidth = 70;
    static constexpr double kDefaultStrength = 0.2;

private:
    void moveGuideTo(UIGestureRecognizer& recognizer);
    void blurDidFinish(uint64_t serial, std::shared_ptr<UIImage> blurred);
    QVPreviewRenderer::Render previewRender() const;

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIImage> m_thumbnailImage;
    // Replaced as a whole on the main thread; jobs get their own reference.
    std::shared_ptr<UIImage> m_blurImage;
    std::shared_ptr<UIImage> m_circleMaskImage;
    std::shared_ptr<UIImage> m_bandMaskImage;
    std::shared_ptr<UISlider> m_blurSlider;
    std::shared_ptr<UIScrollView> m_menuScroll;
    std::shared_ptr<UIView> m_handlerView;
    std::shared_ptr<QVBlurCircle> m_circleView;
    std::shared_ptr<QVBlurBand> m_bandView;
    std::shared_ptr<UIView> m_selectedMenu;
    CGRect m_bandImageRect {};
    unsigned m_blurType { kNormal };
    // The guide as it was when the current pinch or rotation began.
    double m_pinchStartBandScale { 1 };
    CGRect m_pinchStartCircleFrame {};
    double m_rotationStartBandRotation { 0 };
    // Blurs may finish out of order: only a newer one than the blur shown replaces it.
    uint64_t m_blurSerial { 0 };
    uint64_t m_shownBlurSerial { 0 };
    bool m_active { false };
    QVPreviewRenderer m_preview { *this, [this] { return previewRender(); } };
    QVFinalRender m_finalRender { *this };
};

class QVBlurToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};

void qvRegisterBlurToolClasses();
