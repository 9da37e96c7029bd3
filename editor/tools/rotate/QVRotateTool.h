#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/CATransform3D.h"

#include <memory>

class QVRotatePanel;
class UIActivityIndicatorView;
class UIGestureRecognizer;
class UIImageView;
class UIScrollView;
class UISlider;

// The rotate tool: a slider turns the photo freely by up to half a turn either way, one tile turns it on to the next
// quarter, two tiles mirror it horizontally and vertically. The preview is a copy of the photo under a layer
// transform, shrunk so its turned outline fits the photo area; OK renders the same turn and mirrors over the full
// image in the background.
class QVRotateTool : public QVImageToolBase {
    QV_OBJECT(QVRotateTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Shows the busy indicator and renders the turned full image in the background.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // The quarter turn, horizontal mirror and vertical mirror tiles, in that order, tagged 0 to 2.
    void setMenu();
    void tappedMenu(UIGestureRecognizer& sender);
    // A continuous 260 x 30 slider on a 280-wide pill in the editor's root view.
    std::shared_ptr<UISlider> sliderWithValue(double value, double minimumValue, double maximumValue);
    void sliderDidChange(UISlider* sender);

    // `transform` turned by the slider's angle (against the clock when `clockwise` is false, for the y-up space of
    // the final render), then mirrored about the y axis and the x axis as the flip states say.
    CATransform3D rotateTransform(const CATransform3D& transform, bool clockwise) const;
    // Turns and fits the preview and moves the outline around it.
    void rotateStateDidChange();
    // The full render with the current turn and mirrors (main thread).
    std::shared_ptr<UIImage> buildImage(const std::shared_ptr<UIImage>& image) const;
    // The affine transform the final render applies for the current state.
    CGAffineTransform renderTransform() const;

    // The same for a given slider value and flip states.
    static CATransform3D rotateTransform(
        const CATransform3D& transform, float value, long flipState1, long flipState2, bool clockwise);
    static CGAffineTransform renderTransform(float value, long flipState1, long flipState2);

    // Any thread: `image` under `transform` with the image engine, on the turned outline with clear corners.
    // Nullptr for a null image or a transform that cannot be rendered.
    static std::shared_ptr<UIImage> buildImage(
        const std::shared_ptr<UIImage>& image, const CGAffineTransform& transform);
    // The slider value one quarter turn on: snaps up to the next multiple of 0.5 and wraps from 1 to -0.5.
    static float nextQuarterTurn(float value);
    // The bounding box of a size turned by `angle` radians.
    static CGSize turnedSize(CGSize size, double angle);
    // The scale that fits `size` turned by `angle` into `area` with a margin; 1 when either has no area.
    static double fitScale(CGSize size, double angle, CGSize area);

    const std::shared_ptr<UISlider>& rotateSlider() const { return m_rotateSlider; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    CGRect initialRect() const { return m_initialRect; }
    bool executed() const { return m_executed; }
    const std::shared_ptr<QVRotatePanel>& gridView() const { return m_gridView; }
    const std::shared_ptr<UIImageView>& rotateImageView() const { return m_rotateImageView; }
    long flipState1() const { return m_flipState1; }
    long flipState2() const { return m_flipState2; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_finalRender.indicatorView(); }

    static constexpr CGFloat kTileWidth = 70;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kFitMargin = 0.95;

private:
    void showPreview();
    float sliderValue() const;

    std::shared_ptr<UISlider> m_rotateSlider;
    std::shared_ptr<UIScrollView> m_menuScroll;
    CGRect m_initialRect {};
    bool m_executed { false };
    std::shared_ptr<QVRotatePanel> m_gridView;
    std::shared_ptr<UIImageView> m_rotateImageView;
    long m_flipState1 { 0 };
    long m_flipState2 { 0 };
    // Set once cleanup ran, so a slide-in ending later does not hide the editor's image again.
    bool m_cleanedUp { false };
    QVFinalRender m_finalRender { *this };
};

class QVRotateToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};

// Registers the tool's own views with the runtime.
void qvRegisterRotateToolClasses();
