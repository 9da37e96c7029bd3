/*
 * Adds CAShapeLayer to the shared class runtime, in a single registration call.
 */
#include "platform/device/DeviceClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CAShapeLayer.h"

void qvRegisterDeviceClasses()
{
    auto& rt = ObjCRuntime::shared();
    rt.registerClass<CAShapeLayer>();
}
