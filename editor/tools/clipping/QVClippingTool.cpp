/*
 * Builds the crop bar and the overlay on top of the editor's photo, then cuts the photo when the
 * crop is confirmed. setup creates the bar, the optional swap button and the overlay before
 * filling the bar with ratio tiles. A selected tile passes its ratio to the overlay, which from
 * then on holds the crop rectangle in view points. executeWithCompletionBlock converts that
 * rectangle to the photo's points, and cleanup resets the zoom, removes the overlay and slides the
 * bar out.
 */
#include "editor/tools/clipping/QVClippingTool.h"

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/tools/clipping/QVClippingPanel.h"
#include "editor/tools/clipping/QVRatio.h"
#include "editor/tools/clipping/QVRatioMenuItem.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCClass.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

void QVClippingTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    editor->fixZoomScaleWithAnimated(true);
    const Value options = this->options();
    // A missing or non-boolean option leaves the swap button visible.
    const bool swapHidden = options["swapButtonHidden"].boolValue().value_or(false);
    const CGFloat swapWidth = swapHidden ? 0 : kSwapPanelWidth;

    auto menu = editor->menuView();
    if (!menu || !editor->isViewLoaded())
        return;
    // The menu may be sliding out already; its place is its untransformed frame.
    CGRect frame;
    frame.size = menu->bounds().size;
    frame.origin = CGPointMake(menu->center().x - frame.size.width / 2, menu->center().y - frame.size.height / 2);
    m_menuContainer = std::make_shared<UIView>(frame);
    m_menuContainer->setBackgroundColor(menu->backgroundColor());
    editor->view()->addSubview(m_menuContainer);

    const CGSize container = frame.size;
    // The tile strip gives up the swap panel's width on its right, or takes the whole bar when the
    // button is hidden.
    m_menuScroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, container.width - swapWidth, container.height));
    m_menuScroll->setBackgroundColor(UIColor::clearColor());
    m_menuScroll->setShowsHorizontalScrollIndicator(false);
    m_menuScroll->setClipsToBounds(false);
    m_menuContainer->addSubview(m_menuScroll);

    if (!swapHidden) {
        const CGRect scroll = m_menuScroll->frame();
        auto panel = std::make_shared<UIView>(
            CGRectMake(scroll.origin.x + scroll.size.width, 0, kSwapPanelWidth, container.height));
        auto background = qv::shownMenuBackground(*editor);
        panel->setBackgroundColor(background ? background->colorWithAlphaComponent(0.9) : nullptr);
        m_menuContainer->addSubview(panel);
        m_rotateButton = UIButton::buttonWithType(UIButtonType::Custom);
        m_rotateButton->setFrame(CGRectMake(0, 0, 40, 40));
        m_rotateButton->setCenter(CGPointMake(kSwapPanelWidth / 2, container.height / 2 - 10));
        m_rotateButton->setImage(imageForKey("rotateIconAssetsName", "btn_rotate.png"), UIControlStateNormal);
        m_rotateButton->setAdjustsImageWhenHighlighted(true);
        m_rotateButton->addTarget(
            sharedAs<QVClippingTool>(), &QVClippingTool::pushedRotateBtn, UIControlEventTouchUpInside);
        panel->addSubview(m_rotateButton);
    }

    if (auto imageView = editor->imageView()) {
        // The overlay gets the image view's frame in the same superview, so its rectangle is
        // measured from the photo's top-left corner in view points. croppedImage relies on this.
        m_gridView = QVClippingPanel::initWithSuperview(imageView->superview(), imageView->frame());
        // The view itself stays clear so the photo shows through; the translucent colour set next
        // goes to the grid layer instead.
        m_gridView->setBackgroundColor(UIColor::clearColor());
        auto background = editor->view()->backgroundColor();
        m_gridView->setBgColor(background ? background->colorWithAlphaComponent(0.8) : nullptr);
        m_gridView->setGridColor(UIColor::darkGrayColor()->colorWithAlphaComponent(0.8));
        m_gridView->setClipsToBounds(false);
    }

    // Needs both the strip and the overlay: it adds tiles to the one and, by selecting the first
    // tile, sets the ratio of the other.
    setCropMenu();

    // The bar's top sits at the container's top, so this starts it the editor view's full height down.
    const CGFloat viewHeight = editor->view()->frame().size.height;
    m_menuContainer->setTransform(CGAffineTransformMakeTranslation(0, viewHeight - m_menuScroll->frame().origin.y));
    // The animation holds the bar weakly, so it does not keep it alive if the tool goes away
    // first.
    std::weak_ptr<UIView> weakContainer = m_menuContainer;
    UIView::animateWithDuration(0.3, [weakContainer] {
        if (auto strong = weakContainer.lock())
            strong->setTransform(CGAffineTransformIdentity);
    });
}

