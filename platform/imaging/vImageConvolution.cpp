/*
 * Convolves 8-bit four-channel images by adding one kernel tap at a time across a whole strip of
 * output, rather than finishing pixel after pixel. The entry point validates its arguments, sorts
 * the taps into pairs and singles in a Job, and picks the accumulator width from the largest
 * possible sum. run then shares the tiles out among parallel runs, and runTile gathers source
 * rows, accumulates the taps, and divides and clamps the result. The runs only read the Job, each
 * owns its Scratch, and tiles cover disjoint destination pixels, so no locking is needed.
 */
#include "platform/imaging/vImageConvolution.h"

#include "platform/imaging/ConvolutionSums.h"
#include "platform/imaging/ImageNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// A tile is a strip of output pixels across a block of rows: the strip keeps its accumulators in L1 and, for tall
// kernels, the source rows it reads in L2 while the rows below reuse them.
constexpr size_t kStripPixels = 256;
constexpr size_t kBlockRows = 16;

constexpr vImage_Flags kKnownFlags = 0xff;
// Masked out as a group, so that a combination of styles equals neither supported style and is
// refused.
constexpr vImage_Flags kEdgeStyles
    = kvImageCopyInPlace | kvImageBackgroundColorFill | kvImageEdgeExtend | kvImageTruncateKernel;

// The hot loops: plain loops over contiguous bytes that the compiler vectorises, built for the wider vector units
// too and picked at load time (not under ThreadSanitizer, whose runtime is not ready when the picking runs).
#ifdef QV_NO_TARGET_CLONES
#define QV_VECTOR_CLONES
#else
#define QV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif

// The caller must have bounded the total over all taps: nothing here checks for signed overflow.
QV_VECTOR_CLONES void accumulate32(
    int32_t* __restrict acc, const uint8_t* __restrict source, size_t count, int32_t weight)
{
    for (size_t i = 0; i < count; ++i)
        acc[i] += weight * int32_t(source[i]);
}

// Two taps of the same weight (the mirror halves of a symmetric kernel) cost one multiply.
QV_VECTOR_CLONES void accumulatePair32(int32_t* __restrict acc, const uint8_t* __restrict first,
    const uint8_t* __restrict second, size_t count, int32_t weight)
{
    // Two bytes add up to at most 510, so the sum fits 16 bits before it is multiplied.
    for (size_t i = 0; i < count; ++i)
        acc[i] += weight * int32_t(uint16_t(first[i]) + uint16_t(second[i]));
}

// Serves kernels whose sums could leave the 32-bit range; the weight is widened first so that the
// product is 64-bit too.
void accumulate64(int64_t* acc, const uint8_t* source, size_t count, int32_t weight)
{
    for (size_t i = 0; i < count; ++i)
        acc[i] += int64_t(weight) * source[i];
}

void accumulatePair64(int64_t* acc, const uint8_t* first, const uint8_t* second, size_t count, int32_t weight)
{
    for (size_t i = 0; i < count; ++i)
        acc[i] += int64_t(weight) * (first[i] + second[i]);
}

void finish64(const int64_t* acc, uint8_t* out, size_t count, int32_t divisor)
{
    for (size_t i = 0; i < count; ++i) {
        // Adding half the divisor rounds to nearest: with divisor 9, a sum of 40 gives 44 / 9 = 4
        // and 41 gives 45 / 9 = 5. Negative values become 0 before the cast, which would otherwise
        // wrap a quotient of -2 to 254.
        const int64_t v = acc[i] + divisor / 2;
        out[i] = uint8_t(v < 0 ? 0 : std::min<int64_t>(255, v / divisor));
    }
}

