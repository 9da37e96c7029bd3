/*
 * Collects the imaging headers in one place, so that a caller can make these classes known to the
 * shared runtime without including any of them.
 */
#include "platform/imaging/ImagingClasses.h"

#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/ObjCRuntime.h"

void qvRegisterImagingClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<CIImage>();
    runtime.registerClass<CIVector>();
    runtime.registerClass<CIContext>();
    // Filters exist only by name, through filterWithName.
    runtime.registerClass<CIFilter>();
}
