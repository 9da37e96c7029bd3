/*
 * A sticker tool that takes its flow from QVStickerTypeTool and adds only its own view class,
 * active view and default folder.
 */
#pragma once

#include "editor/tools/sticker/QVStickerTypeTool.h"
#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVBEmoTool : public QVStickerTypeTool {
    QV_OBJECT(QVBEmoTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultBEmoPath();

    // Forwards to the shared menu builder.
    void setBEmoMenu() { setMenu(); }
    void tappedBEmoPanel(UIGestureRecognizer& sender) { tappedPanel(sender); }

protected:
    // Must return a QVBEmoView, because setActiveStickerTypeView casts to that type without a
    // check.
    std::shared_ptr<QVStickerTypeView> makeStickerView() const override;
    void setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const override;
};

class QVBEmoToolClass : public QVStickerTypeToolClass {
public:
    QVBEmoToolClass()
        : QVStickerTypeToolClass("QVBEmoTool_DefaultTitle", "BEmos", "BEmos", "BEmoPath")
    {
    }
};
