/*
 * A sticker tool whose menu, tap handling and rendering come from QVStickerTypeTool; it chooses
 * only the view class, the active view to update and the default folder.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeTool.h"
#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVCustomStickersTool : public QVStickerTypeTool {
    QV_OBJECT(QVCustomStickersTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultCustomStickersPath();

    // Forwards to the shared menu builder.
    void setCustomStickersMenu() { setMenu(); }
    void tappedCustomStickersPanel(UIGestureRecognizer& sender) { tappedPanel(sender); }

protected:
    // The view made here must be a QVCustomStickersView, as the setter below casts to it
    // unchecked.
    std::shared_ptr<QVStickerTypeView> makeStickerView() const override;
    void setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const override;
};

class QVCustomStickersToolClass : public QVStickerTypeToolClass {
public:
    QVCustomStickersToolClass()
        : QVStickerTypeToolClass(
            "QVCustomStickersTool_DefaultTitle", "CustomStickers", "CustomStickers", "CustomStickersPath")
    {
    }
};
