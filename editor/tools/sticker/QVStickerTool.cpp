/*
 * Fills in the shared sticker tool for plain stickers with their folder, view class and active
 * view.
 */
#include "editor/tools/sticker/QVStickerTool.h"

#include "editor/tools/sticker/QVStickerView.h"

std::optional<std::string> QVStickerTool::defaultStickerPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}

std::shared_ptr<QVStickerTypeView> QVStickerTool::makeStickerView() const { return std::make_shared<QVStickerView>(); }

void QVStickerTool::setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const
{
    // Expects null or a view from makeStickerView, since the cast is not checked.
    QVStickerView::setActiveStickerView(std::static_pointer_cast<QVStickerView>(view));
}
