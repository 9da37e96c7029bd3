/*
 * Reads steady-clock seconds from an unspecified epoch; only differences between readings are
 * meaningful.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace qv {

double RealClock::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace qv
