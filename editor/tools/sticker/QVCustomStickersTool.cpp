/*
 * Connects the shared sticker tool to the custom sticker view and to the folder its class object
 * reports.
 */
#include "editor/tools/sticker/QVCustomStickersTool.h"

#include "editor/tools/sticker/QVCustomStickersView.h"

std::optional<std::string> QVCustomStickersTool::defaultCustomStickersPath()
{
    auto cls = metaclass<QVStickerTypeToolClass>(staticClass());
    return cls ? cls->defaultPath() : std::nullopt;
}

std::shared_ptr<QVStickerTypeView> QVCustomStickersTool::makeStickerView() const
{
    return std::make_shared<QVCustomStickersView>();
}

void QVCustomStickersTool::setActiveStickerTypeView(const std::shared_ptr<QVStickerTypeView>& view) const
{
    // The cast has no runtime check, so `view` has to be null or a view made by makeStickerView.
    QVCustomStickersView::setActiveCustomStickersView(std::static_pointer_cast<QVCustomStickersView>(view));
}
