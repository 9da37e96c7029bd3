#include "platform/uikit/UIKitClasses.h"

#include "platform/uikit/UILabel.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIWindow.h"

void qvRegisterUIKitClasses()
{
    auto& rt = ObjCRuntime::shared();
    Class object = NSObject::staticClass();
    rt.registerClass<UIDevice>("UIDevice", object);
    rt.registerClass<UIScreen>("UIScreen", object);
    rt.registerClass<CALayer>("CALayer", object);
    rt.registerClass<CAMediaTimingFunction>("CAMediaTimingFunction", object);
    rt.registerClass<CAAnimation>("CAAnimation", object);
    rt.registerClass<CAPropertyAnimation>("CAPropertyAnimation", CAAnimation::staticClass());
    rt.registerClass<CABasicAnimation>("CABasicAnimation", CAPropertyAnimation::staticClass());
    rt.registerClass<UIResponder>("UIResponder", object);
    rt.registerClass<UIView>("UIView", UIResponder::staticClass());
    rt.registerClass<UIWindow>("UIWindow", UIView::staticClass());
    rt.registerClass<UILabel>("UILabel", UIView::staticClass());
    rt.registerClass<UITouch>("UITouch", object);
    rt.registerClass<UIEvent>("UIEvent", object);
    rt.registerClass<UIGestureRecognizer>("UIGestureRecognizer", object);
    Class recognizer = UIGestureRecognizer::staticClass();
    rt.registerClass<UITapGestureRecognizer>("UITapGestureRecognizer", recognizer);
    rt.registerClass<UIPanGestureRecognizer>("UIPanGestureRecognizer", recognizer);
    rt.registerClass<UIPinchGestureRecognizer>("UIPinchGestureRecognizer", recognizer);
    rt.registerClass<UIRotationGestureRecognizer>("UIRotationGestureRecognizer", recognizer);
    rt.registerClass<UILongPressGestureRecognizer>("UILongPressGestureRecognizer", recognizer);
}
