/*
 * Supplies the shared sticker tool with this kind's default folder, sticker view and active view.
 */
#include "editor/tools/sticker/QVBEmoTool.h"

#include "editor/tools/sticker/QVBEmoView.h"

std::optional<std::string> QVBEmoTool::defaultBEmoPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}

std::shared_ptr<QVStickerTypeView> QVBEmoTool::makeStickerView() const { return std::make_shared<QVBEmoView>(); }

void QVBEmoTool::setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const
{
    // The cast is unchecked: `view` must be null or come from makeStickerView.
    QVBEmoView::setActiveBEmoView(std::static_pointer_cast<QVBEmoView>(view));
}
