/*
 * Hands the runtime the keyboard view, text field and text view, one call each, through its shared
 * instance.
 */
#include "platform/uikit/UITextInputClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIKeyboardView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"

void qvRegisterUIKitTextInputClasses()
{
    auto& rt = ObjCRuntime::shared();
    rt.registerClass<UIKeyboardView>();
    rt.registerClass<UITextField>();
    rt.registerClass<UITextView>();
}
