#include "editor/tools/sticker/StickerToolClasses.h"

#include "editor/tools/sticker/QVBEmoView.h"
#include "editor/tools/sticker/QVCustomStickersView.h"
#include "editor/tools/sticker/QVEmoticonView.h"
#include "editor/tools/sticker/QVStickerView.h"
#include "editor/views/QVCircleView.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

void qvRegisterStickerToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVCircleView>("QVCircleView", UIView::staticClass());
        runtime.registerClass<QVStickerTypeView>("QVStickerTypeView", UIView::staticClass());
        const Class base = QVStickerTypeView::staticClass();
        runtime.registerClass<QVStickerView>("QVStickerView", base);
        runtime.registerClass<QVBEmoView>("QVBEmoView", base);
        runtime.registerClass<QVEmoticonView>("QVEmoticonView", base);
        runtime.registerClass<QVCustomStickersView>("QVCustomStickersView", base);
    });
}
