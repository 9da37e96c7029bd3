/*
 * Writes the offending function's name to stderr before aborting, with a question mark for a null
 * name, and returns quietly on the main thread.
 */
#include "platform/uikit/MainThreadOnly.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>

namespace qv::uikit {

void checkMainThread(const char* function)
{
    if (qv::isMainThread())
        return;
    std::fprintf(stderr, "%s: views, layers and controls are main-thread objects; changed from another thread\n",
        function ? function : "?");
    std::abort();
}

} // namespace qv::uikit