// These overloads let runTile, a template over the accumulator type, reach the 32-bit or 64-bit
// loops by the same names.
void accumulate(int32_t* acc, const uint8_t* s, size_t n, int32_t w) { accumulate32(acc, s, n, w); }
void accumulate(int64_t* acc, const uint8_t* s, size_t n, int32_t w) { accumulate64(acc, s, n, w); }
void accumulatePair(int32_t* acc, const uint8_t* a, const uint8_t* b, size_t n, int32_t w)
{
    accumulatePair32(acc, a, b, n, w);
}
void accumulatePair(int64_t* acc, const uint8_t* a, const uint8_t* b, size_t n, int32_t w)
{
    accumulatePair64(acc, a, b, n, w);
}
void finish(const int32_t* acc, uint8_t* out, size_t n, int32_t d) { qv::convolution::finishSums(acc, out, n, d); }
void finish(const int64_t* acc, uint8_t* out, size_t n, int32_t d) { finish64(acc, out, n, d); }

// Describes one convolution, filled in by the entry point before any tile runs. The image and
// kernel pointers are borrowed. Both tap lists hold flat indices, ky * kernelWidth + kx, and the
// weights are read from kernel when a tap is applied.
struct Job {
    const uint8_t* source { nullptr };
    size_t sourceWidth { 0 };
    size_t sourceHeight { 0 };
    size_t sourceRowBytes { 0 };
    uint8_t* destination { nullptr };
    size_t width { 0 };
    size_t height { 0 };
    size_t destinationRowBytes { 0 };
    // The source pixel that lies under destination pixel (0, 0).
    size_t offsetX { 0 };
    size_t offsetY { 0 };
    const int16_t* kernel { nullptr };
    size_t kernelHeight { 0 };
    size_t kernelWidth { 0 };
    int32_t divisor { 1 };
    uint8_t background[4] {};
    bool fillBackground { false };
    bool leaveAlpha { false };
    // A row of background pixels as wide as any strip segment, for rows above or below the source.
    std::vector<uint8_t> backgroundRow;
    // Kernel taps as (flat index, weight), symmetric equal-weight taps paired, zero weights dropped.
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<size_t> singles;
};

struct Tap {
    const uint8_t* first;
    const uint8_t* second;
    int32_t weight;
};

// Working memory for one run, sized once and reused for each of its tiles, so runTile itself
// allocates nothing.
template<class Acc> struct Scratch {
    std::vector<Acc> acc;
    std::vector<uint8_t> segments;
    // Entry ky is the segment for kernel row ky; it may point into the source, the background row
    // or segments, and is set again for each output row.
    std::vector<const uint8_t*> rows;
};

// The widest segment a tile can need: a kernel 5 wide reads 4 pixels beyond a 256-pixel strip, so
// 260 pixels or 1040 bytes.
size_t segmentBytes(const Job& job) { return (kStripPixels + job.kernelWidth - 1) * 4; }

// The source pixels of row sy (signed, may lie outside) for columns [sx0, sx0 + count), edge-extended or filled.
// Points into the source itself when no pixel lies outside.
const uint8_t* segment(const Job& job, int64_t sy, int64_t sx0, size_t count, std::vector<uint8_t>& space, size_t at)
{
    const int64_t w = int64_t(job.sourceWidth);
    const int64_t h = int64_t(job.sourceHeight);
    const bool rowOutside = sy < 0 || sy >= h;
    // The background row repeats one pixel throughout, so its start serves for any sx0.
    if (rowOutside && job.fillBackground)
        return job.backgroundRow.data();
    const int64_t row = std::clamp<int64_t>(sy, 0, h - 1);
    const uint8_t* line = job.source + size_t(row) * job.sourceRowBytes;
    // A kernel of width 1 must end here, as no segment space is allocated for it. It does, because
    // the region of interest lies inside the source and such a kernel reaches no further sideways.
    if (sx0 >= 0 && sx0 + int64_t(count) <= w)
        return line + size_t(sx0) * 4;
    uint8_t* buffer = space.data() + at;
    for (size_t i = 0; i < count; ++i) {
        // With edge extension, column -2 reads column 0, and column w reads w - 1. With a fill,
        // both get the background pixel instead.
        const int64_t x = sx0 + int64_t(i);
        if (job.fillBackground && (x < 0 || x >= w))
            std::memcpy(buffer + i * 4, job.background, 4);
        else
            std::memcpy(buffer + i * 4, line + size_t(std::clamp<int64_t>(x, 0, w - 1)) * 4, 4);
    }
    return buffer;
}

