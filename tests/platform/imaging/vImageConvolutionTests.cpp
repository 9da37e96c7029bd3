/*
 * Checks byte convolution at three levels by comparing it with slower, simpler computations. The
 * general four-channel convolution is held against a reference that sums each output sample
 * directly from its definition, then against tables of arguments it must refuse. The in-place
 * separable routine is in turn held against two runs of that general convolution, with the picture
 * complete from the start and with its rows arriving in bands. Last, the vector versions of the
 * innermost sum are compared with the plain one. Random input comes from fixed seeds, so a failing
 * case repeats with the same bytes.
 */
#include "platform/imaging/ConvolutionSums.h"
#include "platform/imaging/SeparableConvolution.h"
#include "platform/imaging/vImageConvolution.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Owns four-byte pixels whose rows may carry padding at the end. Copying an Image copies its
// bytes, so a view taken from the copy never reaches the original.
struct Image {
    size_t width { 0 };
    size_t height { 0 };
    size_t rowBytes { 0 };
    std::vector<uint8_t> bytes;

    // The size of bytes is computed from rowBytes, so rowBytes has to stay declared before it:
    // members initialise in declaration order, not in the order of this list. At least one byte is
    // allocated, which leaves an empty image with a real pointer.
    Image(size_t w, size_t h, size_t padding = 0, uint8_t fill = 0)
        : width(w)
        , height(h)
        , rowBytes(w * 4 + padding)
        , bytes(std::max<size_t>(1, rowBytes * h), fill)
    {
    }
    // vImage_Buffer lists height before width. The view owns nothing and stays valid while this
    // Image lives and its vector is not resized.
    vImage_Buffer buffer() { return { bytes.data(), height, width, rowBytes }; }
    uint8_t* pixel(size_t x, size_t y) { return bytes.data() + y * rowBytes + x * 4; }
    const uint8_t* pixel(size_t x, size_t y) const { return bytes.data() + y * rowBytes + x * 4; }
};

// Row padding gets random bytes too, so a convolution that reads past the last pixel of a row
// picks up noise rather than zeros and its output differs from the reference.
Image randomImage(size_t w, size_t h, size_t padding, uint32_t seed)
{
    Image image(w, h, padding);
    std::mt19937 random(seed);
    for (auto& byte : image.bytes)
        byte = uint8_t(random());
    return image;
}

// The plain definition: every output sample summed in 64 bits straight from the clamped or filled source.
Image reference(const Image& src, size_t offX, size_t offY, size_t outW, size_t outH,
    const std::vector<int16_t>& kernel, size_t kh, size_t kw, int32_t divisor, const uint8_t* background,
    bool leaveAlpha)
{
    Image out(outW, outH);
    for (size_t y = 0; y < outH; ++y) {
        for (size_t x = 0; x < outW; ++x) {
            for (size_t c = 0; c < 4; ++c) {
                int64_t sum = 0;
                for (size_t ky = 0; ky < kh; ++ky) {
                    for (size_t kx = 0; kx < kw; ++kx) {
                        // The window is centred on the pixel and the kernel is applied unflipped.
                        // With kw 3 and x + offX = 0 the columns are -1, 0 and 1; the first lies
                        // outside and becomes either column 0 or the background. Signed arithmetic
                        // is needed here, as size_t would wrap at -1.
                        const int64_t sx = int64_t(x + offX + kx) - int64_t(kw / 2);
                        const int64_t sy = int64_t(y + offY + ky) - int64_t(kh / 2);
                        // Outside means outside the whole source, not outside the region asked
                        // for: a region's edge pixels still use their real neighbours.
                        const bool outside = sx < 0 || sy < 0 || sx >= int64_t(src.width) || sy >= int64_t(src.height);
                        // A null background selects edge extension. The coordinates are clamped
                        // separately, so a sample beyond a corner repeats the corner pixel.
                        const uint8_t sample = background && outside
                            ? background[c]
                            : src.pixel(size_t(std::clamp<int64_t>(sx, 0, int64_t(src.width) - 1)),
                                size_t(std::clamp<int64_t>(sy, 0, int64_t(src.height) - 1)))[c];
                        sum += int64_t(kernel[ky * kw + kx]) * sample;
                    }
                }
                // Adding half the divisor rounds to nearest with halves going up. For divisor 37
                // the half is 18: a sum of 18 gives 36 / 37 = 0, and 19 gives 37 / 37 = 1.
                // Negative values become 0 before the cast to a byte, where -10 would otherwise
                // turn into 246.
                const int64_t v = sum + divisor / 2;
                const int64_t q = v < 0 ? 0 : v / divisor;
                out.pixel(x, y)[c] = uint8_t(std::min<int64_t>(255, q));
            }
            // Alpha is the first byte of an ARGB pixel. It is put back from the source pixel under
            // the kernel's centre, which is why the offsets are added here as well.
            if (leaveAlpha)
                out.pixel(x, y)[0] = src.pixel(x + offX, y + offY)[0];
        }
    }
    return out;
}

