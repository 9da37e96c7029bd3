#include "editor/tools/sticker/QVEmoticonTool.h"

std::optional<std::string> QVEmoticonTool::defaultEmoticonPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}