template<class Acc> void runTile(const Job& job, size_t tile, Scratch<Acc>& scratch)
{
    // Tiles are numbered left to right, then down. For a width of 600 there are 3 strips, so tile
    // 4 is strip 1 of block 1: columns 256 to 511, and rows from 16.
    const size_t strips = (job.width + kStripPixels - 1) / kStripPixels;
    const size_t x0 = (tile % strips) * kStripPixels;
    const size_t y0 = (tile / strips) * kBlockRows;
    const size_t x1 = std::min(job.width, x0 + kStripPixels);
    const size_t y1 = std::min(job.height, y0 + kBlockRows);
    const size_t pixels = x1 - x0;
    const size_t bytes = pixels * 4;
    const int64_t radiusX = int64_t(job.kernelWidth / 2);
    const int64_t radiusY = int64_t(job.kernelHeight / 2);
    // Signed because the kernel can reach past the left edge: with width 5, no offset and the
    // first strip, this is -2.
    const int64_t sx0 = int64_t(x0 + job.offsetX) - radiusX;
    const size_t segmentPixels = pixels + job.kernelWidth - 1;
    const size_t stride = segmentBytes(job);

    for (size_t y = y0; y < y1; ++y) {
        const int64_t syTop = int64_t(y + job.offsetY) - radiusY;
        for (size_t ky = 0; ky < job.kernelHeight; ++ky)
            scratch.rows[ky] = segment(job, syTop + int64_t(ky), sx0, segmentPixels, scratch.segments, ky * stride);
        // Shifting the start of the row by the tap's column lines it up with the whole strip at
        // once. In a kernel 5 wide, index 7 is row 1, column 2, so it starts 8 bytes into that
        // row's segment.
        auto tapSource
            = [&](size_t index) { return scratch.rows[index / job.kernelWidth] + (index % job.kernelWidth) * 4; };

        Acc* acc = scratch.acc.data();
        std::fill(acc, acc + bytes, Acc(0));
        // Both taps of a pair have equal weights, so reading the one at a is enough.
        for (const auto& [a, b] : job.pairs)
            accumulatePair(acc, tapSource(a), tapSource(b), bytes, job.kernel[a]);
        for (size_t index : job.singles)
            accumulate(acc, tapSource(index), bytes, job.kernel[index]);

        uint8_t* out = job.destination + y * job.destinationRowBytes + x0 * 4;
        finish(acc, out, bytes, job.divisor);
        // All four channels have been written by now, so the first byte of each pixel is put back
        // from the source. No clamping is needed, since the region of interest lies inside the
        // source.
        if (job.leaveAlpha) {
            const uint8_t* in = job.source + (y + job.offsetY) * job.sourceRowBytes + (x0 + job.offsetX) * 4;
            for (size_t i = 0; i < pixels; ++i)
                out[i * 4] = in[i * 4];
        }
    }
}

