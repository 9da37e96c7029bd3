/*
 * A sticker tool that leaves menu, taps and rendering to QVStickerTypeTool and supplies its own
 * view class, active view and default folder.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeTool.h"
#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVEmoticonTool : public QVStickerTypeTool {
    QV_OBJECT(QVEmoticonTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultEmoticonPath();

    void setEmoticonMenu() { setMenu(); }
    // Forwards the tap to the shared handler, which calls back into the two overrides below.
    void tappedEmoticonPanel(UIGestureRecognizer& sender) { tappedPanel(sender); }

protected:
    // Has to return a QVEmoticonView to match the unchecked cast in setActiveStickerTypeView.
    std::shared_ptr<QVStickerTypeView> makeStickerView() const override;
    void setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const override;
};

class QVEmoticonToolClass : public QVStickerTypeToolClass {
public:
    QVEmoticonToolClass()
        : QVStickerTypeToolClass("QVEmoticonTool_DefaultTitle", "Emoticons", "Emoticons", "EmoticonPath")
    {
    }
};
