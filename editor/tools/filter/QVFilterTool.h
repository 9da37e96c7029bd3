#pragma once

#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVPreviewRenderer.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class UIGestureRecognizer;
class UIScrollView;

// The filter tool: a strip of tiles, one per available filter, each showing the photo through its filter; a tap
// renders the whole image through the filter in the background and shows it. Every filter starts from the image the
// tool was opened on, so filters never stack. OK keeps what the image view shows, as the tool base answers.
class QVFilterTool : public QVImageToolBase {
    QV_OBJECT(QVFilterTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;

    // Fills the strip with a tile per available filter; each tile's preview renders in the background.
    void setFilterMenu();
    // A tile's tap: dropped while a full-size render runs, else flashes the tile and renders its filter.
    void tappedFilterPanel(UIGestureRecognizer& sender);

    // The image through the filter class that the node names; nullptr when the class is unknown or is not a
    // filter. Safe on any thread.
    static std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, const std::string& toolName);
    static std::shared_ptr<UIImage> filteredImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<QVImageToolInfo>& toolInfo);

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    // Set while a tap's full-size render runs.
    bool isBusy() const { return m_preview.isBusy(); }

    // Side of the square preview source of the tiles, in points.
    static constexpr CGFloat kPreviewSide = 50;
    static constexpr CGFloat kTileWidth = 70;

private:
    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIScrollView> m_menuScroll;
    QVPreviewRenderer m_preview { *this };
};

class QVFilterToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    // The nodes of QVFilterBase and its subclasses.
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override;
};
