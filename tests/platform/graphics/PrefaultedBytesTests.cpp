#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/PrefaultedBytes.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/internal/CairoContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kPicture = size_t(4032) * 3024 * 4;

bool allZero(const std::vector<uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

class PrefaultedBytes : public testing::Test {
protected:
    void SetUp() override { qv::releaseRecycledBytes(); }
    void TearDown() override { qv::releaseRecycledBytes(); }
};

TEST_F(PrefaultedBytes, AKeptBufferComesBackCleared)
{
    auto bytes = qv::prefaultedZeroBytes(kPicture);
    ASSERT_EQ(bytes.size(), kPicture);
    EXPECT_TRUE(allZero(bytes));
    std::fill(bytes.begin(), bytes.end(), uint8_t(0xA5));
    const uint8_t* storage = bytes.data();
    qv::recycleBytes(std::move(bytes));

    auto again = qv::prefaultedZeroBytes(kPicture);
    EXPECT_EQ(again.data(), storage);
    ASSERT_EQ(again.size(), kPicture);
    EXPECT_TRUE(allZero(again));
}

// A kept buffer serves its own size, a smaller one down to half, and a larger one it has room to grow into (the
// photo turned); for any other size it and the others kept are let go of. Whatever it held, it comes back cleared.
TEST_F(PrefaultedBytes, AKeptBufferServesTheSizesItHasRoomFor)
{
    constexpr size_t kTurned = size_t(4497) * 3679 * 4;
    struct Case {
        size_t asked;
        bool sameStorage;
    };
    for (const Case& c : { Case { kPicture, true }, Case { kPicture - 4096, true }, Case { kPicture + 4097, true },
             Case { kTurned, true }, Case { kPicture / 3, false }, Case { 3 * kPicture, false } }) {
        SCOPED_TRACE(testing::Message() << c.asked << " bytes");
        qv::releaseRecycledBytes();
        auto bytes = qv::prefaultedZeroBytes(kPicture);
        std::fill(bytes.begin(), bytes.end(), uint8_t(0xA5));
        const uint8_t* storage = bytes.data();
        auto other = qv::prefaultedZeroBytes(kPicture);
        qv::recycleBytes(std::move(bytes));
        qv::recycleBytes(std::move(other));
        auto taken = qv::prefaultedZeroBytes(c.asked);
        ASSERT_EQ(taken.size(), c.asked);
        EXPECT_TRUE(allZero(taken));
        EXPECT_EQ(taken.data() == storage, c.sameStorage);
        // The other kept one stays only for a size it serves as it stands.
        const bool grownOrFresh = c.asked > kPicture || !c.sameStorage;
        EXPECT_EQ(qv::recycledBytesKept(), grownOrFresh ? 0 : kPicture);
    }
}

TEST_F(PrefaultedBytes, ALargerKeptBufferServesASmallerPicture)
{
    const size_t turned = size_t(4497) * 3679 * 4;
    auto bytes = qv::prefaultedZeroBytes(turned);
    std::fill(bytes.begin(), bytes.end(), uint8_t(3));
    const uint8_t* storage = bytes.data();
    qv::recycleBytes(std::move(bytes));
    auto smaller = qv::prefaultedZeroBytes(kPicture);
    EXPECT_EQ(smaller.data(), storage);
    ASSERT_EQ(smaller.size(), kPicture);
    EXPECT_TRUE(allZero(smaller));

    // Kept again, it has room for the turned picture once more.
    qv::recycleBytes(std::move(smaller));
    auto again = qv::prefaultedZeroBytes(turned);
    EXPECT_EQ(again.data(), storage);
    EXPECT_TRUE(allZero(again));
}

TEST_F(PrefaultedBytes, APictureLetGoOfServesTheNextOne)
{
    const uint8_t* storage = nullptr;
    {
        auto bytes = qv::prefaultedZeroBytes(kPicture);
        storage = bytes.data();
        bytes.back() = 9;
        auto provider = CGDataProviderCreateWithData(std::move(bytes));
        auto shared = provider->sharedBytes();
        provider.reset();
        // Still in use through the shared bytes: not kept yet.
        EXPECT_EQ(shared->back(), 9);
    }
    auto next = qv::prefaultedZeroBytes(kPicture);
    EXPECT_EQ(next.data(), storage);
    EXPECT_TRUE(allZero(next));
}

// A picture let go of is kept only while it could serve the latest size asked for: after a turn, the photo it
// replaced would only add to the memory the save of the turned photo takes.
TEST_F(PrefaultedBytes, APictureTheLatestSizeCannotUseIsNotKept)
{
    constexpr size_t kTurned = size_t(4497) * 3679 * 4;
    constexpr size_t kSmall = size_t(9) << 20;
    struct Case {
        size_t letGo;
        size_t latest;
        bool kept;
    };
    for (const Case& c : { Case { kPicture, kTurned, false }, Case { kTurned, kPicture, true },
             Case { kPicture, kPicture, true }, Case { kPicture, kSmall, false } }) {
        SCOPED_TRACE(testing::Message() << c.letGo << " after " << c.latest);
        qv::releaseRecycledBytes();
        auto old = qv::prefaultedZeroBytes(c.letGo);
        auto latest = qv::prefaultedZeroBytes(c.latest);
        qv::recycleBytes(std::move(old));
        EXPECT_EQ(qv::recycledBytesKept(), c.kept ? c.letGo : 0);
        // The latest picture itself always serves its own size.
        qv::recycleBytes(std::move(latest));
        EXPECT_GE(qv::recycledBytesKept(), c.latest);
    }
}

// A full-size image context draws into a kept buffer; its surface, which a caller may hold after the context has
// ended, keeps those pixels until it goes.
TEST_F(PrefaultedBytes, AnImageContextsPixelsLiveAsLongAsItsSurface)
{
    const CGSize size = CGSizeMake(2048, 1536);
    cairo_surface_t* held = nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    if (auto context = UIGraphicsGetCurrentContext()) {
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        held = cairo_surface_reference(qv::CairoContext::surface(*context));
    }
    UIGraphicsEndImageContext();
    ASSERT_TRUE(held);
    cairo_surface_flush(held);
    const size_t bytes = size_t(cairo_image_surface_get_stride(held)) * size_t(cairo_image_surface_get_height(held));
    const uint8_t* pixels = cairo_image_surface_get_data(held);

    // A new picture of that size gets other pixels while the surface is held, and the kept ones once it is gone.
    auto other = qv::prefaultedZeroBytes(bytes);
    EXPECT_NE(other.data(), pixels);
    const auto* words = reinterpret_cast<const uint32_t*>(pixels);
    EXPECT_TRUE(std::all_of(words, words + bytes / 4, [](uint32_t w) { return w == 0xFF0000FFu; }));
    cairo_surface_destroy(held);
    auto again = qv::prefaultedZeroBytes(bytes);
    EXPECT_EQ(again.data(), pixels);
    EXPECT_TRUE(allZero(again));
}

} // namespace
