#pragma once

#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVBEmoTool : public QVImageToolBase {
    QV_OBJECT(QVBEmoTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultBEmoPath();
};

class QVBEmoToolClass : public QVStickerTypeToolClass {
public:
    QVBEmoToolClass()
        : QVStickerTypeToolClass("QVBEmoTool_DefaultTitle", "BEmos", "BEmos", "BEmoPath")
    {
    }
};
