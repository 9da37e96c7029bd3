#include "platform/imaging/SeparableConvolution.h"

#include "platform/imaging/ConvolutionSums.h"
#include "platform/imaging/ImageNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace qv {

namespace {

// Columns of one strip of the column pass: its window of rows (kernel height x strip bytes) stays in the core's
// own cache, and a 12-megapixel picture still gives every thread a few strips.
constexpr size_t kStripPixels = 64;

// The kernel's taps as pairs of equal weight mirrored about the centre, and the rest one by one. Zero weights are
// dropped.
struct TapPlan {
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<int32_t> pairWeights;
    std::vector<size_t> singles;
    std::vector<int32_t> singleWeights;
};

TapPlan planTaps(std::span<const int16_t> kernel)
{
    TapPlan plan;
    const size_t n = kernel.size();
    for (size_t i = 0; i < n / 2; ++i) {
        const size_t j = n - 1 - i;
        if (kernel[i] == kernel[j]) {
            if (kernel[i] != 0) {
                plan.pairs.emplace_back(i, j);
                plan.pairWeights.push_back(kernel[i]);
            }
            continue;
        }
        for (size_t k : { i, j })
            if (kernel[k] != 0) {
                plan.singles.push_back(k);
                plan.singleWeights.push_back(kernel[k]);
            }
    }
    if (kernel[n / 2] != 0) {
        plan.singles.push_back(n / 2);
        plan.singleWeights.push_back(kernel[n / 2]);
    }
    return plan;
}

// Tap pointers for one run of output, filled per row or strip from the plan.
struct TapPointers {
    std::vector<const uint8_t*> firsts;
    std::vector<const uint8_t*> seconds;
    std::vector<const uint8_t*> singles;

    explicit TapPointers(const TapPlan& plan)
        : firsts(plan.pairs.size())
        , seconds(plan.pairs.size())
        , singles(plan.singles.size())
    {
    }
    template<class At> convolution::Taps taps(const TapPlan& plan, At at)
    {
        for (size_t p = 0; p < plan.pairs.size(); ++p) {
            firsts[p] = at(plan.pairs[p].first);
            seconds[p] = at(plan.pairs[p].second);
        }
        for (size_t s = 0; s < plan.singles.size(); ++s)
            singles[s] = at(plan.singles[s]);
        return { firsts.data(), seconds.data(), plan.pairWeights.data(), plan.pairs.size(), singles.data(),
            plan.singleWeights.data(), plan.singles.size() };
    }
};

struct Picture {
    uint8_t* bytes { nullptr };
    size_t width { 0 };
    size_t height { 0 };
    size_t rowBytes { 0 };

    uint8_t* row(size_t y) const { return bytes + y * rowBytes; }
};

// Where the column pass keeps the rows it reads: a window of `slots` rows, row y in slot y % slots. Rows a window
// holds at once are at most n apart and never more than the picture has.
struct Window {
    size_t slots { 0 };
    // The slot tap k of output row y reads, at [y + k]: rows beyond the edges read the nearest edge row.
    std::vector<uint32_t> slotOf;

