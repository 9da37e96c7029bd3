#include "editor/tools/sticker/QVBEmoTool.h"

std::optional<std::string> QVBEmoTool::defaultBEmoPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}
