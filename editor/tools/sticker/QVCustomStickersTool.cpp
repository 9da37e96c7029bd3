#include "editor/tools/sticker/QVCustomStickersTool.h"

std::optional<std::string> QVCustomStickersTool::defaultCustomStickersPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}
