#include "platform/imaging/SeparableConvolution.h"

#include "platform/imaging/ConvolutionSums.h"
#include "platform/imaging/ImageNode.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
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

// One strip of the column pass over columns [x0, x1), worked top to bottom, possibly in several steps. A row is copied
// into the window before the output first overwrites it, so every tap reads the rows as they were.
struct ColumnStrip {
    size_t x0 { 0 };
    size_t x1 { 0 };
    std::vector<uint8_t> rows;
    // Rows copied into the window, and output rows finished.
    size_t loaded { 0 };
    size_t done { 0 };

    // Output rows up to `until`, which needs the picture's rows up to until - 1 + n / 2 (or its last).
    void advance(
        const Picture& picture, const Window& window, size_t until, const TapPlan& plan, size_t n, int32_t divisor)
    {
        const size_t bytes = (x1 - x0) * 4;
        const size_t h = picture.height;
        if (rows.empty())
            rows.resize(window.slots * bytes);
        TapPointers pointers(plan);
        for (size_t y = done; y < until; ++y) {
            const size_t last = std::min(h - 1, y + n / 2);
            for (; loaded <= last; ++loaded)
                std::memcpy(rows.data() + (loaded % window.slots) * bytes, picture.row(loaded) + x0 * 4, bytes);
            const uint32_t* slots = window.slotOf.data() + y;
            const auto taps = pointers.taps(plan, [&](size_t k) { return rows.data() + slots[k] * bytes; });
            convolution::convolveTaps(taps, picture.row(y) + x0 * 4, bytes, divisor);
        }
        done = std::max(done, until);
    }
};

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

namespace {

// What vImageConvolve_ARGB8888 would refuse; kvImageNoError when the work may go ahead.
vImage_Error checked(const vImage_Buffer& image, std::span<const int16_t> kernel, int32_t divisor)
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
    if (image.width != 0 && image.height != 0 && !image.data)
        return kvImageNullPointerArgument;
    return kvImageNoError;
}

bool sumsFit(std::span<const int16_t> kernel, int32_t divisor)
{
    int64_t weightSum = 0;
    for (int16_t weight : kernel)
        weightSum += std::abs(int64_t(weight));
    return weightSum * 255 + divisor / 2 <= std::numeric_limits<int32_t>::max();
}

// Rows a column step or a row run takes at least: fewer would spend more on taking them than on the work.
constexpr size_t kColumnStepRows = 48;
constexpr size_t kRowRunRows = 16;

// The column and row passes over a picture whose bands of rows are still being filled, on every thread of the pool:
// a thread fills the next band, advances a strip of columns as far as the rows filled so far allow, or convolves the
// rows every strip has finished, taking the oldest work first so that rows are used while still in the caches. The
// schedule is kept under one lock; the work runs outside it.
class ArrivingRows {
public:
    ArrivingRows(const Picture& picture, std::span<const int16_t> kernel, int32_t divisor, size_t bandRows,
        const std::function<bool(size_t)>& fill)
        : m_picture(picture)
        , m_plan(planTaps(kernel))
        , m_n(kernel.size())
        , m_divisor(divisor)
        , m_window(picture.height, kernel.size())
        , m_bandRows(bandRows)
        , m_bands((picture.height + bandRows - 1) / bandRows)
        , m_filled(m_bands, false)
        , m_fill(fill)
    {
        const size_t strips = (picture.width + kStripPixels - 1) / kStripPixels;
        m_strips.resize(strips);
        m_busy.assign(strips, false);
        m_stripsDone.assign(strips, 0);
        for (size_t s = 0; s < strips; ++s) {
            m_strips[s].x0 = s * kStripPixels;
            m_strips[s].x1 = std::min(picture.width, (s + 1) * kStripPixels);
        }
    }

    // False when a band could not be filled or memory ran out.
    bool run()
    {
        imagingParallelFor(imagingThreadCount(), [&](int) { work(); });
        return !m_failed;
    }

private:
    // The output rows a strip may finish with the rows filled so far.
    size_t columnLimit() const
    {
        const size_t available = std::min(m_picture.height, m_bandsInOrder * m_bandRows);
        if (available == m_picture.height)
            return available;
        return available > m_n / 2 ? available - m_n / 2 : 0;
    }

    void work()
    {
        std::unique_lock lock(m_lock);
        while (!m_failed && m_rowsDone < m_picture.height) {
            if (takeRows(lock) || takeStrip(lock) || takeBand(lock))
                continue;
            if (m_running == 0) {
                // Nothing under way and nothing to take: nothing could ever move on.
                m_failed = true;
                break;
            }
            m_changed.wait(lock);
        }
        m_changed.notify_all();
    }

    // Runs a piece of work without the lock, then `after` under it; what the work throws (memory running out) or a
    // band that cannot be filled fails the whole.
    template<class Work, class After> bool unlocked(std::unique_lock<std::mutex>& lock, Work&& piece, After&& after)
    {
        ++m_running;
        lock.unlock();
        bool ok = false;
        try {
            ok = piece();
        } catch (...) {
            ok = false;
        }
        lock.lock();
        --m_running;
        if (ok)
            after();
        else
            m_failed = true;
        m_changed.notify_all();
        return true;
    }

