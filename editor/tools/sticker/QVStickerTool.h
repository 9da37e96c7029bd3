/*
 * A sticker tool that inherits its menu, taps and rendering from QVStickerTypeTool and decides
 * only which view class, active view and default folder they use.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeTool.h"
#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVStickerTool : public QVStickerTypeTool {
    QV_OBJECT(QVStickerTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultStickerPath();

    void setStickerMenu() { setMenu(); }
    void tappedStickerPanel(UIGestureRecognizer& sender) { tappedPanel(sender); }

protected:
    // Keep this in step with the override below, which casts the view to QVStickerView without a
    // check.
    std::shared_ptr<QVStickerTypeView> makeStickerView() const override;
    void setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const override;
};

class QVStickerToolClass : public QVStickerTypeToolClass {
public:
    QVStickerToolClass()
        : QVStickerTypeToolClass("QVStickerTool_DefaultTitle", "Sticker", "stickers", "stickerPath")
    {
    }
};
