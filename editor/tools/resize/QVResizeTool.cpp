/*
 * Drives one resize session, from building the controls to handing over the scaled picture. setup
 * keeps the image shown at that moment, builds the preset menu and puts the panel over the image.
 * From then on the panel holds the size being edited: a preset tap writes one side into it, and
 * executeWithCompletionBlock reads both sides back. The tag of the switch button is the shared
 * state that decides which side a preset writes. cleanup removes the views and undoes the zoom
 * setting made in setup, and it also copes with a setup that returned early.
 */
#include "editor/tools/resize/QVResizeTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/resize/QVResizePanel.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

namespace {

constexpr CGFloat kTileWidth = 70;

// How "%@" shows a preset entry: numbers in their shortest form, strings as they are.
std::string presetText(const Value& entry)
{
    // Text goes first and unquoted. A real is written with the stream's default six significant
    // digits, so 0.5 gives "0.5" and 640.0 gives "640" with no trailing zeros.
    if (auto text = entry.asString())
        return *text;
    if (entry.isInteger())
        return std::to_string(*entry.integerValue());
    if (auto real = entry.asReal()) {
        std::ostringstream out;
        out << *real;
        return out.str();
    }
    return entry.description();
}

// A preset's size, when it has one: numbers and numeric strings; anything else is no size.
std::optional<float> presetSize(const Value& entry)
{
    // Without a size the tile is still shown and still flashes when tapped, but tappedResizePanel
    // leaves the fields alone.
    if (entry.isNumber() || entry.isString())
        return entry.floatValue();
    return std::nullopt;
}

} // namespace

Value QVResizeTool::defaultPresetSizes()
{
    Value sizes = Value::array();
    for (int size : { 240, 320, 480, 640, 800, 960, 1024, 2048 })
        sizes.append(size);
    return sizes;
}

Value QVResizeTool::option(const std::string& key) const
{
    // The fallback works key by key: a key present in the tool information wins even if its value
    // has an unusable type, so callers check the type themselves. The result is returned by value
    // because the defaults dictionary is a temporary that ends with the statement.
    auto info = toolInfo();
    if (info && info->optionalInfo().contains(key))
        return info->optionalInfo()[key];
    return QVResizeToolClass().optionalInfo()[key];
}

double QVResizeTool::limitSize() const
{
    // Numeric text counts, so "2000" gives 2000. NaN is treated as missing because no comparison
    // with it would ever hold, which would make it useless as a limit.
    const Value limit = option("limitSize");
    // Only numbers and numeric text have a value; a limit of another type reads as missing.
    if (limit.isNumber() || limit.isString())
        if (auto value = limit.floatValue(); value && !std::isnan(*value))
            return *value;
    return *defaultLimitSize().doubleValue();
}

