#include "platform/uikit/UITextInputClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIKeyboardView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"

void qvRegisterUIKitTextInputClasses()
{
    auto& rt = ObjCRuntime::shared();
    if (Class view = rt.classNamed("UIView"))
        rt.registerClass<UIKeyboardView>("UIKeyboardView", view);
    if (Class control = rt.classNamed("UIControl"))
        rt.registerClass<UITextField>("UITextField", control);
    if (Class scrollView = rt.classNamed("UIScrollView"))
        rt.registerClass<UITextView>("UITextView", scrollView);
}
