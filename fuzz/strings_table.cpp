// The .strings reader (old-style text in UTF-8 or UTF-16, or a property list) on any bytes.
#include "platform/foundation/NSLog.h"
#include "platform/foundation/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::LogCapture quiet(true); // per input, so captured lines never pile up
    (void)qv::parseStringsTable(std::vector<uint8_t>(data, data + size), "fuzz.strings");
    return 0;
}