void QVResizeTool::setup()
{
    // Leaving here means no views are created, so the other methods test their members for null
    // before using them.
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    auto view = editor->view();
    auto imageView = editor->imageView();
    // This is the picture that executeWithCompletionBlock scales later; it is not read again from
    // the editor.
    m_originalImage = imageView ? imageView->image() : nullptr;
    editor->fixZoomScaleWithAnimated(true);

    auto menu = editor->menuView();
    // The menu may be on its way out already; its place is its untransformed frame.
    CGRect menuFrame = CGRectMake(0, view->frame().size.height - 80, view->frame().size.width, 80);
    if (menu) {
        // Bounds and centre do not change under a transform, while the frame does. With bounds of
        // 320 x 80 and a centre at (160, 440) the origin becomes (0, 400), even if the menu is
        // already sliding away.
        menuFrame.size = menu->bounds().size;
        menuFrame.origin
            = CGPointMake(menu->center().x - menuFrame.size.width / 2, menu->center().y - menuFrame.size.height / 2);
    }
    m_menuContainer = std::make_shared<UIView>(menuFrame);
    m_menuContainer->setBackgroundColor(menu ? menu->backgroundColor() : QVImageEditorTheme::sharedToolbarColor());
    view->addSubview(m_menuContainer);

    const CGSize container = menuFrame.size;
    // One tile's width is kept free on the right for the switch: a 320 point container leaves 250
    // for the presets. The lower bound of 0 prevents a negative width in a container narrower than
    // a tile.
    m_menuScroll = std::make_shared<UIScrollView>(
        CGRectMake(0, 0, std::max<CGFloat>(0, container.width - kTileWidth), container.height));
    m_menuScroll->setBackgroundColor(UIColor::clearColor());
    m_menuScroll->setShowsHorizontalScrollIndicator(false);
    // Tiles may be drawn beyond the scroll view's edge. The switch panel is added after it and so
    // lies on top, and its nearly opaque background covers the tiles that pass beneath.
    m_menuScroll->setClipsToBounds(false);
    m_menuContainer->addSubview(m_menuScroll);

    auto switchPanel
        = std::make_shared<UIView>(CGRectMake(CGRectGetMaxX(m_menuScroll->frame()), 0, kTileWidth, container.height));
    if (auto background = menu ? qv::shownMenuBackground(*editor) : m_menuContainer->backgroundColor())
        switchPanel->setBackgroundColor(background->colorWithAlphaComponent(0.97));
    m_menuContainer->addSubview(switchPanel);
    auto self = sharedAs<QVResizeTool>();
    m_switchBtn = QVImageEditorTheme::menuItemWithFrame(
        CGRectMake(0, 0, kTileWidth, container.height), self, &QVResizeTool::pushedSwitchBtn, nullptr);
    // Tag and icon have to agree from the start: 0 goes with the width icon, as in
    // pushedSwitchBtn.
    m_switchBtn->setTag(0);
    m_switchBtn->setIconImage(imageForKey("horizontalIconAssetsName", "btn_width.png"));
    switchPanel->addSubview(m_switchBtn);

    // The panel is added to the editor's view but takes the frame of the image view's container,
    // so it covers the image area and not the menu. Without a container it covers the whole view.
    const CGRect panelFrame = imageView && imageView->superview() ? imageView->superview()->frame() : view->bounds();
    const CGSize imageSize = m_originalImage ? m_originalImage->size() : CGSizeZero;
    m_resizePanel = QVResizePanel::initWithFrame(panelFrame, imageSize, self);
    if (auto color = QVImageEditorTheme::sharedToolbarColor())
        m_resizePanel->setBackgroundColor(color->colorWithAlphaComponent(0.4));
    m_resizePanel->setLimitSize(static_cast<float>(limitSize()));
    view->addSubview(m_resizePanel);

    setResizeMenu();

    // The layout is finished before the container is moved down by the full height of the view, so
    // the animation only has to return to the identity. The weak pointer keeps the animation from
    // extending the container's life.
    m_menuContainer->setTransform(CGAffineTransformMakeTranslation(0, view->frame().size.height));
    std::weak_ptr<UIView> weak = m_menuContainer;
    UIView::animateWithDuration(0.3, [weak] {
        if (auto strong = weak.lock())
            strong->setTransform(CGAffineTransformIdentity);
    });
}

void QVResizeTool::setResizeMenu()
{
    if (!m_menuScroll)
        return;
    // A value that is not an array, or an empty one, would leave the row without tiles, so the
    // defaults replace it.
    Value sizes = option("presetSizes");
    if (!sizes.isArray() || sizes.count() == 0)
        sizes = defaultPresetSizes();
    const CGFloat height = m_menuScroll->frame().size.height;
    auto self = sharedAs<QVResizeTool>();
    CGFloat x = 0;
    for (size_t i = 0; i < sizes.count(); ++i) {
        const Value& entry = sizes[i];
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVResizeTool::tappedResizePanel, nullptr);
        // The raw entry travels with the tile under "size", where tappedResizePanel looks it up.
        // The icon is only a picture of its text.
        Value info = Value::dictionary();
        info.set("size", entry);
        setUserInfo(*tile, std::move(info));
        tile->setIconImage(imageWithString(presetText(entry)));
        m_menuScroll->addSubview(tile);
        x += kTileWidth;
    }
    // The content is at least one point wider than the view so that a short row can still be
    // dragged: in a 250 point view three tiles give 251, while the eight defaults give 560. A
    // height of 0 rules out vertical scrolling.
    m_menuScroll->setContentSize(CGSizeMake(std::max(x, m_menuScroll->frame().size.width + 1), 0));
}

