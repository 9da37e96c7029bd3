/*
 * Turns and mirrors the picture, first as a live preview and then as a rendered image. The state
 * is the slider value, in half turns, plus two flip flags; rotateTransform makes a matrix from
 * them for both uses. rotateStateDidChange puts that matrix on the layer of a preview copy, and
 * renderTransform gives it to a Core Image filter. setup builds the controls, and showPreview
 * swaps in the copy once the menu has slid in. cleanup swaps the image view back, and m_executed
 * tells it whether the preview should first take over the editor's current image.
 */
#include "editor/tools/rotate/QVRotateTool.h"

#include "editor/framework/CoreImageRender.h"
#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/tools/rotate/QVRotatePanel.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIFilter.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {

struct MenuRow {
    const char* titleKey;
    const char* imageKey;
    const char* defaultImageName;
};

// The position of a row becomes its tile's tag, and tappedMenu switches on that tag, so a change
// of order here needs the same change there.
constexpr std::array<MenuRow, 3> kMenuRows { {
    { "QVRotateTool_MenuItemRotateTitle", "rotateIconAssetsName", "btn_rotate.png" },
    { "QVRotateTool_MenuItemFlipTitle1", "flipHorizontalIconAssetsName", "btn_flip1.png" },
    { "QVRotateTool_MenuItemFlipTitle2", "flipVerticalIconAssetsName", "btn_flip2.png" },
} };

// sin and cos of quarter turns leave residues like 6e-17; dropping them keeps quarter turns and mirrors exact
// pixel moves instead of resampling the whole photo.
CGFloat tidy(CGFloat v)
{
    // The slider's float holds 0.5 and 1 exactly, so the only error comes from rounding pi, far
    // below this tolerance. Ordinary angles give values that pass through unchanged.
    for (CGFloat exact : { 0.0, 1.0, -1.0 })
        if (std::fabs(v - exact) < 1e-12)
            return exact;
    return v;
}

} // namespace

void QVRotateTool::setup()
{
    m_executed = false;
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    editor->fixZoomScaleWithAnimated(true);
    auto imageView = editor->imageView();
    // This rectangle is the unturned size and place of the preview. Every later scale is computed
    // from it, because the preview's own frame changes with its transform.
    if (imageView)
        m_initialRect = imageView->frame();
    m_flipState1 = 0;
    m_flipState2 = 0;

    if (imageView) {
        // The outline panel goes into the image view's own superview, so that the preview, which
        // is added there too, can pass its frame on as the outline.
        m_gridView = QVRotatePanel::initWithSuperview(imageView->superview(), imageView->frame());
        if (m_gridView) {
            m_gridView->setBackgroundColor(UIColor::clearColor());
            m_gridView->setGridColor(UIColor::darkGrayColor()->colorWithAlphaComponent(0.8));
            m_gridView->setClipsToBounds(false);
        }
    }

    const CGFloat viewWidth = editor->view()->frame().size.width;
    auto menu = editor->menuView();
    const CGFloat menuTop = menu ? menu->frame().origin.y : editor->view()->frame().size.height;
    // The value counts half turns: -1 to 1 stands for -180 to 180 degrees, and 0 is upright.
    m_rotateSlider = sliderWithValue(0, -1, 1);
    // The superview of the slider is the piece that is placed here and removed in cleanup; its
    // centre sits 30 points above the menu.
    if (auto pill = m_rotateSlider ? m_rotateSlider->superview() : nullptr)
        pill->setCenter(CGPointMake(viewWidth / 2, menuTop - 30));

    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (m_menuScroll)
        setMenu();

    // The preview copy takes the image view's place only once the menu is in, as the image view is still on
    // screen until then.
    std::weak_ptr<QVRotateTool> weakSelf = sharedAs<QVRotateTool>();
    // The weak pointer lets the tool be released while the menu is still moving; the callback then
    // does nothing.
    auto showPreviewLater = [weakSelf](bool) {
        if (auto self = weakSelf.lock())
            self->showPreview();
    };
    // Without a strip there is nothing to slide. The empty animation only carries the completion,
    // so showPreview is still reached by the same route.
    if (!m_menuScroll) {
        UIView::animateWithDuration(
            kAnimationDuration, [] {}, showPreviewLater);
        return;
    }
    const CGFloat viewHeight = editor->view()->frame().size.height;
    // The shift puts the strip's top edge exactly at the bottom of the view: with the top at 400
    // in a view 480 high it is 80 points.
    m_menuScroll->setTransform(CGAffineTransformMakeTranslation(0, viewHeight - m_menuScroll->frame().origin.y));
    std::weak_ptr<UIScrollView> weakStrip = m_menuScroll;
    UIView::animateWithDuration(
        kAnimationDuration,
        [weakStrip] {
            if (auto strip = weakStrip.lock())
                strip->setTransform(CGAffineTransformIdentity);
        },
        showPreviewLater);
}

