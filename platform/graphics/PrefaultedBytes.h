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
// An empty buffer with room reserved for a picture of `size` bytes, for one filled row by row (a decoder). From a few
// megabytes on, the room sits on huge pages (a picture's memory then faults in a 512th as often and is handed back
// many times faster), and one that may be kept has room for the same picture turned by any angle, which only takes
// memory once it is written: a turn after it has been let go of grows into it instead of faulting in new memory.
std::vector<uint8_t> pictureRoom(size_t size);
// A full-size buffer no longer used: the most recent few are kept for prefaultedZeroBytes (each edit makes a picture
// the size of the one it replaces), the rest freed, as is one that could not serve the latest size asked for as it
// stands. A kept one with room to grow also serves a larger picture, and the others are then let go of.
void recycleBytes(std::vector<uint8_t>&& bytes);
// The bytes the kept buffers hold.
size_t recycledBytesKept();
// Frees the kept buffers.
void releaseRecycledBytes();

} // namespace qv
