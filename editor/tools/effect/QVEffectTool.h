#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVPreviewRenderer.h"
#include "editor/tools/effect/QVEffectDelegate.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class QVEffectBase;
class UIActivityIndicatorView;
class UIGestureRecognizer;
class UIScrollView;
class UIView;

// The effect tool: a strip with a tile per available effect; the selected effect builds its controls over the image,
// each change of them renders a preview from a reduced copy in the background, and OK renders the full image once
// with the final settings. Previews never stack: each starts from the copy made when the tool opened.
//
// Previews and the final render follow the editor's shared protocol (QVPreviewRenderer, QVFinalRender); a new
// selection's first preview renders beside any preview in flight and makes it stale.
class QVEffectTool : public QVImageToolBase, public QVEffectDelegate {
    QV_OBJECT(QVEffectTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Shows the busy indicator and renders the full image with the selected effect in the background.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // Fills the strip with a tile per available effect and selects the first.
    void setEffectMenu();
    // A tile's tap: flashes it and selects it; the selected tile only flashes.
    void tappedMenu(UIGestureRecognizer& sender);
    // Highlights the tile and creates its effect, whose controls appear before the previous effect's go.
    void setSelectedMenu(const std::shared_ptr<UIView>& menu);
    // Cleans the previous effect up, becomes the new one's delegate and renders its first preview.
    void setSelectedEffect(std::shared_ptr<QVEffectBase> effect);
    const std::shared_ptr<UIView>& selectedMenu() const { return m_selectedMenu; }
    // Main thread only: a render takes the effect along when it starts.
    const std::shared_ptr<QVEffectBase>& selectedEffect() const { return m_selectedEffect; }

    // Starts one preview of the selected effect in the background, beside any preview in flight.
    void buildThumbnailImage();
    void effectParameterDidChange(QVEffectBase& effect) override;

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIImage>& thumbnailImage() const { return m_thumbnailImage; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_finalRender.indicatorView(); }
    // Set while a preview asked for by a change renders.
    bool isBusy() const { return m_preview.isBusy(); }

    static constexpr CGFloat kTileWidth = 70;

private:
    QVPreviewRenderer::Render previewRender() const;

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIImage> m_thumbnailImage;
    std::shared_ptr<UIScrollView> m_menuScroll;
    std::shared_ptr<UIView> m_selectedMenu;
    std::shared_ptr<QVEffectBase> m_selectedEffect;
    QVPreviewRenderer m_preview { *this, [this] { return previewRender(); } };
    QVFinalRender m_finalRender { *this };
};

class QVEffectToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    // The nodes of QVEffectBase and its subclasses.
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override;
};