void QVRotateTool::showPreview()
{
    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    // The callback can arrive after cleanup, when a new preview would be left behind on screen. An
    // existing preview makes a second call harmless, and the outline panel is needed as the anchor
    // for the insertion.
    if (m_cleanedUp || m_rotateImageView || !imageView || !m_gridView || !m_gridView->superview())
        return;
    m_rotateImageView = std::make_shared<UIImageView>(m_initialRect);
    m_rotateImageView->setImage(imageView->image());
    // The copy lies below the outline so the lines stay visible. The original is hidden because it
    // would show behind a turned copy; cleanup reveals it again.
    m_gridView->superview()->insertSubviewBelowSubview(m_rotateImageView, m_gridView);
    imageView->setHidden(true);
    // Changes made during the slide-in show at once.
    if (m_rotateSlider && (m_rotateSlider->value() != 0 || m_flipState1 || m_flipState2))
        rotateStateDidChange();
}

void QVRotateTool::cleanup()
{
    // This must be set before anything else, as a showPreview still waiting for its animation
    // checks it.
    m_cleanedUp = true;
    if (auto pill = m_rotateSlider ? m_rotateSlider->superview() : nullptr)
        pill->removeFromSuperview();
    if (m_gridView)
        m_gridView->removeFromSuperview();
    m_finalRender.cleanup();

    auto editor = this->editor();
    // Without an editor there is no view to animate in, so the remaining views are taken away at
    // once.
    if (!editor) {
        if (m_menuScroll)
            m_menuScroll->removeFromSuperview();
        if (m_rotateImageView)
            m_rotateImageView->removeFromSuperview();
        return;
    }
    auto imageView = editor->imageView();
    // After a render the preview takes the editor's current image and frame without animation;
    // otherwise the old picture would be seen turning back to upright. The transform is reset
    // first because setting a frame is only well defined under the identity.
    if (m_executed) {
        editor->resetZoomScaleWithAnimated(false);
        editor->fixZoomScaleWithAnimated(false);
        if (m_rotateImageView && imageView) {
            m_rotateImageView->layer()->setTransform(CATransform3DIdentity);
            m_rotateImageView->setFrame(imageView->frame());
            m_rotateImageView->setImage(imageView->image());
        }
    }
    editor->resetZoomScaleWithAnimated(false);

    qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor);
    auto preview = m_rotateImageView;
    std::weak_ptr<UIImageView> weakImageView = imageView;
    // The target is read after the zoom reset so that the preview ends where the image view will
    // really appear.
    const CGRect target = imageView ? imageView->frame() : m_initialRect;
    UIView::animateWithDuration(
        kAnimationDuration,
        [preview, target] {
            if (!preview)
                return;
            // If nothing was executed, this is what turns the preview visibly back to its upright
            // position.
            preview->layer()->setTransform(CATransform3DIdentity);
            preview->setFrame(target);
        },
        [preview, weakImageView](bool) {
            // Removing the copy and showing the image view happen in the same completion, which
            // avoids a moment with neither or both on screen.
            if (preview)
                preview->removeFromSuperview();
            if (auto view = weakImageView.lock())
                view->setHidden(false);
        });
}

void QVRotateTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // The worker gets the state as it is now, never the tool or its controls.
    std::shared_ptr<UIImage> image;
    if (auto editor = this->editor(); editor && editor->imageView())
        image = editor->imageView()->image();
    // Image and transform are evaluated while the lambda is created, on the calling side. The
    // buildImage overload used here is static, so the lambda needs no pointer to the tool.
    m_finalRender.execute(
        std::move(completionBlock), [image, transform = renderTransform()] { return buildImage(image, transform); },
        QVFinalRender::Indicator::centredIn(m_gridView), [this] { m_executed = true; });
}