// Copes with a setup that returned early, when the overlay and the bar were not created.
void QVClippingTool::cleanup()
{
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (m_gridView)
        m_gridView->removeFromSuperview();
    if (!m_menuContainer)
        return;
    const CGFloat viewHeight = editor && editor->isViewLoaded() ? editor->view()->frame().size.height : 0;
    const CGFloat top = m_menuScroll ? m_menuScroll->frame().origin.y : 0;
    // Both blocks share ownership of the bar, which keeps it alive until the slide ends and it is
    // removed. Without a loaded editor view the distance is zero or less, and the bar is still
    // removed at the end.
    auto container = m_menuContainer;
    UIView::animateWithDuration(
        0.3,
        [container, away = CGAffineTransformMakeTranslation(0, viewHeight - top)] { container->setTransform(away); },
        [container](bool) { container->removeFromSuperview(); });
}

void QVClippingTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    auto image = imageView ? imageView->image() : nullptr;
    // Without an overlay the image passes through uncropped, and without an image the answer
    // carries null; the completion block is handed on in each case.
    if (image && imageView && m_gridView)
        image = croppedImage(image, imageView->frame().size.width, m_gridView->clippingRect());
    QVFinalRender::answer(*this, completionBlock, std::move(image));
}

std::shared_ptr<UIImage> QVClippingTool::croppedImage(
    const std::shared_ptr<UIImage>& image, CGFloat viewWidth, CGRect clippingRect)
{
    if (!image)
        return nullptr;
    const CGSize size = image->size();
    // View points per image point. A 1280-wide photo shown 320 wide gives k = 0.25, so a rectangle
    // from x = 10 to 110 covers 40 to 440 in the photo. The same k serves the vertical axis, which
    // assumes the view keeps the photo's proportions.
    const double k = viewWidth / size.width;
    // Written as a negation so that NaN is caught too; with a zero image width or view width the
    // photo is returned whole.
    if (!(k > 0) || !std::isfinite(k))
        return image;
    // Whole pixels, so the crop never resamples the photo by a fraction of a pixel.
    const double scale = image->scale() > 0 ? image->scale() : 1;
    auto snap = [scale](double value) { return std::round(value * scale) / scale; };
    // The four edges are rounded, not the origin and size, so each lands on a pixel boundary. At
    // scale 1, edges of 40.4 and 440.6 become 40 and 441, a width of 401; at scale 2 they would
    // snap to halves. Clamping then keeps them within the photo.
    const double left = std::clamp(snap(clippingRect.origin.x / k), 0.0, double(size.width));
    const double top = std::clamp(snap(clippingRect.origin.y / k), 0.0, double(size.height));
    const double right
        = std::clamp(snap((clippingRect.origin.x + clippingRect.size.width) / k), 0.0, double(size.width));
    const double bottom
        = std::clamp(snap((clippingRect.origin.y + clippingRect.size.height) / k), 0.0, double(size.height));
    // Rounding or clamping can bring two edges together; nothing would be left to cut, so the
    // whole photo is returned.
    if (!(right > left) || !(bottom > top))
        return image;
    auto cropped = cropQuillora(image, CGRectMake(left, top, right - left, bottom - top));
    return cropped ? cropped : image;
}

Value QVClippingTool::options()
{
    // Defaults are stored in the tool info on first use, so later calls read the same value.
    // Options that are already set are not merged with the defaults, which is why readers supply a
    // fallback for a missing key.
    auto info = toolInfo();
    if (info && info->optionalInfo().isNull())
        info->setOptionalInfo(QVClippingToolClass().optionalInfo());
    return info ? info->optionalInfo() : QVClippingToolClass().optionalInfo();
}

