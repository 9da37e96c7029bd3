// The PNG and JPEG decoders on any bytes: an image or nothing, never a crash, a leak or an allocation beyond the
// image budget.
#include "platform/graphics/ImageCodecs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto info = qv::readImageInfo(bytes);
    const auto decoded = qv::decodeImage(bytes);
    if (decoded) {
        // A decoded image always had a readable header within the budget, and says so.
        if (!decoded->image || !info || info->width != decoded->image->width()
            || info->height != decoded->image->height() || !qv::imageSizeIsSane(info->width, info->height)
            || decoded->exifOrientation < 1 || decoded->exifOrientation > 8)
            std::abort();
    }
    return 0;
}