std::shared_ptr<UIImage> QVResizeTool::imageWithString(const std::string& text)
{
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 100));
    label->setText(text);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::boldSystemFontOfSize(30));
    label->setMinimumScaleFactor(0.5);
    auto theme = QVImageEditorTheme::theme();
    label->setBackgroundColor(theme ? theme->toolbarTextColor() : nullptr);
    if (theme)
        label->setTextColor(theme->toolbarColor());

    const CGSize size = label->bounds().size;
    // The context is transparent and uses the screen's scale, so at scale 2 the 100 point label
    // becomes 200 x 200 pixels and stays sharp.
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen()->scale());
    auto context = UIGraphicsGetCurrentContext();
    if (context)
        label->layer()->renderInContext(context);
    // The image must be taken before the context is ended, and the end call must balance the begin
    // call even when nothing was drawn.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void QVResizeTool::pushedSwitchBtn(UIGestureRecognizer&)
{
    if (!m_switchBtn)
        return;
    // Only the meaning of later preset taps changes; the sizes already in the panel are not
    // touched.
    if (m_switchBtn->tag() != 0) {
        m_switchBtn->setTag(0);
        m_switchBtn->setIconImage(imageForKey("horizontalIconAssetsName", "btn_width.png"));
    } else {
        m_switchBtn->setTag(1);
        m_switchBtn->setIconImage(imageForKey("verticalIconAssetsName", "btn_height.png"));
    }
    tapFeedback(m_switchBtn);
}

void QVResizeTool::tappedResizePanel(UIGestureRecognizer& recognizer)
{
    auto tile = recognizer.view();
    if (!tile)
        return;
    // The panel's setters do the rest, so limit and chain apply to a preset just as they do to a
    // direct call of those setters.
    if (auto size = presetSize(userInfo(*tile)["size"]); size && m_resizePanel) {
        if (m_switchBtn && m_switchBtn->tag() != 0)
            m_resizePanel->setImageHeight(*size);
        else
            m_resizePanel->setImageWidth(*size);
    }
    tapFeedback(tile);
}

void QVResizeTool::tapFeedback(const std::shared_ptr<UIView>& view)
{
    // The dimming happens outside the animation and is therefore immediate; only the return to
    // full opacity is animated.
    view->setAlpha(0.2);
    std::weak_ptr<UIView> weak = view;
    UIView::animateWithDuration(0.3, [weak] {
        if (auto strong = weak.lock())
            strong->setAlpha(1);
    });
}

void QVResizeTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // The size is read once, here. Comparing with "greater than 0" and negating the result also
    // catches NaN. A missing original skips this early answer and goes on to the render.
    const CGSize size = m_resizePanel ? m_resizePanel->imageSize() : CGSizeZero;
    // A side left empty is nothing to apply yet, not a failure: the tool stays for the person to fill it in.
    if (m_originalImage && !(size.width > 0 && size.height > 0)) {
        if (completionBlock)
            completionBlock(nullptr, nullptr, Value());
        return;
    }
    // Image and size are captured by value, so later edits in the fields cannot alter a render
    // under way.
    m_finalRender.execute(
        std::move(completionBlock), [original = m_originalImage, size] { return resizeQuillora(original, size); },
        QVFinalRender::Indicator::none());
}

void QVResizeTool::cleanup()
{
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (m_resizePanel) {
        // Editing ends while the panel is still in the view tree, so that the active field gives
        // up the keyboard before it disappears.
        m_resizePanel->endEditing(true);
        m_resizePanel->removeFromSuperview();
    }
    if (!m_menuContainer)
        return;
    // With the editor gone the height is 0: the container does not move, but the completion still
    // removes it.
    const CGFloat height = editor && editor->isViewLoaded() ? editor->view()->frame().size.height : 0;
    // The strong copy held by both blocks keeps the container alive until the slide is over, even
    // if the tool is released first.
    auto container = m_menuContainer;
    UIView::animateWithDuration(
        0.3, [container, height] { container->setTransform(CGAffineTransformMakeTranslation(0, height)); },
        [container](bool) { container->removeFromSuperview(); });
}

std::string QVResizeToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVResizeTool_DefaultTitle", "Resize");
}

bool QVResizeToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVResizeToolClass::optionalInfo() const
{
    // option() falls back to this dictionary, so a key read through it has a default only if it is
    // listed here.
    Value options = Value::dictionary();
    options.set("presetSizes", QVResizeTool::defaultPresetSizes());
    options.set("limitSize", QVResizeTool::defaultLimitSize());
    options.set("horizontalIconAssetsName", "");
    options.set("verticalIconAssetsName", "");
    options.set("chainOnIconAssetsName", "");
    options.set("chainOffIconAssetsName", "");
    return options;
}

void qvRegisterResizeToolClasses()
{
    // The flag is shared by all callers: the first one registers the panel, and concurrent ones
    // wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] { ObjCRuntime::shared().registerClass<QVResizePanel>(); });
}
