#include "platform/imaging/ImagingClasses.h"

#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/ObjCRuntime.h"

void qvRegisterImagingClasses()
{
    auto& runtime = ObjCRuntime::shared();
    Class root = NSObject::staticClass();
    runtime.registerClass<CIImage>("CIImage", root);
    runtime.registerClass<CIVector>("CIVector", root);
    runtime.registerClass<CIContext>("CIContext", root);
    // Filters exist only by name, through filterWithName.
    runtime.registerClass<CIFilter>("CIFilter", root);
}