// Callers must have ruled out an empty destination, since zero tiles would make runs zero and the
// division below invalid.
template<class Acc> vImage_Error run(const Job& job, bool tiled)
{
    const size_t strips = (job.width + kStripPixels - 1) / kStripPixels;
    const size_t blocks = (job.height + kBlockRows - 1) / kBlockRows;
    const size_t tiles = strips * blocks;
    // A few runs of tiles per thread, so a thread that got late or slow tiles does not hold the others up.
    const size_t runs = tiled ? std::min(tiles, size_t(qv::imagingThreadCount()) * 4) : 1;
    // Rounding up can leave the last runs empty: 100 tiles in 32 runs make 4 per run, so runs 25
    // to 31 start at or past tile 100 and do nothing.
    const size_t perRun = (tiles + runs - 1) / runs;
    // Segments are only assembled when the kernel reaches sideways; rows above and below are plain pointers.
    const size_t segmentSpace = job.kernelWidth > 1 ? job.kernelHeight * segmentBytes(job) : 0;
    try {
        qv::imagingParallelFor(int(runs), [&](int run) {
            Scratch<Acc> scratch;
            // One accumulator for each channel of each pixel in a full strip; narrower strips use
            // only the front.
            scratch.acc.resize(kStripPixels * 4);
            scratch.segments.resize(segmentSpace);
            scratch.rows.resize(job.kernelHeight);
            const size_t first = size_t(run) * perRun;
            for (size_t tile = first; tile < std::min(tiles, first + perRun); ++tile)
                runTile(job, tile, scratch);
        });
    } catch (const std::bad_alloc&) {
        return kvImageMemoryAllocationError;
    }
    return kvImageNoError;
}

bool checkedBytes(size_t width, size_t& bytes)
{
    // Tested by division, because the multiplication itself could wrap.
    if (width > std::numeric_limits<size_t>::max() / 4)
        return false;
    bytes = width * 4;
    return true;
}

// Rows may be padded but not shorter than their pixels, and rowBytes * height must fit size_t so
// that row offsets cannot wrap. The height test also avoids a division by zero.
bool validBuffer(const vImage_Buffer& buffer)
{
    size_t bytes = 0;
    return checkedBytes(buffer.width, bytes) && buffer.rowBytes >= bytes
        && (buffer.height == 0 || buffer.rowBytes <= std::numeric_limits<size_t>::max() / buffer.height);
}

// Compares whole address spans, leaving out the padding after the last row. Two regions side by
// side within the same wide rows therefore count as overlapping, even if they share no pixel. Both
// heights must be nonzero, or height - 1 wraps.
bool overlaps(const vImage_Buffer& a, const vImage_Buffer& b)
{
    auto span = [](const vImage_Buffer& buffer) {
        const auto begin = reinterpret_cast<uintptr_t>(buffer.data);
        return std::pair { begin, begin + (buffer.height - 1) * buffer.rowBytes + buffer.width * 4 };
    };
    const auto [a0, a1] = span(a);
    const auto [b0, b1] = span(b);
    return a0 < b1 && b0 < a1;
}

} // namespace

