#pragma once

#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVStickerTool : public QVImageToolBase {
    QV_OBJECT(QVStickerTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultStickerPath();
};

class QVStickerToolClass : public QVStickerTypeToolClass {
public:
    QVStickerToolClass()
        : QVStickerTypeToolClass("QVStickerTool_DefaultTitle", "Sticker", "stickers", "stickerPath")
    {
    }
};
