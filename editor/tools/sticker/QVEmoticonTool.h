#pragma once

#include "editor/tools/sticker/QVStickerTypeToolClass.h"

class QVEmoticonTool : public QVImageToolBase {
    QV_OBJECT(QVEmoticonTool, QVImageToolBase)
public:
    // The sticker folder of the resource bundle; nothing when the bundle is missing.
    static std::optional<std::string> defaultEmoticonPath();
};

class QVEmoticonToolClass : public QVStickerTypeToolClass {
public:
    QVEmoticonToolClass()
        : QVStickerTypeToolClass("QVEmoticonTool_DefaultTitle", "Emoticons", "Emoticons", "EmoticonPath")
    {
    }
};
