// The device script parser on any text: commands up to the first bad line, which is named.
#include "platform/device/DeviceScript.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = qv::DeviceScript::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed.error && parsed.error->line < 1)
        std::abort();
    return 0;
}
