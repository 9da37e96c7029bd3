/*
 * Registers the crop tool's view, layer and ratio classes with the shared runtime, once per
 * process however often it is called.
 */
#include "editor/tools/clipping/QVClippingTool.h"

#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/clipping/QVClippingCircle.h"
#include "editor/tools/clipping/QVClippingPanel.h"
#include "editor/tools/clipping/QVGridLayar.h"
#include "editor/tools/clipping/QVRatio.h"
#include "editor/tools/clipping/QVRatioMenuItem.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"

#include <mutex>

void qvRegisterClippingToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        // The three base classes must have class objects before the crop classes are registered.
        // An early return still completes the once flag.
        if (!UIView::staticClass() || !CALayer::staticClass() || !QVToolbarMenuItem::staticClass())
            return;
        runtime.registerClass<QVRatio>();
        runtime.registerClass<QVGridLayar>();
        runtime.registerClass<QVClippingCircle>();
        runtime.registerClass<QVClippingPanel>();
        runtime.registerClass<QVRatioMenuItem>();
    });
}