// Sigma is a third of the radius, so for odd sizes from 3 up the end weights are exp(-4.5) * 255 =
// 2.8, cut to 2, and the centre is 255. Size 3 gives { 2, 255, 2 }. Size 1 needs its own branch,
// since a sigma of 0 would make the exponent 0 / 0.
std::vector<int16_t> gaussian(size_t n)
{
    std::vector<int16_t> weights(n);
    const double r = double(n / 2);
    const double sigma = r / 3;
    for (size_t i = 0; i < n; ++i)
        weights[i] = n == 1 ? 255 : int16_t(std::exp(-(double(i) - r) * (double(i) - r) / (2 * sigma * sigma)) * 255);
    return weights;
}

// Gives weights from -range to range inclusive: range 40 takes the remainder by 81, 0 to 80, and
// shifts it down by 40. A range of 32767 is the largest whose results fit int16_t.
std::vector<int16_t> signedRandom(size_t n, uint32_t seed, int range)
{
    std::vector<int16_t> weights(n);
    std::mt19937 random(seed);
    for (auto& w : weights)
        w = int16_t(int(random() % uint32_t(2 * range + 1)) - range);
    return weights;
}

// Compares pixels but not row padding, each image stepping by its own rowBytes, so a padded output
// can be held against a tightly packed reference. The size comes from a; b must be at least as
// large.
bool sameRows(const Image& a, const Image& b)
{
    for (size_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.pixel(0, y), b.pixel(0, y), a.width * 4) != 0)
            return false;
    return true;
}

// Gaussian stands for a one-dimensional kernel divided by its own sum. The signed kinds may be
// two-dimensional and use a fixed divisor, so their results can fall below 0 or above 255 and
// exercise the clamping.
enum class Weights { Gaussian, SignedSmall, SignedHuge };

