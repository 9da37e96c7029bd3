#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// `size` zero bytes for a full-size picture about to be filled. From a few megabytes on, a buffer of about that size
// let go of by recycleBytes is taken again, cleared on the worker pool; otherwise every core of the pool faults the
// pages of a new one in first, on huge pages where the kernel offers them: faulting tens of megabytes page by page on
// one thread costs more than most renders, and even in parallel it costs more than the render of a simple filter.
// Throws std::bad_alloc as a vector does.
std::vector<uint8_t> prefaultedZeroBytes(size_t size);
// As prefaultedZeroBytes for a caller that writes every byte itself: a kept buffer comes back as it was left, without
// the clearing pass.
std::vector<uint8_t> prefaultedBytesToOverwrite(size_t size);
// Asks for huge pages under the reserved room of a full-size picture (a few megabytes on; nothing for less). A
// picture's memory then faults in a few hundred times instead of thousands, and is handed back as fast when freed;
// every full-size buffer sooner or later serves a render or is let go of, so it matters for all of them.
void adviseHugePages(const void* data, size_t size);
// A full-size buffer no longer used: the most recent few are kept for prefaultedZeroBytes (each edit makes a picture
// the size of the one it replaces), the rest freed, as is one that could not serve the latest size asked for.
void recycleBytes(std::vector<uint8_t>&& bytes);
// The bytes the kept buffers hold.
size_t recycledBytesKept();
// Frees the kept buffers.
void releaseRecycledBytes();

} // namespace qv
