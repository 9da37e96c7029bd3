/*
 * Reads the current device's version text as a float, or 0 without a device.
 */
#include "editor/framework/UIDevice+SystemVersion.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIDevice.h"

double iosVersionQuillora()
{
    const auto device = UIDevice::currentDevice();
    return device ? double(qv::floatValue(device->systemVersion())) : 0.0;
}
