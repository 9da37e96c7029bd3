#include "GraphicsTestSupport.h"

#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A small JPEG whose frame header claims `width` x `height`; its data runs out long before that.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height)
{
    auto jpeg = *qv::encodeJPEG(*makeCoordinateImage(16, 16), 80);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

TEST(ImageBudget, SizesAreMeasuredAgainstPixelsAndSides)
{
    struct Case {
        size_t width, height;
        bool fits;
    };
    const Case cases[] = { { 10000, 10000, true }, { 10000, 10001, false }, { 8064, 6048, true }, { 32767, 3051, true },
        { 32768, 1, false }, { 1, 32768, false }, { 0, 5, false } };
    for (const auto& k : cases)
        EXPECT_EQ(qv::imageSizeIsSane(k.width, k.height), k.fits) << k.width << " x " << k.height;
    EXPECT_STREQ(qv::describeImageBudget(), "100 megapixels and 32767 pixels a side");
}

TEST(ImageBudget, DecodersReadTheSizeFromTheHeaderAndRefuseWhatIsOverBudget)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        qv::ImageFileType type;
        size_t width, height;
    };
    const Case cases[] = {
        { "palette bomb", imageFile("bomb-16384-palette.png"), qv::ImageFileType::PNG, 16384, 16384 },
        { "panorama strip", imageFile("strip-65535x1.png"), qv::ImageFileType::PNG, 65535, 1 },
        { "16000 square JPEG", jpegClaiming(16000, 16000), qv::ImageFileType::JPEG, 16000, 16000 },
        { "40000 wide JPEG", jpegClaiming(40000, 2), qv::ImageFileType::JPEG, 40000, 2 },
    };
    for (const auto& k : cases) {
        auto info = qv::readImageInfo(k.bytes);
        ASSERT_TRUE(info) << k.name;
        EXPECT_EQ(info->type, k.type) << k.name;
        EXPECT_EQ(info->width, k.width) << k.name;
        EXPECT_EQ(info->height, k.height) << k.name;
        EXPECT_FALSE(qv::decodeImage(k.bytes)) << k.name;
        EXPECT_FALSE(UIImage::imageWithData(k.bytes)) << k.name;
    }
    EXPECT_FALSE(qv::readImageInfo(std::vector<uint8_t> { 0x89, 'P', 'N', 'G' }));
    auto large = qv::readImageInfo(imageFile("large-8000-palette.png"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->width, 8000u);
}

TEST(ImageBudget, NoSurfaceIsMadeBeyondTheBudget)
{
    struct Case {
        size_t width, height;
    };
    const Case cases[] = { { 32768, 1 }, { 1, 40000 }, { 10001, 10000 } };
    for (const auto& k : cases) {
        EXPECT_FALSE(makeBGRAContext(k.width, k.height)) << k.width << " x " << k.height;
        EXPECT_FALSE(CGImage::createWithPixels(k.width, k.height, qv::PixelFormat::Alpha, k.width, {}));
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(CGFloat(k.width), CGFloat(k.height)), false, 1);
        EXPECT_FALSE(UIGraphicsGetCurrentContext()) << k.width << " x " << k.height;
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
    }
}

// AddressSanitizer and ThreadSanitizer keep shadow memory beside every allocation.
bool underShadowMemorySanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Runs `body` in a child process whose address space may grow by `headroom` bytes only; true when the body
// answered true there, neither throwing nor crashing.
bool runWithLittleMemory(size_t headroom, const std::function<bool()>& body)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const pid_t child = ::fork();
    if (child == 0) {
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit cap { limit, limit };
        ::setrlimit(RLIMIT_AS, &cap);
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            // An exception out of the code under test is the fault itself (and must not reach the test runner,
            // which would go on running the other tests in this child).
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ImageBudget, RunningOutOfMemoryIsAnErrorNotACrash)
{
    if (underShadowMemorySanitizer())
        GTEST_SKIP() << "a sanitizer's shadow memory cannot live under an address-space limit";
    const auto large = imageFile("large-8000-palette.png");
    // Within the budget, but its drawing needs a converted copy of 96 MB.
    auto photo = CGImage::createWithPixels(
        6000, 4000, qv::PixelFormat::RGBX, 6000 * 4, std::vector<uint8_t>(size_t(6000) * 4000 * 4, 0x80));
    ASSERT_TRUE(photo);
    EXPECT_TRUE(runWithLittleMemory(size_t(48) << 20, [&] {
        if (qv::decodeImage(large) || makeBGRAContext(8000, 8000) || qv::encodePNG(*photo))
            return false;
        auto small = makeBGRAContext(8, 8);
        if (!small)
            return false;
        CGContextDrawImage(small, CGRectMake(0, 0, 8, 8), photo);
        // What was drawn is not the picture: no image rather than a blank one.
        return !CGBitmapContextCreateImage(small);
    }));
}

// A decoded photo asks for room to be turned in later, but only where there is address space for it.
TEST(ImageBudget, APhotoDecodesWhereThereIsNoRoomBesideIt)
{
    if (underShadowMemorySanitizer())
        GTEST_SKIP() << "a sanitizer's shadow memory cannot live under an address-space limit";
    constexpr size_t kWidth = 1600, kHeight = 1400;
    auto photo = CGImage::createWithPixels(
        kWidth, kHeight, qv::PixelFormat::RGBX, kWidth * 4, std::vector<uint8_t>(kWidth * kHeight * 4, 0x80));
    ASSERT_TRUE(photo);
    const auto jpeg = qv::encodeJPEGInOnePiece(*photo, 90);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(runWithLittleMemory(size_t(14) << 20, [&] {
        const auto decoded = qv::decodeImage(*jpeg);
        return decoded && decoded->image->width() == kWidth && decoded->image->height() == kHeight;
    }));
}

} // namespace
