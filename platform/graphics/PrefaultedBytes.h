#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// `size` zero bytes for a full-size picture about to be filled. From a few megabytes on, every core of the worker
// pool faults the pages in first, on huge pages where the kernel offers them: faulting tens of megabytes page by
// page on one thread costs more than most renders. Throws std::bad_alloc as a vector does.
std::vector<uint8_t> prefaultedZeroBytes(size_t size);

} // namespace qv
