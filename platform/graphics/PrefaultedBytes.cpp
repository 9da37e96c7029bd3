#include "platform/graphics/PrefaultedBytes.h"

#include "platform/foundation/WorkerPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace qv {

namespace {

constexpr size_t kPrefaultBytes = size_t(8) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Two full-size 12-megapixel pictures: a render's output and a drawing's canvas and copy. A 48-megapixel one is not
// kept, so an idle editor never holds hundreds of megabytes it does not use.
constexpr size_t kKeptBytes = size_t(100) << 20;
constexpr size_t kKeptBuffers = 2;

// Pictures held by static objects are let go of after the kept buffers are gone: they are then simply freed.
std::atomic<bool> recycling { true };
// The size of the latest full-size picture asked for: what the next edit will most likely ask for again.
std::atomic<size_t> latestSize { 0 };

struct Recycled {
    Recycled() = default;
    ~Recycled() { recycling = false; }
    Recycled(const Recycled&) = delete;
    Recycled& operator=(const Recycled&) = delete;

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> buffers; // oldest first
};

Recycled& recycled()
{
    static Recycled shared;
    return shared;
}

// Whether a buffer of `room` bytes may serve a picture of `size`: its pages are in memory anyway, so one up to twice
// as large does, and edits that change the size, such as a turn, alternate with ones that keep it.
bool serves(size_t room, size_t size) { return room >= size && room / 2 <= size; }

// A kept buffer of `size` bytes, or the smallest one that serves them.
std::vector<uint8_t> takeRecycled(size_t size)
{
    auto& r = recycled();
    std::lock_guard lock(r.mutex);
    auto best = r.buffers.end();
    for (auto it = r.buffers.begin(); it != r.buffers.end(); ++it) {
        const size_t room = it->capacity();
        if (!serves(room, size))
            continue;
        if (best == r.buffers.end() || it->size() == size || room < best->capacity())
            best = it;
        if (it->size() == size)
            break;
    }
    if (best == r.buffers.end())
        return {};
    std::vector<uint8_t> bytes = std::move(*best);
    r.buffers.erase(best);
    bytes.resize(size);
    return bytes;
}

size_t keptTotal(const std::vector<std::vector<uint8_t>>& buffers)
{
    size_t total = 0;
    for (const auto& kept : buffers)
        total += kept.capacity();
    return total;
}

void clearInParallel(std::vector<uint8_t>& bytes)
{
    const size_t size = bytes.size();
    constexpr size_t kBand = size_t(1) << 20;
    parallelFor(0, int64_t((size + kBand - 1) / kBand), 1, [&](int64_t band) {
        const size_t from = size_t(band) * kBand;
        std::memset(bytes.data() + from, 0, std::min(kBand, size - from));
    });
}

std::vector<uint8_t> prefaultedBytes(size_t size, bool cleared)
{
    if (size >= kPrefaultBytes && recycling) {
        std::vector<uint8_t> kept = takeRecycled(size);
        // A picture of another size: the kept ones would only add to the peak.
        if (kept.size() != size)
            releaseRecycledBytes();
        latestSize = size;
        if (kept.size() == size) {
            if (cleared)
                clearInParallel(kept);
            return kept;
        }
    }
    std::vector<uint8_t> bytes;
    if (size >= kPrefaultBytes) {
        bytes.reserve(size);
        adviseHugePages(bytes.data(), size);
        // Every core faults in its share of the pages first, each chunk a huge page of its own: two threads
        // faulting one huge page would both clear one, one of them in vain. Plain writes, one a page, scale with the
        // cores; the kernel's populate call took three times as long from eight threads on.
        // The room is the vector's own, about to be value-initialised by the resize below.
        const uintptr_t start = uintptr_t(bytes.data()), end = start + size;
        const uintptr_t firstEnd = std::min(end, (start & ~(kHugePage - 1)) + kHugePage);
        const auto chunks = int64_t(1 + (end - firstEnd + kHugePage - 1) / kHugePage);
        parallelFor(0, chunks, 1, [&](int64_t i) {
            const uintptr_t a = i == 0 ? start : firstEnd + uintptr_t(i - 1) * kHugePage;
            const uintptr_t b = i == 0 ? firstEnd : std::min(end, a + kHugePage);
            for (uintptr_t page = a; page < b; page = (page & ~uintptr_t(4095)) + 4096)
                *reinterpret_cast<volatile uint8_t*>(page) = 0;
        });
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

void adviseHugePages(const void* data, size_t size)
{
    if (size < kPrefaultBytes)
        return;
    const uintptr_t start = uintptr_t(data), end = start + size;
    const uintptr_t hugeStart = (start + kHugePage - 1) & ~(kHugePage - 1), hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeStart)
        madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
}

std::vector<uint8_t> prefaultedZeroBytes(size_t size) { return prefaultedBytes(size, true); }

std::vector<uint8_t> prefaultedBytesToOverwrite(size_t size) { return prefaultedBytes(size, false); }

void recycleBytes(std::vector<uint8_t>&& bytes)
{
    std::vector<uint8_t> taken = std::move(bytes);
    if (taken.capacity() < kPrefaultBytes || taken.capacity() > kKeptBytes || !recycling)
        return;
    // A buffer the pictures now being made would not take only adds to the next peak (the one a turn left behind
    // while the save encodes the turned photo).
    if (const size_t latest = latestSize; latest != 0 && !serves(taken.capacity(), latest))
        return;
    // The oldest make room, and are freed after the lock is let go.
    std::vector<std::vector<uint8_t>> dropped;
    auto& r = recycled();
    std::lock_guard lock(r.mutex);
    r.buffers.push_back(std::move(taken));
    size_t total = keptTotal(r.buffers);
    while (r.buffers.size() > kKeptBuffers || total > kKeptBytes) {
        total -= r.buffers.front().capacity();
        dropped.push_back(std::move(r.buffers.front()));
        r.buffers.erase(r.buffers.begin());
    }
}

size_t recycledBytesKept()
{
    auto& r = recycled();
    std::lock_guard lock(r.mutex);
    return keptTotal(r.buffers);
}

void releaseRecycledBytes()
{
    if (!recycling)
        return;
    std::vector<std::vector<uint8_t>> dropped;
    auto& r = recycled();
    {
        std::lock_guard lock(r.mutex);
        dropped.swap(r.buffers);
    }
    latestSize = 0;
}

} // namespace qv
