/*
 * Enters the toolkit's basic classes, from device and layers to views and gesture recognizers, in
 * the shared runtime registry.
 */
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

// Base classes stand before the classes built on them: CAAnimation before CAPropertyAnimation and
// CABasicAnimation, UIResponder before UIView, UIView before UIWindow and UILabel, and
// UIGestureRecognizer before the concrete recognizers. Keep that order when adding a class, so
// that a base is already registered when its subclass comes.
void qvRegisterUIKitClasses()
{
    auto& rt = ObjCRuntime::shared();
    rt.registerClass<UIDevice>();
    rt.registerClass<UIScreen>();
    rt.registerClass<CALayer>();
    rt.registerClass<CAMediaTimingFunction>();
    rt.registerClass<CAAnimation>();
    rt.registerClass<CAPropertyAnimation>();
    rt.registerClass<CABasicAnimation>();
    rt.registerClass<UIResponder>();
    rt.registerClass<UIView>();
    rt.registerClass<UIWindow>();
    rt.registerClass<UILabel>();
    rt.registerClass<UITouch>();
    rt.registerClass<UIEvent>();
    rt.registerClass<UIGestureRecognizer>();
    rt.registerClass<UITapGestureRecognizer>();
    rt.registerClass<UIPanGestureRecognizer>();
    rt.registerClass<UIPinchGestureRecognizer>();
    rt.registerClass<UIRotationGestureRecognizer>();
    rt.registerClass<UILongPressGestureRecognizer>();
}
