#include "GraphicsTestSupport.h"

#include "platform/graphics/ImageCodecs.h"

#include <gtest/gtest.h>

#include <random>

// Deterministic mutations of small valid files: byte flips, overwrites with boundary values, truncations and
// repeated chunks. The decoders must answer something or nothing, never crash or trip a sanitizer.
TEST(ImageDecoderFuzz, MutatedSeedsFailSoftly)
{
    auto cg = makeCoordinateImage(12, 9);
    std::vector<std::vector<uint8_t>> seeds = {
        *qv::encodePNG(*cg),
        *qv::encodeJPEG(*cg, 75),
        *qv::encodeJPEG(*cg, 95, 6),
        *qv::encodePNG(*CGImage::createWithPixels(5, 3, qv::PixelFormat::Gray, 5, std::vector<uint8_t>(15, 9))),
    };
    std::mt19937 random(20240501);
    size_t decoded = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        auto data = seeds[size_t(iteration) % seeds.size()];
        int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !data.empty(); ++e) {
            size_t at = random() % data.size();
            switch (random() % 5) {
            case 0:
                data[at] ^= uint8_t(1u << (random() % 8));
                break;
            case 1:
                data[at] = uint8_t(random() % 2 ? 0xFF : 0x00);
                break;
            case 2:
                data.resize(at);
                break;
            case 3:
                data[at] = uint8_t(random());
                break;
            case 4: {
                size_t len = std::min<size_t>(1 + random() % 16, data.size() - at);
                data.insert(data.begin() + long(at), data.begin() + long(at), data.begin() + long(at + len));
                break;
            }
            }
        }
        auto result = qv::decodeImage(data);
        if (result) {
            ++decoded;
            ASSERT_TRUE(result->image);
            EXPECT_GE(result->exifOrientation, 1);
            EXPECT_LE(result->exifOrientation, 8);
        }
    }
    // Some mutations (in metadata, say) still decode; the loop must have exercised both roads.
    EXPECT_GT(decoded, 0u);
}
