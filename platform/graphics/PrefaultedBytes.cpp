#include "platform/graphics/PrefaultedBytes.h"

#include "platform/foundation/WorkerPool.h"

#include <sys/mman.h>

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kPrefaultBytes = size_t(8) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

} // namespace

std::vector<uint8_t> prefaultedZeroBytes(size_t size)
{
    std::vector<uint8_t> bytes;
    if (size >= kPrefaultBytes) {
        bytes.reserve(size);
        const uintptr_t start = uintptr_t(bytes.data()), end = start + size;
        const uintptr_t hugeStart = (start + kHugePage - 1) & ~(kHugePage - 1), hugeEnd = end & ~(kHugePage - 1);
        if (hugeEnd > hugeStart)
            madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        const uintptr_t pageStart = (start + 4095) & ~uintptr_t(4095), pageEnd = end & ~uintptr_t(4095);
        if (pageEnd > pageStart) {
            const uintptr_t chunk = kHugePage;
            const auto chunks = int64_t((pageEnd - pageStart + chunk - 1) / chunk);
            // Failure (an older kernel) only means the pages fault in later, as they would have anyway.
            parallelFor(0, chunks, 1, [&](int64_t i) {
                uintptr_t a = pageStart + uintptr_t(i) * chunk, b = std::min(pageEnd, a + chunk);
                madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
            });
        }
#endif
    }
    bytes.resize(size);
    return bytes;
}

} // namespace qv
