// The developer profile reader (JSON into property-list values, then the page's checks and reads) on any bytes.
#include "platform/foundation/NSLog.h"
#include "settings/OVTDeveloperProfile.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::LogCapture quiet(true); // per input, so captured lines never pile up
    const std::span<const uint8_t> bytes(data, size);
    (void)OVTDeveloperProfile::refusalOf(bytes);
    const auto read = OVTDeveloperProfile::read(bytes);
    if (!read.profile)
        return 0;
    if (auto header = OVTDeveloperProfile::text(*read.profile, "avatarHeader"))
        (void)OVTDeveloperProfile::isPlainFileName(*header);
    for (long section = 0; section < 2; ++section) {
        for (size_t row = 0; row < OVTDeveloperProfile::rowCount(*read.profile, section); ++row) {
            const Value& entry = OVTDeveloperProfile::entry(*read.profile, section, row);
            for (const char* key :
                { "name", "description", "icon", "package_id", "more_id", "contact_image_path", "contact_page" }) {
                if (auto text = OVTDeveloperProfile::text(entry, key))
                    (void)OVTDeveloperProfile::isPlainFileName(*text);
            }
        }
    }
    return 0;
}
