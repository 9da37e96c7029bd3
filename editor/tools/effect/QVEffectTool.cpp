#include "editor/tools/effect/QVEffectTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

namespace {

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

// An effect owns views: the last reference a worker holds goes back to the main thread to be let go there.
void releaseOnMain(std::shared_ptr<QVEffectBase> effect)
{
    dispatch_async(dispatch_get_main_queue(), [effect = std::move(effect)] {});
}

} // namespace

void QVEffectTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    auto imageView = editor->imageView();
    m_originalImage = imageView ? imageView->image() : nullptr;
    if (imageView)
        m_thumbnailImage = resizeQuillora(m_originalImage, imageView->frame().size);
    // A picture too small to reduce previews from the picture itself.
    if (!m_thumbnailImage)
        m_thumbnailImage = m_originalImage;
    editor->fixZoomScaleWithAnimated(true);
    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (!m_menuScroll)
        return;
    setEffectMenu();
    qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVEffectTool::cleanup()
{
    if (m_selectedEffect)
        m_selectedEffect->cleanup();
    if (m_indicatorView)
        m_indicatorView->removeFromSuperview();
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (editor)
        qv::slideToolMenuStripOutAndRemove(m_menuScroll, *editor);
    else if (m_menuScroll)
        m_menuScroll->removeFromSuperview();
}

void QVEffectTool::setEffectMenu()
{
    auto info = toolInfo();
    if (!m_menuScroll || !info)
        return;
    auto self = sharedAs<QVEffectTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    for (const auto& node : info->sortedSubtools()) {
        if (!node || !node->available())
            continue;
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVEffectTool::tappedMenu, node);
        m_menuScroll->addSubview(tile);
        if (!m_selectedMenu)
            setSelectedMenu(tile);
        x += kTileWidth;
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

void QVEffectTool::tappedMenu(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    if (!tile)
        return;
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });
    setSelectedMenu(tile);
}

void QVEffectTool::setSelectedMenu(const std::shared_ptr<UIView>& menu)
{
    if (!menu || menu == m_selectedMenu)
        return;
    if (auto previous = std::dynamic_pointer_cast<QVToolbarMenuItem>(m_selectedMenu))
        previous->setSelected(false);
    else if (m_selectedMenu)
        m_selectedMenu->setBackgroundColor(UIColor::clearColor());
    m_selectedMenu = menu;
    if (auto tile = std::dynamic_pointer_cast<QVToolbarMenuItem>(menu))
        tile->setSelected(true);
    else
        menu->setBackgroundColor(QVImageEditorTheme::sharedToolbarSelectedButtonColor());

    auto node = ::toolInfo(*menu);
    Class cls = node ? NSClassFromString(node->toolName()) : nullptr;
    auto effect = cls ? qv_cast<QVEffectBase>(cls->createInstance()) : nullptr;
    auto editor = this->editor();
    if (!effect || !editor || !editor->imageView())
        return;
    auto imageView = editor->imageView();
    effect->initWithSuperView(imageView->superview(), imageView->frame(), node);
    setSelectedEffect(std::move(effect));
}

void QVEffectTool::setSelectedEffect(std::shared_ptr<QVEffectBase> effect)
{
    if (effect == m_selectedEffect)
        return;
    if (m_selectedEffect)
        m_selectedEffect->cleanup();
    m_selectedEffect = std::move(effect);
    if (!m_selectedEffect)
        return;
    m_selectedEffect->setDelegate(std::weak_ptr<QVEffectDelegate>(sharedAs<QVEffectTool>()));
    // The first preview of a selection ignores the busy flag; its generation still makes older previews stale.
    buildThumbnailImage();
}

void QVEffectTool::buildThumbnailImage() { startPreview(false); }

void QVEffectTool::effectParameterDidChange(QVEffectBase& effect)
{
    if (&effect != m_selectedEffect.get() || m_executing)
        return;
    // Dropped, not queued: the render in flight looks at the controls again when it ends.
    if (s_busy.load())
        return;
    s_busy.store(true);
    startPreview(true);
}

void QVEffectTool::startPreview(bool parameterDriven)
{
    auto effect = m_selectedEffect;
    if (!effect || m_executing) {
        if (parameterDriven)
            s_busy.store(false);
        return;
    }
    auto source = effect->needsThumbnailPreview() ? m_thumbnailImage : m_originalImage;
    const uint64_t revision = effect->revision();
    auto ticket = beginRenderTicket();
    std::weak_ptr<QVEffectTool> weakSelf = sharedAs<QVEffectTool>();
    dispatch_async(globalQueue(), [ticket, source, effect, revision, parameterDriven, weakSelf]() mutable {
        auto result = effect->applyEffect(source);
        if (result) {
            ticket.deliver([editor = ticket.editor, result] {
                if (auto strong = editor.lock(); strong && strong->imageView())
                    strong->imageView()->setImage(result);
            });
        }
        if (!parameterDriven) {
            releaseOnMain(std::move(effect));
            return;
        }
        s_busy.store(false);
        dispatch_async(dispatch_get_main_queue(), [weakSelf, effect = std::move(effect), revision] {
            if (auto self = weakSelf.lock())
                self->previewEnded(effect, revision);
        });
    });
}

void QVEffectTool::previewEnded(const std::shared_ptr<QVEffectBase>& effect, uint64_t revision)
{
    // The controls moved while the preview rendered: show their latest values too.
    if (effect && effect == m_selectedEffect && effect->revision() != revision && isCurrentGeneration(generation()))
        effectParameterDidChange(*effect);
}

void QVEffectTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    if (!completionBlock)
        return;
    m_executing = true;
    std::weak_ptr<QVEffectTool> weakSelf = sharedAs<QVEffectTool>();
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        auto self = weakSelf.lock();
        auto editor = self ? self->editor() : nullptr;
        if (!editor || !editor->isViewLoaded())
            return;
        self->m_indicatorView = QVImageEditorTheme::indicatorView();
        auto root = editor->view();
        self->m_indicatorView->setCenter(root->center());
        root->addSubview(self->m_indicatorView);
        self->m_indicatorView->startAnimating();
    });
    auto effect = m_selectedEffect;
    dispatch_async(globalQueue(), [original = m_originalImage, effect, completionBlock]() mutable {
        auto result = effect ? effect->applyEffect(original) : original;
        dispatch_async(dispatch_get_main_queue(),
            [completionBlock, result, effect = std::move(effect)] { completionBlock(result, nullptr, Value()); });
    });
}

std::string QVEffectToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVEffectTool_DefaultTitle", "Effect");
}

bool QVEffectToolClass::isAvailable() const { return systemVersion() >= 5.0; }

std::vector<std::shared_ptr<QVImageToolInfo>> QVEffectToolClass::subtools() const
{
    return QVImageToolInfo::toolsWithToolClass(QVEffectBase::staticClass());
}