void QVClippingTool::setCropMenu()
{
    if (!m_menuScroll)
        return;
    const Value options = this->options();
    const Value& ratios = options["ratios"];
    const bool swapHidden = options["swapButtonHidden"].boolValue().value_or(false);

    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    auto image = imageView ? imageView->image() : nullptr;
    const CGSize imageSize = image ? image->size() : CGSizeZero;
    const CGFloat shorter = std::min(imageSize.width, imageSize.height);
    std::shared_ptr<UIImage> icon;
    // Scaled so the shorter side equals kTileWidth: a 1200 x 800 photo becomes 1.5 tile widths by
    // one. All tiles share this icon, and without an image there is none, which also avoids
    // dividing by zero.
    if (shorter > 0)
        icon = resizeQuillora(
            image, CGSizeMake(imageSize.width * kTileWidth / shorter, imageSize.height * kTileWidth / shorter));

    auto self = sharedAs<QVClippingTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    // With a single preset and no swap button there is nothing to choose, so the tile stays out of
    // the strip. It is still selected below, and its ratio applies to the crop.
    const bool showTiles = ratios.count() > 1 || !swapHidden;
    CGFloat x = 0;
    const size_t count = ratios.isArray() ? ratios.count() : 0;
    for (size_t i = 0; i < count; ++i) {
        const Value& preset = ratios[i];
        // A preset that is not a dictionary has nothing to offer.
        if (!preset.isDictionary())
            continue;
        const float a = preset["value1"].floatValue().value_or(0);
        const float b = preset["value2"].floatValue().value_or(0);
        auto ratio = std::make_shared<QVRatio>(a, b);
        ratio->setTitleFormat(preset["titleFormat"].asString().value_or(std::string()));
        // Without the swap button the preset's own order decides: 4 and 3 are landscape, 3 and 4
        // are not. With it, the photo's orientation sets the start, and a square photo does not
        // count as landscape.
        ratio->setIsLandscape(swapHidden ? a > b : imageSize.width > imageSize.height);

        auto tile = std::make_shared<QVRatioMenuItem>(CGRectMake(x, 0, kTileWidth, height));
        tile->addTapTarget(self, &QVClippingTool::tappedMenu);
        tile->setToolInfo(nullptr);
        tile->setIconImage(icon);
        tile->setRatio(ratio);
        if (showTiles) {
            m_menuScroll->addSubview(tile);
            x += kTileWidth;
        }
        // The first usable preset becomes the selection unless there already is one. The tile must
        // have its ratio by now, because selecting it passes that ratio on.
        if (!m_selectedMenu)
            setSelectedMenu(tile);
    }
    // At least one point wider than the strip, so it can be scrolled sideways even when the tiles
    // fit; the zero height rules out vertical scrolling.
    m_menuScroll->setContentSize(CGSizeMake(std::max(x, m_menuScroll->frame().size.width + 1), 0));
}

void QVClippingTool::tappedMenu(UIGestureRecognizer& sender)
{
    auto view = sender.view();
    if (!view)
        return;
    // The tile flashes on every tap, including a tap on the one already selected, for which
    // setSelectedMenu does nothing.
    view->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [view] { view->setAlpha(1.0); });
    if (auto tile = std::dynamic_pointer_cast<QVRatioMenuItem>(view))
        setSelectedMenu(tile);
}

void QVClippingTool::setSelectedMenu(std::shared_ptr<QVRatioMenuItem> menu)
{
    if (menu == m_selectedMenu)
        return;
    // The old tile is deselected before its pointer is replaced, so no more than one stays
    // highlighted.
    if (m_selectedMenu)
        m_selectedMenu->setSelected(false);
    m_selectedMenu = std::move(menu);
    if (m_selectedMenu)
        m_selectedMenu->setSelected(true);
    if (!m_gridView)
        return;
    auto ratio = m_selectedMenu ? m_selectedMenu->ratio() : nullptr;
    // A ratio of 0 is passed as null, which makes the overlay open up to the whole photo and lets
    // its corners move freely.
    m_gridView->setClippingRatio(ratio && ratio->ratio() != 0 ? ratio : nullptr);
}

void QVClippingTool::pushedRotateBtn(UIButton*)
{
    if (m_menuScroll) {
        // All tiles in the strip turn, not just the selected one, so a ratio picked later follows
        // the same orientation.
        for (const auto& view : m_menuScroll->subviews())
            if (auto tile = std::dynamic_pointer_cast<QVRatioMenuItem>(view))
                tile->changeOrientation();
    }
    // A free crop has no ratio object in the overlay, so there is nothing to re-fit.
    if (!m_gridView || !m_gridView->clippingRatio())
        return;
    // A square is the same either way round.
    const double ratio = m_gridView->clippingRatio()->ratio();
    // The overlay was given the selected tile's own ratio object, so the re-fit is requested
    // directly: setting the same object again would do nothing.
    if (ratio != 0 && ratio != 1)
        m_gridView->clippingRatioDidChange();
}

// Order matters: setCropMenu lays the tiles out in this sequence and selects the first entry when
// the tool opens. In the format strings each %g stands for one number.
Value QVClippingTool::defaultPresetRatios()
{
    auto preset = [](int value1, int value2, std::string titleFormat) {
        Value ratio = Value::dictionary();
        ratio.set("value1", value1);
        ratio.set("value2", value2);
        ratio.set("titleFormat", std::move(titleFormat));
        return ratio;
    };
    Value ratios = Value::array();
    ratios.append(preset(0, 0, QVImageEditorTheme::localizedString("QVClippingTool_ItemMenuCustom", "Custom")));
    ratios.append(preset(1, 1, "%g : %g"));
    ratios.append(preset(4, 3, "%g : %g"));
    ratios.append(preset(3, 2, "%g : %g"));
    ratios.append(preset(16, 9, "%g : %g"));
    return ratios;
}

std::string QVClippingToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVClippingTool_DefaultTitle", "Crop");
}

Value QVClippingToolClass::optionalInfo() const
{
    // The keys must match those that setup and setCropMenu look up, since a key that is not found
    // falls back silently.
    Value options = Value::dictionary();
    options.set("ratios", QVClippingTool::defaultPresetRatios());
    options.set("swapButtonHidden", QVClippingTool::defaultSwapButtonHidden());
    options.set("rotateIconAssetsName", "");
    return options;
}
