/*
 * Makes the stock filters known to the runtime, the empty filter first because the others derive
 * from it. All of them share one class-side type, so what tells them apart there is the name under
 * which each is registered.
 */
#include "editor/tools/filter/FilterToolClasses.h"

#include "editor/tools/filter/QVDefaultFilters.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

void qvRegisterFilterToolClasses()
{
    // call_once makes concurrent callers wait until the first run has finished. An early return
    // inside the block still counts as a finished run, so registration is not tried again.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        Class root = QVFilterBase::staticClass();
        if (!root)
            return;
        Class empty = runtime.registerClass<QVDefaultEmptyFilter, QVDefaultEmptyFilterClass>();
        if (!empty)
            return;
        // From here on the results are ignored: one class that fails to register does not stop the
        // rest.
        runtime.registerClass<QVDefaultLinearFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultVignetteFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultInstantFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultProcessFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultTransferFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultSepiaFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultChromeFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultFadeFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultCurveFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultTonalFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultNoirFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultMonoFilter, QVDefaultEmptyFilterClass>();
        runtime.registerClass<QVDefaultInvertFilter, QVDefaultEmptyFilterClass>();
    });
}