    bool takeRows(std::unique_lock<std::mutex>& lock)
    {
        size_t finished = m_picture.height;
        for (size_t done : m_stripsDone)
            finished = std::min(finished, done);
        if (m_rowsTaken >= finished || (finished - m_rowsTaken < kRowRunRows && finished != m_picture.height))
            return false;
        const size_t y0 = m_rowsTaken, y1 = std::min(finished, y0 + kRowRunRows);
        m_rowsTaken = y1;
        return unlocked(
            lock,
            [&] {
                rowRun(m_picture, y0, y1, m_plan, m_n, m_divisor);
                return true;
            },
            [&] { m_rowsDone += y1 - y0; });
    }

    bool takeStrip(std::unique_lock<std::mutex>& lock)
    {
        const size_t limit = columnLimit();
        for (size_t s = 0; s < m_strips.size(); ++s) {
            ColumnStrip& strip = m_strips[s];
            const size_t done = m_stripsDone[s];
            if (m_busy[s] || done >= limit || (limit - done < kColumnStepRows && limit != m_picture.height))
                continue;
            m_busy[s] = true;
            // The strip's own rows and counts are its taker's alone until it is given back.
            return unlocked(
                lock,
                [&] {
                    strip.advance(m_picture, m_window, limit, m_plan, m_n, m_divisor);
                    return true;
                },
                [&] {
                    m_busy[s] = false;
                    m_stripsDone[s] = limit;
                });
        }
        return false;
    }

    bool takeBand(std::unique_lock<std::mutex>& lock)
    {
        if (m_bandsTaken == m_bands)
            return false;
        const size_t band = m_bandsTaken++;
        return unlocked(
            lock, [&] { return m_fill(band); },
            [&] {
                m_filled[band] = true;
                while (m_bandsInOrder < m_bands && m_filled[m_bandsInOrder])
                    ++m_bandsInOrder;
            });
    }

    Picture m_picture;
    TapPlan m_plan;
    size_t m_n { 0 };
    int32_t m_divisor { 1 };
    Window m_window;
    size_t m_bandRows { 0 };
    size_t m_bands { 0 };
    std::vector<bool> m_filled;
    const std::function<bool(size_t)>& m_fill;
    std::vector<ColumnStrip> m_strips;
    std::vector<bool> m_busy;
    // The strips' finished rows as the schedule knows them: a strip's own count is its taker's while it works.
    std::vector<size_t> m_stripsDone;

    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_bandsTaken { 0 };
    size_t m_bandsInOrder { 0 };
    size_t m_rowsTaken { 0 };
    size_t m_rowsDone { 0 };
    int m_running { 0 };
    bool m_failed { false };
};

} // namespace

vImage_Error separableConvolve_ARGB8888(const vImage_Buffer& image, std::span<const int16_t> kernel, int32_t divisor)
{
    if (const vImage_Error error = checked(image, kernel, divisor); error != kvImageNoError)
        return error;
    if (image.width == 0 || image.height == 0)
        return kvImageNoError;
    try {
        if (!sumsFit(kernel, divisor))
            return twoPasses(image, kernel, divisor);

        const TapPlan plan = planTaps(kernel);
        const size_t n = kernel.size();
        const Picture picture { static_cast<uint8_t*>(image.data), image.width, image.height, image.rowBytes };
        const size_t strips = (picture.width + kStripPixels - 1) / kStripPixels;
        const Window window(picture.height, n);
        imagingParallelFor(int(strips), [&](int strip) {
            const size_t x0 = size_t(strip) * kStripPixels;
            ColumnStrip column;
            column.x0 = x0;
            column.x1 = std::min(picture.width, x0 + kStripPixels);
            column.advance(picture, window, picture.height, plan, n, divisor);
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

vImage_Error separableConvolveArriving_ARGB8888(const vImage_Buffer& image, std::span<const int16_t> kernel,
    int32_t divisor, size_t bandRows, const std::function<bool(size_t band)>& fill)
{
    if (const vImage_Error error = checked(image, kernel, divisor); error != kvImageNoError)
        return error;
    if (bandRows == 0)
        return kvImageInvalidParameter;
    if (image.width == 0 || image.height == 0)
        return kvImageNoError;
    try {
        const Picture picture { static_cast<uint8_t*>(image.data), image.width, image.height, image.rowBytes };
        if (!sumsFit(kernel, divisor)) {
            std::atomic<bool> filled { true };
            imagingParallelFor(int((image.height + bandRows - 1) / bandRows), [&](int band) {
                if (!fill(size_t(band)))
                    filled = false;
            });
            return filled ? twoPasses(image, kernel, divisor) : kvImageInvalidParameter;
        }
        ArrivingRows rows(picture, kernel, divisor, bandRows, fill);
        return rows.run() ? kvImageNoError : kvImageInvalidParameter;
    } catch (const std::bad_alloc&) {
        return kvImageMemoryAllocationError;
    }
}

} // namespace qv
