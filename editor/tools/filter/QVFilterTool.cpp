/*
 * Builds the strip of filter tiles and renders filters at two sizes: a small preview for each tile
 * and the full image on a tap. Both start from the image that setup stored and go through the
 * static filteredImage, which finds the filter class by name and calls its applyFilter. That
 * function uses no state of the tool, so it can run in the background. Tiles carry their menu
 * node, which is how a tap learns which filter was meant.
 */
#include "editor/tools/filter/QVFilterTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/filter/QVFilterBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

namespace {

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

} // namespace

void QVFilterTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    // Taken before the menu is built, since setFilterMenu scales the previews down from it. Taps
    // use it too, rather than what the image view shows by then.
    m_originalImage = editor->imageView() ? editor->imageView()->image() : nullptr;
    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (!m_menuScroll)
        return;
    // The tiles go in before the strip slides into view, so it does not arrive empty.
    setFilterMenu();
    qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVFilterTool::cleanup() { qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor()); }

void QVFilterTool::setFilterMenu()
{
    auto info = toolInfo();
    if (!m_menuScroll || !info)
        return;
    // One small source for every tile's preview.
    auto source = aspectFillQuillora(m_originalImage, CGSizeMake(kPreviewSide, kPreviewSide));
    auto self = sharedAs<QVFilterTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    for (const auto& node : info->sortedSubtools()) {
        // A skipped node leaves no gap, because x advances only after a tile is added: three
        // available filters sit at 0, 70 and 140 and give a content width of 210.
        if (!node || !node->available())
            continue;
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVFilterTool::tappedFilterPanel, node);
        m_menuScroll->addSubview(tile);
        // A tile that already has an icon keeps it and costs no render.
        if (!tile->iconImage() && source) {
            std::weak_ptr<QVToolbarMenuItem> weakTile = tile;
            // The block captures the source and a copy of the name but not the tool, so a slow
            // preview does not keep a closed tool alive. The global queue is concurrent, so
            // previews may arrive in any order; each one goes to its own tile.
            dispatch_async(globalQueue(), [source, toolName = node->toolName(), weakTile] {
                auto preview = filteredImage(source, toolName);
                // The tile is touched only on the main thread, and only while it still exists.
                dispatch_async(dispatch_get_main_queue(), [weakTile, preview] {
                    if (auto tile = weakTile.lock())
                        tile->setIconImage(preview);
                });
            });
        }
        x += kTileWidth;
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

void QVFilterTool::tappedFilterPanel(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    // The leading :: is needed: the tool's own toolInfo() would otherwise hide the free function
    // that reads the node from a view.
    auto node = tile ? ::toolInfo(*tile) : nullptr;
    if (!node)
        return;
    // A tap while the last one renders is dropped, without even a flash.
    if (!m_preview.renderIfIdle(
            [original = m_originalImage, toolName = node->toolName()] { return filteredImage(original, toolName); }))
        return;
    // Set outside the animation, so the tile dims at once and only the way back to full alpha
    // takes 0.3 seconds.
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });
}

std::shared_ptr<UIImage> QVFilterTool::filteredImage(const std::shared_ptr<UIImage>& image, const std::string& toolName)
{
    Class cls = NSClassFromString(toolName);
    // The name may belong to a class of another kind, so the protocol is checked before the class
    // side is treated as a filter's.
    if (!cls || !cls->conformsToProtocol(kQVFilterBaseProtocol))
        return nullptr;
    auto filter = metaclass<QVFilterBaseClass>(cls);
    return filter ? filter->applyFilter(image) : nullptr;
}

std::shared_ptr<UIImage> QVFilterTool::filteredImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<QVImageToolInfo>& toolInfo)
{
    return toolInfo ? filteredImage(image, toolInfo->toolName()) : nullptr;
}

std::string QVFilterToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVFilterTool_DefaultTitle", "Filter");
}

bool QVFilterToolClass::isAvailable() const { return systemVersion() >= 5.0; }

std::vector<std::shared_ptr<QVImageToolInfo>> QVFilterToolClass::subtools() const
{
    return QVImageToolInfo::toolsWithToolClass(QVFilterBase::staticClass());
}