// The source size, then the region to compute: its offset in the source and its size, which is
// also the output's. Kernel height comes before width, as in the convolution's own arguments.
struct Case {
    const char* name;
    size_t srcW, srcH, padding;
    size_t offX, offY, outW, outH;
    size_t kh, kw;
    Weights weights;
    vImage_Flags flags;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures;
// without it the parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ConvolutionMatchesReference : public ::testing::TestWithParam<Case> { };

TEST_P(ConvolutionMatchesReference, BitExact)
{
    const Case& c = GetParam();
    const Image src = randomImage(c.srcW, c.srcH, c.padding, uint32_t(c.srcW * 131 + c.kh * 7 + c.kw));
    std::vector<int16_t> kernel;
    int32_t divisor = 1;
    if (c.weights == Weights::Gaussian) {
        // gaussian() returns weights along one axis. If both sides were above 1, the larger side
        // would give fewer weights than kh * kw and the sums would read past the kernel's end.
        ASSERT_TRUE(c.kh == 1 || c.kw == 1);
        kernel = gaussian(std::max(c.kh, c.kw));
        // Dividing by the sum of the weights keeps a flat colour flat: for value v and sum s, (v *
        // s + s / 2) / s is v again.
        divisor = 0;
        for (auto w : kernel)
            divisor += w;
    } else if (c.weights == Weights::SignedSmall) {
        kernel = signedRandom(c.kh * c.kw, 7, 40);
        divisor = 37;
    } else {
        // Sums beyond 32 bits.
        kernel = signedRandom(c.kh * c.kw, 11, 32767);
        // With 301 taps the bound is 301 * 32767 * 255 = 2,515,031,085, above the 2,147,483,647 an
        // int32_t holds. The middle weight is pinned to the maximum so that one extreme weight is
        // present whatever the generator gave.
        kernel[kernel.size() / 2] = 32767;
        // One tap then contributes at most 32767 * 255 / 1048576, just under 8 levels, so results
        // can land between 0 and 255 instead of piling up at the two ends.
        divisor = 1 << 20;
    }
    // Four different values, so a fill that mixes up the channels shows.
    const uint8_t background[4] = { 9, 80, 160, 250 };
    const bool fill = c.flags & kvImageBackgroundColorFill;
    const Image expected = reference(src, c.offX, c.offY, c.outW, c.outH, kernel, c.kh, c.kw, divisor,
        fill ? background : nullptr, c.flags & kvImageLeaveAlphaUnchanged);

    // Twelve bytes of padding per row and a fill of 0xAB make writes beyond the row's last pixel
    // visible.
    Image out(c.outW, c.outH, 12, 0xAB);
    // The call gets a copy so that src can afterwards prove the source was not written to, padding
    // included.
    Image srcCopy = src;
    vImage_Buffer in = srcCopy.buffer();
    vImage_Buffer dst = out.buffer();
    ASSERT_EQ(vImageConvolve_ARGB8888(&in, &dst, nullptr, c.offX, c.offY, kernel.data(), uint32_t(c.kh), uint32_t(c.kw),
                  divisor, background, c.flags),
        kvImageNoError);
    EXPECT_TRUE(sameRows(out, expected));
    EXPECT_EQ(srcCopy.bytes, src.bytes);
    // Row padding of the destination stays untouched.
    for (size_t y = 0; y < out.height; ++y)
        EXPECT_EQ(out.pixel(0, y)[out.width * 4], 0xAB);
}

// Each case passes one edge style. Neither style, or both together, is an error that the refusal
// table below expects.
constexpr vImage_Flags kExtend = kvImageEdgeExtend;
constexpr vImage_Flags kFill = kvImageBackgroundColorFill;

// The numbers after the name read: source width, height and padding, region offset x and y, region
// width and height, kernel height and width. regionAtFarCorner ends exactly on the source's
// corner, 20 + 30 = 50 and 25 + 15 = 40, the furthest a region may go.
INSTANTIATE_TEST_SUITE_P(Convolve, ConvolutionMatchesReference,
    ::testing::Values(Case { "identity1x1", 37, 23, 0, 0, 0, 37, 23, 1, 1, Weights::Gaussian, kExtend },
        Case { "vertical9", 61, 45, 8, 0, 0, 61, 45, 9, 1, Weights::Gaussian, kExtend },
        Case { "horizontal9", 61, 45, 8, 0, 0, 61, 45, 1, 9, Weights::Gaussian, kExtend },
        Case { "verticalTallerThanImage", 7, 3, 4, 0, 0, 7, 3, 31, 1, Weights::Gaussian, kExtend },
        Case { "horizontalWiderThanImage", 5, 6, 0, 0, 0, 5, 6, 1, 41, Weights::Gaussian, kExtend },
        Case { "severalStripsAndBlocks", 531, 37, 20, 0, 0, 531, 37, 1, 25, Weights::Gaussian, kExtend },
        Case { "severalStripsVertical", 531, 37, 4, 0, 0, 531, 37, 25, 1, Weights::Gaussian, kExtend },
        Case { "oddWidthOnePixel", 1, 9, 3, 0, 0, 1, 9, 5, 1, Weights::Gaussian, kExtend },
        Case { "twoDimensionalSigned", 40, 33, 4, 0, 0, 40, 33, 5, 3, Weights::SignedSmall, kExtend },
        Case { "regionOfInterest", 50, 40, 0, 7, 5, 30, 20, 5, 7, Weights::SignedSmall, kExtend },
        Case { "regionAtFarCorner", 50, 40, 0, 20, 25, 30, 15, 3, 9, Weights::SignedSmall, kExtend },
        Case { "backgroundFill", 45, 30, 4, 3, 2, 40, 28, 7, 5, Weights::SignedSmall, kFill },
        Case { "backgroundFillWide", 300, 20, 0, 0, 0, 300, 20, 1, 61, Weights::Gaussian, kFill },
        Case {
            "leaveAlpha", 33, 17, 0, 0, 0, 33, 17, 3, 3, Weights::SignedSmall, kExtend | kvImageLeaveAlphaUnchanged },
        Case { "singleThread", 290, 19, 0, 0, 0, 290, 19, 7, 1, Weights::Gaussian, kExtend | kvImageDoNotTile },
        Case { "wideSumsVertical", 20, 30, 0, 0, 0, 20, 30, 301, 1, Weights::SignedHuge, kExtend },
        Case { "wideSumsHorizontal", 30, 6, 0, 0, 0, 30, 6, 1, 301, Weights::SignedHuge, kExtend }),
    CaseName());

// A single weight of 1 with divisor 2 exposes the rounding alone: 3 becomes (3 + 1) / 2 = 2 and
// 255 becomes 128, where plain truncation would give 1 and 127.
TEST(Convolution, DivisionRoundsHalfUp)
{
    const uint8_t values[] = { 0, 1, 2, 3, 254, 255 };
    const uint8_t halved[] = { 0, 1, 1, 2, 127, 128 };
    Image src(6, 1);
    for (size_t x = 0; x < 6; ++x)
        std::fill_n(src.pixel(x, 0), 4, values[x]);
    Image out(6, 1);
    vImage_Buffer in = src.buffer(), dst = out.buffer();
    const int16_t kernel[] = { 1 };
    ASSERT_EQ(
        vImageConvolve_ARGB8888(&in, &dst, nullptr, 0, 0, kernel, 1, 1, 2, nullptr, kvImageEdgeExtend), kvImageNoError);
    for (size_t x = 0; x < 6; ++x)
        EXPECT_EQ(out.pixel(x, 0)[2], halved[x]) << x;
}

TEST(Convolution, SaturatesBothWays)
{
    // A sharpening kernel across a hard edge overshoots on both sides.
    Image src(4, 1);
    for (size_t x = 2; x < 4; ++x)
        std::fill_n(src.pixel(x, 0), 4, 200);
    Image out(4, 1);
    vImage_Buffer in = src.buffer(), dst = out.buffer();
    // The row is 0, 0, 200, 200. Pixel 1 sums to -200 and clamps to 0; pixel 2 to 600 - 200 = 400
    // and clamps to 255; pixel 3 repeats the edge, 600 - 200 - 200 = 200, and is in range.
    const int16_t kernel[] = { -1, 3, -1 };
    ASSERT_EQ(
        vImageConvolve_ARGB8888(&in, &dst, nullptr, 0, 0, kernel, 1, 3, 1, nullptr, kvImageEdgeExtend), kvImageNoError);
    const uint8_t expected[] = { 0, 0, 255, 200 };
    for (size_t x = 0; x < 4; ++x)
        EXPECT_EQ(out.pixel(x, 0)[1], expected[x]) << x;
}

// Describes one call on a 10 by 8 source. The null flags swap a pointer for null, rowBytesShort is
// taken off the source's 40 bytes per row, and overlap points the destination into the source.
struct ErrorCase {
    const char* name;
    bool nullSrc, nullDest, nullKernel, nullSrcData;
    size_t destW, destH, offX, offY, rowBytesShort;
    uint32_t kh, kw;
    int32_t divisor;
    vImage_Flags flags;
    bool nullBackground;
    bool overlap;
    vImage_Error expected;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class ConvolutionRefuses : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(ConvolutionRefuses, WithErrorAndUntouchedDestination)
{
    const ErrorCase& c = GetParam();
    Image src = randomImage(10, 8, 0, 3);
    Image out(c.destW, c.destH, 0, 0x5A);
    vImage_Buffer in = src.buffer();
    vImage_Buffer dst = out.buffer();
    in.rowBytes -= c.rowBytesShort;
    if (c.nullSrcData)
        in.data = nullptr;
    // A 2 by 2 window inside the source's own memory, sharing its row stride, so the destination's
    // bytes are also bytes being read.
    if (c.overlap)
        dst = vImage_Buffer { src.pixel(1, 1), 2, 2, src.rowBytes };
    // Enough ones for a 9 by 9 kernel, so the sizes in the table stay within it; the usual 3 by 3
    // with divisor 9 is a plain average.
    const std::vector<int16_t> kernel(81, 1);
    const uint8_t background[4] = {};
    const vImage_Error error = vImageConvolve_ARGB8888(c.nullSrc ? nullptr : &in, c.nullDest ? nullptr : &dst, nullptr,
        c.offX, c.offY, c.nullKernel ? nullptr : kernel.data(), c.kh, c.kw, c.divisor,
        c.nullBackground ? nullptr : background, c.flags);
    EXPECT_EQ(error, c.expected);
    EXPECT_TRUE(std::all_of(out.bytes.begin(), out.bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

// Rows differ from a valid call in what their name says, which ties each error to its cause. Where
// two checks could apply, the expected code fixes which one wins: offset 10 in a source 10 wide
// also puts the region past the edge, yet the offset error must be reported. In
// regionPastRightEdge the offset is valid and 3 + 8 = 11 is too far.
INSTANTIATE_TEST_SUITE_P(Convolve, ConvolutionRefuses,
    ::testing::Values(ErrorCase { "nullSource", true, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kExtend, false,
                          false, kvImageNullPointerArgument },
        ErrorCase { "nullDestination", false, true, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageNullPointerArgument },
        ErrorCase { "nullKernel", false, false, true, false, 10, 8, 0, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageNullPointerArgument },
        ErrorCase { "nullSourceData", false, false, false, true, 10, 8, 0, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageNullPointerArgument },
        ErrorCase { "evenHeight", false, false, false, false, 10, 8, 0, 0, 0, 4, 1, 9, kExtend, false, false,
            kvImageInvalidKernelSize },
        ErrorCase { "evenWidth", false, false, false, false, 10, 8, 0, 0, 0, 1, 2, 9, kExtend, false, false,
            kvImageInvalidKernelSize },
        ErrorCase { "zeroSize", false, false, false, false, 10, 8, 0, 0, 0, 0, 3, 9, kExtend, false, false,
            kvImageInvalidKernelSize },
        ErrorCase { "zeroDivisor", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 0, kExtend, false, false,
            kvImageInvalidParameter },
        ErrorCase { "negativeDivisor", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, -9, kExtend, false, false,
            kvImageInvalidParameter },
        ErrorCase { "destWiderThanSource", false, false, false, false, 11, 8, 0, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageRoiLargerThanInputBuffer },
        ErrorCase { "regionPastRightEdge", false, false, false, false, 8, 8, 3, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageRoiLargerThanInputBuffer },
        ErrorCase { "regionPastBottom", false, false, false, false, 10, 2, 0, 7, 0, 3, 3, 9, kExtend, false, false,
            kvImageRoiLargerThanInputBuffer },
        ErrorCase { "offsetXOutside", false, false, false, false, 1, 1, 10, 0, 0, 3, 3, 9, kExtend, false, false,
            kvImageInvalidOffset_X },
        ErrorCase { "offsetYOutside", false, false, false, false, 1, 1, 0, 8, 0, 3, 3, 9, kExtend, false, false,
            kvImageInvalidOffset_Y },
        ErrorCase { "rowBytesTooSmall", false, false, false, false, 10, 8, 0, 0, 1, 3, 3, 9, kExtend, false, false,
            kvImageInvalidParameter },
        ErrorCase { "noEdgeStyle", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kvImageNoFlags, false, false,
            kvImageInvalidEdgeStyle },
        ErrorCase { "twoEdgeStyles", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kExtend | kFill, false, false,
            kvImageInvalidEdgeStyle },
        ErrorCase { "truncateUnsupported", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kvImageTruncateKernel,
            false, false, kvImageInvalidEdgeStyle },
        ErrorCase { "fillWithoutColour", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kFill, true, false,
            kvImageNullPointerArgument },
        ErrorCase { "unknownFlag", false, false, false, false, 10, 8, 0, 0, 0, 3, 3, 9, kExtend | 0x400, false, false,
            kvImageUnknownFlagsBit },
        ErrorCase { "inPlace", false, false, false, false, 1, 1, 0, 0, 0, 3, 3, 9, kExtend, false, true,
            kvImageBufferSizeMismatch }),
    CaseName());

TEST(Convolution, EmptyDestinationAndTempSizeQueryDoNoWork)
{
    Image src = randomImage(4, 4, 0, 1);
    vImage_Buffer in = src.buffer();
    // A destination without pixels may have null data: there is nothing to write, so the call
    // succeeds.
    vImage_Buffer empty { nullptr, 0, 0, 0 };
    const int16_t kernel[] = { 1 };
    EXPECT_EQ(vImageConvolve_ARGB8888(&in, &empty, nullptr, 0, 0, kernel, 1, 1, 1, nullptr, kExtend), kvImageNoError);
    // Source and destination are the same buffer, which a real convolution refuses as the inPlace
    // case shows. The size query must answer without getting that far, and the answer is 0 bytes.
    EXPECT_EQ(
        vImageConvolve_ARGB8888(&in, &in, nullptr, 0, 0, kernel, 1, 1, 1, nullptr, kExtend | kvImageGetTempBufferSize),
        0);
}

// MARK: both passes of a separable kernel in place

int32_t sum(const std::vector<int16_t>& kernel)
{
    int32_t total = 0;
    for (int16_t weight : kernel)
        total += weight;
    return total;
}

// The two general passes the in-place routine must equal: down the columns into a second buffer, along the rows
// back. The padding at the ends of the rows is left as it was.
Image twoPasses(Image picture, const std::vector<int16_t>& kernel, int32_t divisor)
{
    // Each pass rounds and clamps to bytes, so this middle buffer is part of the result: an
    // in-place routine that kept more precision between passes, or ran the rows first, could
    // differ by a level. It has no padding, unlike the picture may have.
    std::vector<uint8_t> middle(std::max<size_t>(1, picture.width * 4 * picture.height));
    const vImage_Buffer between { middle.data(), picture.height, picture.width, picture.width * 4 };
    // picture was taken by value, so the second pass writes into this function's copy and the
    // caller's image keeps its pixels for the routine under test.
    const vImage_Buffer in = picture.buffer();
    const auto n = uint32_t(kernel.size());
    EXPECT_EQ(
        vImageConvolve_ARGB8888(&in, &between, nullptr, 0, 0, kernel.data(), n, 1, divisor, nullptr, kvImageEdgeExtend),
        kvImageNoError);
    EXPECT_EQ(
        vImageConvolve_ARGB8888(&between, &in, nullptr, 0, 0, kernel.data(), 1, n, divisor, nullptr, kvImageEdgeExtend),
        kvImageNoError);
    return picture;
}

// The one kernel serves both directions, and the divisor is applied once in each pass.
struct SeparableCase {
    const char* name;
    size_t width;
    size_t height;
    size_t padding;
    std::vector<int16_t> kernel;
    int32_t divisor;
};

class SeparableConvolutionMatchesTwoPasses : public testing::TestWithParam<SeparableCase> { };

TEST_P(SeparableConvolutionMatchesTwoPasses, BitExact)
{
    const SeparableCase& c = GetParam();
    Image picture = randomImage(c.width, c.height, c.padding, uint32_t(c.width * 131 + c.height));
    // Must be computed before the in-place call, which overwrites picture. The copy in original
    // serves as the source of the arriving rows further down.
    const Image expected = twoPasses(picture, c.kernel, c.divisor);
    const Image original = picture;
    ASSERT_EQ(qv::separableConvolve_ARGB8888(picture.buffer(), c.kernel, c.divisor), kvImageNoError);
    // Compares whole buffers, so row padding has to survive the in-place call too.
    EXPECT_TRUE(picture.bytes == expected.bytes);

    // The same with the rows arriving in bands, into a buffer that held something else: bands in any order and of
    // sizes on both sides of the kernel's radius.
    for (size_t bandRows : { 1, 3, 8, 16, 64 }) {
        Image arriving = original;
        // Rows hold 0xA5 until their band is filled, so a pass that reads a row too early works on
        // the wrong values and the comparison fails.
        std::fill(arriving.bytes.begin(), arriving.bytes.end(), uint8_t(0xA5));
        // Band numbers count from 0 and the last band may be short: with 77 rows in bands of 8,
        // band 9 starts at row 72 and copies 5. A band starting past the height would make the
        // unsigned subtraction wrap. Different bands write different rows, and padding is copied
        // along because the final comparison includes it.
        const auto fill = [&](size_t band) {
            const size_t top = band * bandRows;
            const size_t rows = std::min(bandRows, c.height - top);
            const size_t offset = top * original.rowBytes;
            std::memcpy(arriving.bytes.data() + offset, original.bytes.data() + offset, rows * original.rowBytes);
            return true;
        };
        ASSERT_EQ(qv::separableConvolveArriving_ARGB8888(arriving.buffer(), c.kernel, c.divisor, bandRows, fill),
            kvImageNoError);
        EXPECT_TRUE(arriving.bytes == expected.bytes) << "bands of " << bandRows << " rows";
    }
}

// Strips of the column pass are 64 pixels: widths on both sides of their edges; kernels wider and taller than the
// picture, where edge pixels repeat; kernels whose halves differ, whose divisor is too large for the vector
// division, or that sum beyond what 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Shapes, SeparableConvolutionMatchesTwoPasses,
    testing::Values(SeparableCase { "one_pixel", 1, 1, 0, gaussian(9), sum(gaussian(9)) },
        SeparableCase { "one_row", 77, 1, 0, gaussian(15), sum(gaussian(15)) },
        SeparableCase { "one_column", 1, 53, 0, gaussian(15), sum(gaussian(15)) },
        SeparableCase { "identity", 31, 17, 0, { 255 }, 255 },
        SeparableCase { "odd_sizes", 203, 77, 0, gaussian(21), sum(gaussian(21)) },
        SeparableCase { "strip_edges", 129, 40, 0, gaussian(7), sum(gaussian(7)) },
        SeparableCase { "one_past_a_strip", 65, 66, 12, gaussian(11), sum(gaussian(11)) },
        SeparableCase { "padded_rows", 70, 23, 20, gaussian(5), sum(gaussian(5)) },
        SeparableCase { "kernel_wider_than_picture", 5, 3, 0, gaussian(61), sum(gaussian(61)) },
        SeparableCase { "kernel_taller_than_a_tall_strip", 9, 90, 4, gaussian(181), sum(gaussian(181)) },
        SeparableCase { "many_strips_and_bands", 700, 310, 8, gaussian(61), sum(gaussian(61)) },
        SeparableCase { "lopsided", 40, 30, 0, { 1, 2, 3, 4, 9, -2, 7 }, 20 },
        SeparableCase { "sharpen_saturates", 50, 20, 0, { -1, -1, 9, -1, -1 }, 3 },
        SeparableCase { "zero_taps", 33, 33, 0, { 0, 5, 0, 5, 0 }, 10 },
        SeparableCase { "divisor_beyond_the_float_estimate", 37, 29, 0, std::vector<int16_t>(5, 32767), (1 << 23) + 5 },
        SeparableCase { "sums_beyond_32_bits", 21, 19, 0, std::vector<int16_t>(301, 32767), 301 * 32767 }),
    CaseName {});

TEST(SeparableConvolution, RefusesWhatTheGeneralPassRefusesAndLeavesThePicture)
{
    Image picture = randomImage(12, 9, 0, 4);
    const auto before = picture.bytes;
    const std::vector<int16_t> even { 1, 1 }, none {}, fine { 1, 2, 1 };
    EXPECT_EQ(qv::separableConvolve_ARGB8888(picture.buffer(), even, 2), kvImageInvalidKernelSize);
    EXPECT_EQ(qv::separableConvolve_ARGB8888(picture.buffer(), none, 1), kvImageInvalidKernelSize);
    EXPECT_EQ(qv::separableConvolve_ARGB8888(picture.buffer(), fine, 0), kvImageInvalidParameter);
    EXPECT_EQ(qv::separableConvolve_ARGB8888(picture.buffer(), fine, -4), kvImageInvalidParameter);
    vImage_Buffer narrow = picture.buffer();
    // One byte less than twelve pixels need. The view is a copy, so changing it leaves the
    // picture's own layout alone.
    narrow.rowBytes = 12 * 4 - 1;
    EXPECT_EQ(qv::separableConvolve_ARGB8888(narrow, fine, 4), kvImageInvalidParameter);
    vImage_Buffer missing = picture.buffer();
    missing.data = nullptr;
    EXPECT_EQ(qv::separableConvolve_ARGB8888(missing, fine, 4), kvImageNullPointerArgument);
    // Checked after all the refusals at once: none of them may have changed a byte, padding
    // included.
    EXPECT_TRUE(picture.bytes == before);

    // With no pixels, null data and a zero stride are accepted, whereas the same null pointer on a
    // 12 by 9 picture is an error.
    const vImage_Buffer empty { nullptr, 0, 0, 0 };
    EXPECT_EQ(qv::separableConvolve_ARGB8888(empty, fine, 4), kvImageNoError);
}

TEST(SeparableConvolution, ABandThatCannotBeFilledEndsTheWork)
{
    const std::vector<int16_t> kernel = gaussian(9);
    // A hundred rows in bands of 8 make 13 bands, so these are the first band, one in the middle
    // and the last, which holds just 4 rows.
    for (size_t failing : { 0, 5, 12 }) {
        Image picture = randomImage(90, 100, 0, 3);
        // Atomic so that the count holds if bands are filled from several threads. How many other
        // bands get filled before the failure ends the work is left open; at least one call must
        // have been made.
        std::atomic<size_t> filled { 0 };
        const auto fill = [&](size_t band) {
            ++filled;
            return band != failing;
        };
        EXPECT_EQ(qv::separableConvolveArriving_ARGB8888(picture.buffer(), kernel, sum(kernel), 8, fill),
            kvImageInvalidParameter);
        EXPECT_GE(filled.load(), 1u);
    }
    Image picture = randomImage(20, 20, 0, 4);
    // Arguments have to be checked before the first band is asked for. Both calls below pass this
    // callback, one with bands of 0 rows and one with an even kernel, and any call to it fails the
    // test.
    const auto never = [](size_t) {
        ADD_FAILURE() << "filled a band of a refused convolution";
        return true;
    };
    EXPECT_EQ(qv::separableConvolveArriving_ARGB8888(picture.buffer(), kernel, sum(kernel), 0, never),
        kvImageInvalidParameter);
    const std::vector<int16_t> even { 1, 2 };
    EXPECT_EQ(qv::separableConvolveArriving_ARGB8888(picture.buffer(), even, 3, 8, never), kvImageInvalidKernelSize);
}

// Every instruction set gives the bytes of the plain loop: pairs and single taps in every parity (a pair or a
// single tap left without a partner), negative weights, runs that end inside a vector.
TEST(ConvolutionSums, EveryInstructionSetGivesThePlainBytes)
{
    std::mt19937 random(21);
    // Forty rows of 300 bytes. Pairs use rows 0 to 9 and singles rows 20 to 22; the largest start
    // offset is 6, so a run of 256 bytes stays inside its row.
    std::vector<uint8_t> rows(40 * 300);
    for (auto& byte : rows)
        byte = uint8_t(random());
    for (size_t pairs : { 0, 1, 2, 5 })
        for (size_t singles : { 0, 1, 2, 3 }) {
            // With no taps the divisor would stay 0.
            if (pairs + singles == 0)
                continue;
            std::vector<const uint8_t*> firsts, seconds, ones;
            std::vector<int32_t> pairWeights, singleWeights;
            int32_t divisor = 0;
            for (size_t p = 0; p < pairs; ++p) {
                // The offset p gives the rows of a pair different alignments, so vector loads
                // cannot rely on aligned or equally aligned starts.
                firsts.push_back(rows.data() + (2 * p) * 300 + p);
                seconds.push_back(rows.data() + (2 * p + 1) * 300);
                pairWeights.push_back(int32_t(random() % 600) - 100);
                // A pair's weight counts for two rows, hence twice. Dividing by the sum of
                // absolute weights keeps results at 255 or below: a pair weight of 200 and a
                // single of -50 give 450, and at most 400 * 255 / 450, about 227. Negative sums
                // are still possible and clamp to 0.
                divisor += 2 * std::abs(pairWeights.back());
            }
            for (size_t i = 0; i < singles; ++i) {
                ones.push_back(rows.data() + (20 + i) * 300 + i * 3);
                singleWeights.push_back(int32_t(random() % 300) - 50);
                divisor += std::abs(singleWeights.back());
            }
            // Taps is built from raw pointers into the vectors above, so they must be complete by
            // now: a later push_back could move their storage.
            const qv::convolution::Taps taps { firsts.data(), seconds.data(), pairWeights.data(), pairs, ones.data(),
                singleWeights.data(), singles };
            for (size_t count : { 1, 15, 16, 31, 64, 100, 256 }) {
                std::vector<uint8_t> plain(count);
                qv::convolution::convolveTaps(qv::convolution::VectorPath::Plain, taps, plain.data(), count, divisor);
                for (auto path : { qv::convolution::VectorPath::AVX2, qv::convolution::VectorPath::AVX512 }) {
                    // Running instructions the processor lacks would end the whole test program,
                    // so such a path is skipped.
                    if (!qv::convolution::supports(path))
                        continue;
                    std::vector<uint8_t> wide(count);
                    qv::convolution::convolveTaps(path, taps, wide.data(), count, divisor);
                    EXPECT_EQ(wide, plain)
                        << pairs << " pairs, " << singles << " singles, " << count << " bytes, path " << int(path);
                }
            }
        }
}

} // namespace