void QVRotateTool::setMenu()
{
    if (!m_menuScroll)
        return;
    auto self = sharedAs<QVRotateTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    for (size_t index = 0; index < kMenuRows.size(); ++index) {
        const MenuRow& row = kMenuRows[index];
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVRotateTool::tappedMenu, nullptr);
        tile->setTag(long(index));
        tile->setIconImage(imageForKey(row.imageKey, row.defaultImageName));
        tile->setTitle(QVImageEditorTheme::localizedString(row.titleKey, " "));
        m_menuScroll->addSubview(tile);
        x += kTileWidth;
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

void QVRotateTool::tappedMenu(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    if (!tile)
        return;
    tile->setAlpha(0.2);
    UIView::animateWithDuration(kAnimationDuration, [tile] { tile->setAlpha(1.0); });

    switch (tile->tag()) {
    case 0:
        if (m_rotateSlider)
            m_rotateSlider->setValue(nextQuarterTurn(m_rotateSlider->value()));
        // The outline's rectangle jumps to its final place while the picture is still turning, so
        // it stays hidden until the completion below.
        if (m_gridView)
            m_gridView->setHidden(true);
        break;
    case 1:
        m_flipState1 = m_flipState1 ? 0 : 1;
        break;
    case 2:
        m_flipState2 = m_flipState2 ? 0 : 1;
        break;
    default:
        return;
    }
    std::weak_ptr<QVRotateTool> weakSelf = sharedAs<QVRotateTool>();
    // The state is applied inside the animation block so that the change of the layer's transform
    // is animated. Slider moves call rotateStateDidChange directly and follow the finger.
    UIView::animateWithDuration(
        kAnimationDuration,
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->rotateStateDidChange();
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (self && self->m_gridView)
                self->m_gridView->setHidden(false);
        });
}

std::shared_ptr<UISlider> QVRotateTool::sliderWithValue(double value, double minimumValue, double maximumValue)
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return nullptr;
    return qv::makeEffectSlider(sharedAs<QVRotateTool>(), *editor->view(), float(value), float(minimumValue),
        float(maximumValue), true, &QVRotateTool::sliderDidChange);
}

void QVRotateTool::sliderDidChange(UISlider*) { rotateStateDidChange(); }

// Without a slider the value counts as upright, and the flips still work.
float QVRotateTool::sliderValue() const { return m_rotateSlider ? m_rotateSlider->value() : 0; }

CATransform3D QVRotateTool::rotateTransform(const CATransform3D& transform, bool clockwise) const
{
    return rotateTransform(transform, sliderValue(), m_flipState1, m_flipState2, clockwise);
}

CATransform3D QVRotateTool::rotateTransform(
    const CATransform3D& transform, float value, long flipState1, long flipState2, bool clockwise)
{
    // The preview's y axis points down and Core Image's points up, so the same visible turn needs
    // opposite signs: a value of 0.5 is +90 degrees for the layer and -90 for the filter.
    const double angle = clockwise ? double(value) * M_PI : -double(value) * M_PI;
    CATransform3D t = CATransform3DRotate(transform, angle, 0, 0, 1);
    // Each call puts its rotation in front of the existing matrix, so the flips act on the picture
    // first and the turn follows. Half a turn about y swaps left and right, about x top and
    // bottom; both together equal a turn by 180 degrees.
    t = CATransform3DRotate(t, double(flipState1) * M_PI, 0, 1, 0);
    return CATransform3DRotate(t, double(flipState2) * M_PI, 1, 0, 0);
}

void QVRotateTool::rotateStateDidChange()
{
    // Until the preview exists, changes are only kept in the slider and the flags; showPreview
    // applies them later.
    if (!m_rotateImageView || !m_gridView)
        return;
    CATransform3D t = rotateTransform(CATransform3DIdentity, true);
    const double angle = double(sliderValue()) * M_PI;
    const double s = fitScale(m_initialRect.size, angle, m_gridView->frame().size);
    t = CATransform3DScale(t, s, s, 1);
    m_rotateImageView->layer()->setTransform(t);
    // The frame of a turned view is its upright bounding box, so it has to be read after the
    // transform is set.
    m_gridView->setGridRect(m_rotateImageView->frame());
}

