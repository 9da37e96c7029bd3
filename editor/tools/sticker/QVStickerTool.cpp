#include "editor/tools/sticker/QVStickerTool.h"

std::optional<std::string> QVStickerTool::defaultStickerPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}
