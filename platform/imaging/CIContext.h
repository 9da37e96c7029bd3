#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/imaging/CIImage.h"
#include "platform/runtime/NSObject.h"

#include <map>
#include <memory>
#include <string>

// Renders images. Contexts hold no state between renders, so one may serve several threads at once.
class CIContext : public NSObject {
    QV_OBJECT(CIContext, NSObject)
public:
    // Options are accepted and not needed: the working space is always linear sRGB in float.
    static std::shared_ptr<CIContext> contextWithOptions(const std::map<std::string, std::string>& options = {});

    // The image over `rect` (rounded out to whole pixels) as an 8-bit premultiplied ARGB32 bitmap, top row first.
    // Nullptr for a null image, an empty or non-finite rectangle, or one larger than an image may be.
    CGImageRef createCGImage(const std::shared_ptr<CIImage>& image, CGRect fromRect) const;
};
