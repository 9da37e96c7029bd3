/*
 * Runs the effect tool from opening to the final image. setup takes the full and reduced images
 * from the editor and fills the strip; selecting a tile creates an effect, whose changes come back
 * through effectParameterDidChange to the preview renderer. Previews and the final render capture
 * shared pointers to the effect and its source image, so a later selection does not replace an
 * effect already in use.
 */
#include "editor/tools/effect/QVEffectTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

void QVEffectTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    // The sources are taken before the strip is filled, because filling it selects a tile and that
    // starts a preview from them.
    auto [original, thumbnail] = QVPreviewRenderer::sourcesOf(*editor);
    m_originalImage = std::move(original);
    m_thumbnailImage = std::move(thumbnail);
    editor->fixZoomScaleWithAnimated(true);
    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (!m_menuScroll)
        return;
    setEffectMenu();
    qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVEffectTool::cleanup()
{
    // The effect's controls were built in the image view's superview, not in the strip, so they
    // have to be removed separately.
    if (m_selectedEffect)
        m_selectedEffect->cleanup();
    m_finalRender.cleanup();
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor);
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
        // The tile added while nothing is selected becomes the selection, so its effect is created
        // here, inside the loop.
        if (!m_selectedMenu)
            setSelectedMenu(tile);
        // Advances only for tiles really added, so skipped nodes leave no gap: three available
        // effects end at x = 210, the content width set below.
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
    // On a false result the current effect stays, with its controls and slider values.
    if (!qv::selectToolMenuTile(m_selectedMenu, menu))
        return;

    auto node = ::toolInfo(*menu);
    // The node's tool name is used as the runtime class name; an unknown name or a class that is
    // not a QVEffectBase gives no effect, and the current one is kept.
    Class cls = node ? NSClassFromString(node->toolName()) : nullptr;
    auto effect = cls ? qv_cast<QVEffectBase>(cls->createInstance()) : nullptr;
    auto editor = this->editor();
    if (!effect || !editor || !editor->imageView())
        return;
    auto imageView = editor->imageView();
    // The controls are built before setSelectedEffect sets the delegate, so a change reported
    // during initialisation does not reach this tool.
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

void QVEffectTool::buildThumbnailImage() { m_preview.renderAlongside(previewRender()); }

void QVEffectTool::effectParameterDidChange(QVEffectBase& effect)
{
    // Compared by identity, so a replaced effect that a render still keeps alive cannot ask for a
    // preview of the new one.
    if (&effect == m_selectedEffect.get())
        m_preview.update();
}

QVPreviewRenderer::Render QVEffectTool::previewRender() const
{
    // With no effect selected the result is an empty Render.
    auto effect = m_selectedEffect;
    if (!effect)
        return {};
    // The render keeps the effect it started with, whatever is selected meanwhile.
    return [effect, source = effect->needsThumbnailPreview() ? m_thumbnailImage : m_originalImage] {
        return effect->applyEffect(source);
    };
}

void QVEffectTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // Uses the full image even if the previews used the reduced one. The slider values are not
    // copied here: applyEffect reads them when the render runs. Without an effect the original
    // comes back unchanged.
    m_finalRender.execute(
        std::move(completionBlock),
        [effect = m_selectedEffect, original = m_originalImage] {
            return effect ? effect->applyEffect(original) : original;
        },
        QVFinalRender::Indicator::overEditor());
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
