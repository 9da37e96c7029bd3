/*
 * Registers the three picker view classes with the shared runtime behind a once flag, so repeated
 * calls do nothing more and concurrent callers wait until the registration is complete.
 */
#include "editor/views/FontPickerClasses.h"

#include "editor/views/QVFontPickerView.h"
#include "editor/views/QVPickerDrum.h"
#include "editor/views/QVPickerView.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

void qvRegisterFontPickerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVPickerDrum>();
        runtime.registerClass<QVPickerView>();
        runtime.registerClass<QVFontPickerView>();
    });
}
