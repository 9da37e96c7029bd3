// The property-list readers, XML and binary, on any bytes. Whatever reads writes back in a form that reads again,
// and a binary round trip keeps every value (dates to the microsecond libplist holds them to).
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdlib>

namespace {

bool same(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Real:
        return *a.asReal() == *b.asReal() || (std::isnan(*a.asReal()) && std::isnan(*b.asReal()));
    case Value::Type::Date:
        return std::fabs(a.asDate()->secondsSinceReferenceDate - b.asDate()->secondsSinceReferenceDate) <= 1e-6;
    case Value::Type::Array: {
        if (a.count() != b.count())
            return false;
        for (size_t i = 0; i < a.count(); ++i)
            if (!same(a[i], b[i]))
                return false;
        return true;
    }
    case Value::Type::Dictionary: {
        if (a.count() != b.count())
            return false;
        for (const auto& [key, value] : *a.asDictionary())
            if (!b.contains(key) || !same(value, b[key]))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::LogCapture quiet(true); // per input, so captured lines never pile up
    const auto value = qv::propertyListFromData(std::vector<uint8_t>(data, data + size));
    if (!value)
        return 0;
    for (auto format : { qv::PropertyListFormat::Xml, qv::PropertyListFormat::Binary }) {
        const auto written = qv::dataFromPropertyList(*value, format);
        if (!written)
            continue; // refused: a value that format cannot carry unchanged
        const auto back = qv::propertyListFromData(*written);
        if (!back || (format == qv::PropertyListFormat::Binary && !same(*back, *value)))
            std::abort();
    }
    return 0;
}
