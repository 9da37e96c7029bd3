#pragma once

#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVCustomStickersTool : public QVImageToolBase {
    QV_OBJECT(QVCustomStickersTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultCustomStickersPath();
};

class QVCustomStickersToolClass : public QVStickerTypeToolClass {
public:
    QVCustomStickersToolClass()
        : QVStickerTypeToolClass(
            "QVCustomStickersTool_DefaultTitle", "CustomStickers", "CustomStickers", "CustomStickersPath")
    {
    }
};
