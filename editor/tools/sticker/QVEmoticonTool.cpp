/*
 * Fills in the parts of the shared sticker tool that differ for emoticons: folder, view class and
 * active view.
 */
#include "editor/tools/sticker/QVEmoticonTool.h"

#include "editor/tools/sticker/QVEmoticonView.h"

std::optional<std::string> QVEmoticonTool::defaultEmoticonPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}

std::shared_ptr<QVStickerTypeView> QVEmoticonTool::makeStickerView() const
{
    return std::make_shared<QVEmoticonView>();
}

void QVEmoticonTool::setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const
{
    // Null passes through the cast unchanged and clears the active view.
    QVEmoticonView::setActiveEmoticonView(std::static_pointer_cast<QVEmoticonView>(view));
}