vImage_Error vImageConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* /*tempBuffer*/,
    vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y, const int16_t* kernel, uint32_t kernel_height,
    uint32_t kernel_width, int32_t divisor, const Pixel_8888 backgroundColor, vImage_Flags flags)
{
    if (!src || !dest || !kernel)
        return kvImageNullPointerArgument;
    if (flags & ~kKnownFlags)
        return kvImageUnknownFlagsBit;
    // Answered before the edge style, kernel and buffers are looked at, so a size query may leave
    // those unset, though the three pointers must not be null.
    if (flags & kvImageGetTempBufferSize)
        return 0;
    const vImage_Flags edge = flags & kEdgeStyles;
    if (edge != kvImageEdgeExtend && edge != kvImageBackgroundColorFill)
        return kvImageInvalidEdgeStyle;
    if (edge == kvImageBackgroundColorFill && !backgroundColor)
        return kvImageNullPointerArgument;
    if (kernel_height == 0 || kernel_width == 0 || kernel_height % 2 == 0 || kernel_width % 2 == 0)
        return kvImageInvalidKernelSize;
    if (divisor <= 0)
        return kvImageInvalidParameter;
    if (!validBuffer(*src) || !validBuffer(*dest))
        return kvImageInvalidParameter;
    // An empty destination succeeds here, before the offsets and data pointers are checked.
    if (dest->width == 0 || dest->height == 0)
        return kvImageNoError;
    if (srcOffsetToROI_X >= src->width)
        return kvImageInvalidOffset_X;
    if (srcOffsetToROI_Y >= src->height)
        return kvImageInvalidOffset_Y;
    // The two offset checks above keep these subtractions from wrapping. Comparing against the
    // remainder also avoids an overflowing offset + width.
    if (dest->width > src->width - srcOffsetToROI_X || dest->height > src->height - srcOffsetToROI_Y)
        return kvImageRoiLargerThanInputBuffer;
    if (!src->data || !dest->data)
        return kvImageNullPointerArgument;
    if (overlaps(*src, *dest))
        return kvImageBufferSizeMismatch;

    Job job;
    job.source = static_cast<const uint8_t*>(src->data);
    job.sourceWidth = src->width;
    job.sourceHeight = src->height;
    job.sourceRowBytes = src->rowBytes;
    job.destination = static_cast<uint8_t*>(dest->data);
    job.width = dest->width;
    job.height = dest->height;
    job.destinationRowBytes = dest->rowBytes;
    job.offsetX = srcOffsetToROI_X;
    job.offsetY = srcOffsetToROI_Y;
    job.kernel = kernel;
    job.kernelHeight = kernel_height;
    job.kernelWidth = kernel_width;
    job.divisor = divisor;
    job.fillBackground = edge == kvImageBackgroundColorFill;
    job.leaveAlpha = flags & kvImageLeaveAlphaUnchanged;

    // Kernels may be larger than the image (edge pixels repeat), but not so large that their bookkeeping overflows.
    const size_t taps = size_t(kernel_height) * kernel_width;
    // Keeps segmentBytes from overflowing for any 32-bit kernel width. It also makes the build
    // fail where size_t has only 32 bits.
    static_assert(std::numeric_limits<uint32_t>::max() < std::numeric_limits<size_t>::max() / 8 - kStripPixels);

    // The sum of absolute weights bounds each partial sum as well as the final one, whatever order
    // the taps are added in.
    int64_t weightSum = 0;
    try {
        if (job.fillBackground) {
            job.backgroundRow.resize(segmentBytes(job));
            for (size_t i = 0; i < job.backgroundRow.size(); ++i)
                job.backgroundRow[i] = backgroundColor[i % 4];
            std::memcpy(job.background, backgroundColor, 4);
        }
        // Walks inwards from both ends, so i and j mirror each other through the kernel's centre.
        // The 3 by 3 kernel 1 2 1, 2 4 2, 1 2 1 gives pairs (0,8), (1,7), (2,6) and (3,5) with 4
        // left single: five passes instead of nine. Both sizes are odd, so the walk ends on the
        // centre tap, which must be counted once.
        for (size_t i = 0, j = taps - 1; i <= j && j < taps; ++i, --j) {
            weightSum += std::abs(int64_t(kernel[i]));
            if (i != j)
                weightSum += std::abs(int64_t(kernel[j]));
            if (i == j || kernel[i] != kernel[j]) {
                if (kernel[i] != 0)
                    job.singles.push_back(i);
                if (i != j && kernel[j] != 0)
                    job.singles.push_back(j);
            } else if (kernel[i] != 0) {
                job.pairs.emplace_back(i, j);
            }
            // A 1 by 1 kernel reaches this with j at 0, where decrementing would wrap.
            if (j == 0)
                break;
        }
    } catch (const std::bad_alloc&) {
        return kvImageMemoryAllocationError;
    }

    // Without tiling, the same tiles are processed one after another in a single run.
    const bool tiled = !(flags & kvImageDoNotTile);
    // 32-bit accumulators whenever no sum of 8-bit samples can leave their range.
    if (weightSum * 255 + divisor / 2 <= std::numeric_limits<int32_t>::max())
        return run<int32_t>(job, tiled);
    return run<int64_t>(job, tiled);
}
