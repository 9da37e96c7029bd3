/*
 * Registers the sticker views and their handle class with the runtime, once per process however
 * often it is called.
 */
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
    // A caller that arrives during the first registration waits for it to finish, so the classes
    // are in place on return.
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVCircleView>();
        runtime.registerClass<QVStickerTypeView>();
        runtime.registerClass<QVStickerView>();
        runtime.registerClass<QVBEmoView>();
        runtime.registerClass<QVEmoticonView>();
        runtime.registerClass<QVCustomStickersView>();
    });
}
