#include "editor/tools/filter/FilterToolClasses.h"

#include "editor/tools/filter/QVDefaultFilters.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

namespace {

template<class Filter> void registerFilter(const char* name, Class superclass)
{
    ObjCRuntime::shared().registerClass<Filter, QVDefaultEmptyFilterClass>(name, superclass);
}

} // namespace

void qvRegisterFilterToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Class root = QVFilterBase::staticClass();
        if (!root)
            return;
        Class empty = ObjCRuntime::shared().registerClass<QVDefaultEmptyFilter, QVDefaultEmptyFilterClass>(
            "QVDefaultEmptyFilter", root);
        if (!empty)
            return;
        registerFilter<QVDefaultLinearFilter>("QVDefaultLinearFilter", empty);
        registerFilter<QVDefaultVignetteFilter>("QVDefaultVignetteFilter", empty);
        registerFilter<QVDefaultInstantFilter>("QVDefaultInstantFilter", empty);
        registerFilter<QVDefaultProcessFilter>("QVDefaultProcessFilter", empty);
        registerFilter<QVDefaultTransferFilter>("QVDefaultTransferFilter", empty);
        registerFilter<QVDefaultSepiaFilter>("QVDefaultSepiaFilter", empty);
        registerFilter<QVDefaultChromeFilter>("QVDefaultChromeFilter", empty);
        registerFilter<QVDefaultFadeFilter>("QVDefaultFadeFilter", empty);
        registerFilter<QVDefaultCurveFilter>("QVDefaultCurveFilter", empty);
        registerFilter<QVDefaultTonalFilter>("QVDefaultTonalFilter", empty);
        registerFilter<QVDefaultNoirFilter>("QVDefaultNoirFilter", empty);
        registerFilter<QVDefaultMonoFilter>("QVDefaultMonoFilter", empty);
        registerFilter<QVDefaultInvertFilter>("QVDefaultInvertFilter", empty);
    });
}