    Window(size_t height, size_t n)
        : slots(std::min(n, height))
        , slotOf(height + n - 1)
    {
        const auto radius = int64_t(n / 2);
        for (size_t i = 0; i < slotOf.size(); ++i)
            slotOf[i] = uint32_t(size_t(std::clamp<int64_t>(int64_t(i) - radius, 0, int64_t(height) - 1)) % slots);
    }
};

// The column pass over columns [x0, x1), top to bottom. A row is copied into the window before the output first
// overwrites it, so every tap reads the rows as they were.
void columnStrip(
    const Picture& picture, const Window& window, size_t x0, size_t x1, const TapPlan& plan, size_t n, int32_t divisor)
{
    const size_t bytes = (x1 - x0) * 4;
    const size_t h = picture.height;
    std::vector<uint8_t> rows(window.slots * bytes);
    TapPointers pointers(plan);
    size_t loaded = 0;
    for (size_t y = 0; y < h; ++y) {
        const size_t last = std::min(h - 1, y + n / 2);
        for (; loaded <= last; ++loaded)
            std::memcpy(rows.data() + (loaded % window.slots) * bytes, picture.row(loaded) + x0 * 4, bytes);
        const uint32_t* slots = window.slotOf.data() + y;
        const auto taps = pointers.taps(plan, [&](size_t k) { return rows.data() + slots[k] * bytes; });
        convolution::convolveTaps(taps, picture.row(y) + x0 * 4, bytes, divisor);
    }
}

// The row pass over rows [y0, y1): each row is copied with its edge pixels repeated a kernel radius out on both sides,
// then written back convolved.
void rowRun(const Picture& picture, size_t y0, size_t y1, const TapPlan& plan, size_t n, int32_t divisor)
{
    const size_t w = picture.width;
    const size_t radius = n / 2;
    std::vector<uint8_t> padded((w + 2 * radius) * 4);
    TapPointers pointers(plan);
    const auto taps = pointers.taps(plan, [&](size_t k) { return padded.data() + k * 4; });
    for (size_t y = y0; y < y1; ++y) {
        uint8_t* line = picture.row(y);
        for (size_t i = 0; i < radius; ++i) {
            std::memcpy(padded.data() + i * 4, line, 4);
            std::memcpy(padded.data() + (radius + w + i) * 4, line + (w - 1) * 4, 4);
        }
        std::memcpy(padded.data() + radius * 4, line, w * 4);
        convolution::convolveTaps(taps, line, w * 4, divisor);
    }
}

// Sums too large for 32 bits: the two general passes through a second buffer.
vImage_Error twoPasses(const vImage_Buffer& image, std::span<const int16_t> kernel, int32_t divisor)
{
    std::vector<uint8_t> between(image.width * 4 * image.height);
    const vImage_Buffer middle { between.data(), image.height, image.width, image.width * 4 };
    const auto n = uint32_t(kernel.size());
    vImage_Error error = vImageConvolve_ARGB8888(
        &image, &middle, nullptr, 0, 0, kernel.data(), n, 1, divisor, nullptr, kvImageEdgeExtend);
    if (error == kvImageNoError)
        error = vImageConvolve_ARGB8888(
            &middle, &image, nullptr, 0, 0, kernel.data(), 1, n, divisor, nullptr, kvImageEdgeExtend);
    return error;
}

} // namespace

vImage_Error separableConvolve_ARGB8888(const vImage_Buffer& image, std::span<const int16_t> kernel, int32_t divisor)
{
    if (kernel.empty() || kernel.size() % 2 == 0 || kernel.size() > std::numeric_limits<uint32_t>::max())
        return kvImageInvalidKernelSize;
    if (!kernel.data())
        return kvImageNullPointerArgument;
    if (divisor <= 0)
        return kvImageInvalidParameter;
    if (image.width > std::numeric_limits<size_t>::max() / 4 || image.rowBytes < image.width * 4
        || (image.height > 0 && image.rowBytes > std::numeric_limits<size_t>::max() / image.height))
        return kvImageInvalidParameter;
    if (image.width == 0 || image.height == 0)
        return kvImageNoError;
    if (!image.data)
        return kvImageNullPointerArgument;

    int64_t weightSum = 0;
    for (int16_t weight : kernel)
        weightSum += std::abs(int64_t(weight));
    try {
        if (weightSum * 255 + divisor / 2 > std::numeric_limits<int32_t>::max())
            return twoPasses(image, kernel, divisor);

        const TapPlan plan = planTaps(kernel);
        const size_t n = kernel.size();
        const Picture picture { static_cast<uint8_t*>(image.data), image.width, image.height, image.rowBytes };
        const size_t strips = (picture.width + kStripPixels - 1) / kStripPixels;
        const Window window(picture.height, n);
        imagingParallelFor(int(strips), [&](int strip) {
            const size_t x0 = size_t(strip) * kStripPixels;
            columnStrip(picture, window, x0, std::min(picture.width, x0 + kStripPixels), plan, n, divisor);
        });
        // A few runs of rows per thread, so a thread that got late or slow rows does not hold the others up.
        const size_t runs = std::min(picture.height, size_t(imagingThreadCount()) * 4);
        const size_t perRun = (picture.height + runs - 1) / runs;
        imagingParallelFor(int(runs), [&](int run) {
            const size_t y0 = size_t(run) * perRun;
            if (y0 < picture.height)
                rowRun(picture, y0, std::min(picture.height, y0 + perRun), plan, n, divisor);
        });
    } catch (const std::bad_alloc&) {
        return kvImageMemoryAllocationError;
    }
    return kvImageNoError;
}

} // namespace qv
