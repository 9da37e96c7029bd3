#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/PrefaultedBytes.h"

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

TEST_F(PrefaultedBytes, OnlyTheSameSizeIsTakenAndAnotherSizeLetsTheKeptOnesGo)
{
    auto bytes = qv::prefaultedZeroBytes(kPicture);
    bytes[0] = 1;
    qv::recycleBytes(std::move(bytes));
    auto other = qv::prefaultedZeroBytes(kPicture + 4096);
    EXPECT_EQ(other.size(), kPicture + 4096);
    EXPECT_TRUE(allZero(other));
    // The kept one was freed for the other size rather than held on to.
    auto fresh = qv::prefaultedZeroBytes(kPicture);
    EXPECT_TRUE(allZero(fresh));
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

} // namespace
