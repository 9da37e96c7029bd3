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
    m_originalImage = editor->imageView() ? editor->imageView()->image() : nullptr;
    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (!m_menuScroll)
        return;
    setFilterMenu();
    qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVFilterTool::cleanup()
{
    if (auto editor = this->editor())
        qv::slideToolMenuStripOutAndRemove(m_menuScroll, *editor);
    else if (m_menuScroll)
        m_menuScroll->removeFromSuperview();
}

void QVFilterTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    if (!completionBlock)
        return;
    std::shared_ptr<UIImage> image;
    if (auto editor = this->editor(); editor && editor->imageView())
        image = editor->imageView()->image();
    completionBlock(std::move(image), nullptr, Value());
}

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
        if (!node || !node->available())
            continue;
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVFilterTool::tappedFilterPanel, node);
        m_menuScroll->addSubview(tile);
        if (!tile->iconImage() && source) {
            std::weak_ptr<QVToolbarMenuItem> weakTile = tile;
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
    if (s_busy.load())
        return;
    auto tile = sender.view();
    auto node = tile ? ::toolInfo(*tile) : nullptr;
    if (!node)
        return;
    s_busy.store(true);
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });

    // A newer tap, Back or OK makes this render stale, so its image never replaces what they decided.
    auto ticket = beginRenderTicket();
    dispatch_async(globalQueue(), [ticket, original = m_originalImage, toolName = node->toolName()] {
        auto result = filteredImage(original, toolName);
        if (result) {
            ticket.deliver([editor = ticket.editor, result] {
                if (auto strong = editor.lock(); strong && strong->imageView())
                    strong->imageView()->setImage(result);
            });
        }
        s_busy.store(false);
    });
}

std::shared_ptr<UIImage> QVFilterTool::filteredImage(const std::shared_ptr<UIImage>& image, const std::string& toolName)
{
    Class cls = NSClassFromString(toolName);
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
