/*
 * Registers the text tool's label and its two view classes with the shared runtime; the once flag
 * makes repeated calls, even from several threads, register them a single time.
 */
#include "editor/tools/text/TextToolClasses.h"

#include "editor/tools/text/QVTextLabel.h"
#include "editor/tools/text/QVTextSettingView.h"
#include "editor/tools/text/QVTextView.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UILabel.h"

#include <mutex>

void qvRegisterTextToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVTextLabel>();
        runtime.registerClass<QVTextView>();
        runtime.registerClass<QVTextSettingView>();
    });
}
