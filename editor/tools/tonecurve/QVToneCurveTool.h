#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVPreviewRenderer.h"
#include "editor/tools/tonecurve/QVToneCurveGridDelegate.h"
#include "platform/graphics/CGGeometry.h"

#include <array>
#include <memory>

class QVToneCurveView;
class UIActivityIndicatorView;
class UIButton;
class UIView;

// The tone curve tool: a translucent 280-point panel at the bottom with the curve editor, a button that lowers the
// panel and one that resets the curve. Each finished drag renders the reduced image through "CIToneCurve" with the
// five points; OK renders the full image the same way in the background.
//
// Previews and the final render follow the editor's shared protocol (QVPreviewRenderer, QVFinalRender).
class QVToneCurveTool : public QVImageToolBase, public QVToneCurveGridDelegate {
    QV_OBJECT(QVToneCurveTool, QVImageToolBase)
public:
    static constexpr CGFloat kPanelHeight = 280;
    static constexpr double kSlideDuration = 0.3;
    using Points = std::array<CGPoint, 5>;

    void setup() override;
    void cleanup() override;
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    void toneCurveDidChange(QVToneCurveView* view) override;
    // The image through "CIToneCurve" with the five points in order (any thread); nullptr when nothing renders.
    static std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, const Points& points);

    // Lowers the panel to a strip as high as the editor's menu bar, or raises it again.
    void pushedHideBtn(UIButton* sender);
    void pushedResetBtn(UIButton* sender);

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIImage>& thumbnailImage() const { return m_thumbnailImage; }
    const std::shared_ptr<UIView>& menuContainer() const { return m_menuContainer; }
    const std::shared_ptr<QVToneCurveView>& tonecurveView() const { return m_tonecurveView; }
    const std::shared_ptr<UIButton>& hideButton() const { return m_hideButton; }
    const std::shared_ptr<UIButton>& resetButton() const { return m_resetButton; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_finalRender.indicatorView(); }
    // Set while a preview renders.
    bool isBusy() const { return m_preview.isBusy(); }

private:
    Points currentPoints() const;
    QVPreviewRenderer::Render previewRender() const;
    std::shared_ptr<UIButton> panelButton(CGRect frame, const char* key, const char* imageName, bool arrow);

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIImage> m_thumbnailImage;
    std::shared_ptr<UIView> m_menuContainer;
    std::shared_ptr<QVToneCurveView> m_tonecurveView;
    std::shared_ptr<UIButton> m_hideButton;
    std::shared_ptr<UIButton> m_resetButton;
    QVPreviewRenderer m_preview { *this, [this] { return previewRender(); } };
    QVFinalRender m_finalRender { *this };
};

class QVToneCurveToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};

// Registers the curve view and its points with the runtime.
void qvRegisterToneCurveToolClasses();