CGAffineTransform QVRotateTool::renderTransform() const
{
    return renderTransform(sliderValue(), m_flipState1, m_flipState2);
}

CGAffineTransform QVRotateTool::renderTransform(float value, long flipState1, long flipState2)
{
    // The flips are half turns, so the picture stays in its plane and the 2D part loses nothing. A
    // value of 0.5 without flips gives a = 0, b = -1, c = 1, d = 0 after tidying.
    const CGAffineTransform t
        = CATransform3DGetAffineTransform(rotateTransform(CATransform3DIdentity, value, flipState1, flipState2, false));
    return { tidy(t.a), tidy(t.b), tidy(t.c), tidy(t.d), tidy(t.tx), tidy(t.ty) };
}

std::shared_ptr<UIImage> QVRotateTool::buildImage(const std::shared_ptr<UIImage>& image) const
{
    return buildImage(image, renderTransform());
}

std::shared_ptr<UIImage> QVRotateTool::buildImage(
    const std::shared_ptr<UIImage>& image, const CGAffineTransform& transform)
{
    // If no filter can be made the result is null, and the transform is not applied.
    auto filter = qv::filterOnImage("CIAffineTransform", image);
    if (!filter)
        return nullptr;
    filter->setValue(transform, kCIInputTransformKey);
    return qv::renderOutputImage(*filter);
}

float QVRotateTool::nextQuarterTurn(float value)
{
    // NaN or infinity cannot be converted to an int, so such a value is treated like 0, whose next
    // quarter is also 0.5.
    if (!std::isfinite(value))
        return 0.5f;
    // Values just outside the slider's range still land on a quarter within it.
    const int n = std::clamp(int(std::floor(2.0 * (std::clamp(double(value), -1.0, 1.0) + 1.0))), 0, 4);
    // 0.3 gives n = 2 and moves to 0.5; exactly 0.5 gives n = 3 and moves on to 1. At 1, n is 4
    // and the result is -0.5, because 1 and -1 are the same half turn and the next quarter lies
    // past it.
    return float((n < 4 ? n + 1 : n - 3) * 0.5 - 1);
}

CGSize QVRotateTool::turnedSize(CGSize size, double angle)
{
    // The box around a turned rectangle: 400 x 300 becomes 300 x 400 after a quarter turn and
    // about 495 x 495 at 45 degrees. Mirroring leaves the box unchanged, so the flips are not
    // needed here.
    const double c = std::cos(angle), s = std::sin(angle);
    return CGSizeMake(
        std::fabs(size.width * c) + std::fabs(size.height * s), std::fabs(size.width * s) + std::fabs(size.height * c));
}

double QVRotateTool::fitScale(CGSize size, double angle, CGSize area)
{
    const CGSize turned = turnedSize(size, angle);
    // Written as negated comparisons so that NaN is caught along with zero and negative sides; the
    // scale is then neutral.
    if (!(turned.width > 0) || !(turned.height > 0) || !(area.width > 0) || !(area.height > 0))
        return 1;
    // The tighter side decides: 300 x 200 turned by a quarter is 200 x 300, and in an area of 320
    // x 400 the ratios are 1.6 and 1.33, so 1.33 times the margin is used. Small pictures can thus
    // be enlarged.
    const double s = std::min(area.width / turned.width, area.height / turned.height) * kFitMargin;
    return std::isfinite(s) && s > 0 ? s : 1;
}

std::string QVRotateToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVRotateTool_DefaultTitle", "Rotate");
}

bool QVRotateToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVRotateToolClass::optionalInfo() const
{
    // These keys are the imageKey entries of kMenuRows, which setMenu passes to imageForKey, so
    // both places must use the same spelling.
    Value options = Value::dictionary();
    options.set("rotateIconAssetsName", "");
    options.set("flipHorizontalIconAssetsName", "");
    options.set("flipVerticalIconAssetsName", "");
    return options;
}

void qvRegisterRotateToolClasses()
{
    // Repeated calls do nothing after the first, even from several threads.
    static std::once_flag once;
    std::call_once(once, [] { ObjCRuntime::shared().registerClass<QVRotatePanel>(); });
}
