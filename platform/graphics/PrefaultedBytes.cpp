#include "platform/graphics/PrefaultedBytes.h"

#include "platform/foundation/WorkerPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace qv {

namespace {

constexpr size_t kPrefaultBytes = size_t(8) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Two full-size 12-megapixel pictures: a render's output and a drawing's canvas and copy. A 48-megapixel one is not
// kept, so an idle editor never holds hundreds of megabytes it does not use.
constexpr size_t kKeptBytes = size_t(100) << 20;
constexpr size_t kKeptBuffers = 2;
// Room for a picture turned by any angle: a 4:3 photo turned by 45 degrees takes 2.04 times its bytes, 16:9 2.17.
constexpr size_t kRoomMultiple = 9, kRoomDivisor = 4;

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

// Huge pages for the whole ones under a picture's bytes: not beyond them, where a huge page at the end would be
// faulted in whole for the few bytes it holds.
void adviseHugePages(uint8_t* data, size_t size)
{
    const uintptr_t start = uintptr_t(data), end = start + size;
    const uintptr_t hugeStart = (start + kHugePage - 1) & ~(kHugePage - 1), hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeStart)
        madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
}

// Every core faults in its share of [from, to) before the bytes are value-initialised on one thread, each chunk a
// huge page of its own: two threads faulting one huge page would both clear one, one of them in vain. Plain writes,
// one a page, scale with the cores; the kernel's populate call took three times as long from eight threads on. The
// range is room the vector owns, about to be value-initialised by a resize.
void faultIn(uint8_t* from, uint8_t* to)
{
    if (to <= from)
        return;
    const uintptr_t start = uintptr_t(from), end = uintptr_t(to);
    const uintptr_t firstEnd = std::min(end, (start & ~(kHugePage - 1)) + kHugePage);
    const auto chunks = int64_t(1 + (end - firstEnd + kHugePage - 1) / kHugePage);
    parallelFor(0, chunks, 1, [&](int64_t i) {
        const uintptr_t a = i == 0 ? start : firstEnd + uintptr_t(i - 1) * kHugePage;
        const uintptr_t b = i == 0 ? firstEnd : std::min(end, a + kHugePage);
        for (uintptr_t page = a; page < b; page = (page & ~uintptr_t(4095)) + 4096)
            *reinterpret_cast<volatile uint8_t*>(page) = 0;
    });
}

// Whether a kept buffer whose last picture took `held` bytes may serve a picture of `size` as it stands: its pages
// are in memory anyway, so one up to twice as large does, and edits that change the size, such as a turn, alternate
// with ones that keep it.
bool serves(size_t held, size_t size) { return held >= size && held / 2 <= size; }

struct Taken {
    std::vector<uint8_t> bytes;
    bool grown { false };
};

// A kept buffer of `size` bytes; else the smallest that serves them; else one with room to grow into them (a turned
// picture in the buffer of the photo it turns: only the pages it adds are new). Empty when none will do.
Taken takeRecycled(size_t size)
{
    auto& r = recycled();
    std::unique_lock lock(r.mutex);
    // Lower is better: the exact size, then the smallest that serves, then the largest with room to grow (the
    // fewest pages to add); rank 3 will not do.
    auto key = [size](const std::vector<uint8_t>& kept) {
        const auto held = int64_t(kept.size());
        if (kept.size() == size)
            return std::pair<int, int64_t>(0, 0);
        if (serves(kept.size(), size))
            return std::pair<int, int64_t>(1, held);
        if (kept.capacity() >= size && kept.size() / 2 <= size)
            return std::pair<int, int64_t>(2, -held);
        return std::pair<int, int64_t>(3, 0);
    };
    const auto best = std::min_element(
        r.buffers.begin(), r.buffers.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    if (best == r.buffers.end() || key(*best).first == 3)
        return {};
    const bool grown = best->size() < size;
    Taken taken { std::move(*best), grown };
    r.buffers.erase(best);
    lock.unlock();
    if (taken.grown) {
        adviseHugePages(taken.bytes.data(), size);
        faultIn(taken.bytes.data() + taken.bytes.size(), taken.bytes.data() + size);
    }
    taken.bytes.resize(size);
    return taken;
}

size_t keptTotal(const std::vector<std::vector<uint8_t>>& buffers)
{
    size_t total = 0;
    for (const auto& kept : buffers)
        total += kept.size();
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
        Taken kept = takeRecycled(size);
        // A picture of another size: the other kept ones would only add to the peak.
        if (kept.bytes.size() != size || kept.grown)
            releaseRecycledBytes();
        latestSize = size;
        if (kept.bytes.size() == size) {
            if (cleared)
                clearInParallel(kept.bytes);
            return std::move(kept.bytes);
        }
    }
    std::vector<uint8_t> bytes = pictureRoom(size);
    if (size >= kPrefaultBytes)
        faultIn(bytes.data(), bytes.data() + size);
    bytes.resize(size);
    return bytes;
}

} // namespace

std::vector<uint8_t> pictureRoom(size_t size)
{
    std::vector<uint8_t> bytes;
    if (size < kPrefaultBytes) {
        bytes.reserve(size);
        return bytes;
    }
    // Only pictures that may be kept get room to grow; room never written costs address space, not memory.
    const size_t room = size <= kKeptBytes ? size / kRoomDivisor * kRoomMultiple + kRoomMultiple : size;
    try {
        bytes.reserve(room);
    } catch (const std::bad_alloc&) {
        // Where address space is limited, the picture alone.
        bytes.reserve(size);
    }
    adviseHugePages(bytes.data(), size);
    return bytes;
}

std::vector<uint8_t> prefaultedZeroBytes(size_t size) { return prefaultedBytes(size, true); }

std::vector<uint8_t> prefaultedBytesToOverwrite(size_t size) { return prefaultedBytes(size, false); }

void recycleBytes(std::vector<uint8_t>&& bytes)
{
    std::vector<uint8_t> taken = std::move(bytes);
    if (taken.size() < kPrefaultBytes || taken.size() > kKeptBytes || !recycling)
        return;
    // A buffer the pictures now being made would not take as it stands only adds to the next peak (the one a turn
    // left behind while the save encodes the turned photo).
    if (const size_t latest = latestSize; latest != 0 && !serves(taken.size(), latest))
        return;
    // The oldest make room, and are freed after the lock is let go.
    std::vector<std::vector<uint8_t>> dropped;
    auto& r = recycled();
    std::lock_guard lock(r.mutex);
    r.buffers.push_back(std::move(taken));
    size_t total = keptTotal(r.buffers);
    while (r.buffers.size() > kKeptBuffers || total > kKeptBytes) {
        total -= r.buffers.front().size();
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
