#pragma once

#include "platform/imaging/vImageConvolution.h"

#include <cstdint>
#include <span>

namespace qv {

// A separable convolution of an 8-bit four-channel picture in place: `kernel` along the columns, each sum rounded
// and clamped to 8 bits, then the same kernel along the rows; pixels beyond the edges repeat the nearest edge. The
// result is exactly that of vImageConvolve_ARGB8888 with the n x 1 kernel into a second buffer and the 1 x n kernel
// back (kvImageEdgeExtend both times), without the second full-size buffer: the column pass keeps a window of the
// rows it still reads for each strip of columns. Runs on the worker pool.
//
// Refuses what vImageConvolve_ARGB8888 refuses (an even or empty kernel, a divisor of 0 or below, a buffer whose
// rows do not hold its width) with the same errors, leaving the picture untouched. When memory for the small
// working rows runs out (kvImageMemoryAllocationError) the picture may be partly convolved.
vImage_Error separableConvolve_ARGB8888(const vImage_Buffer& image, std::span<const int16_t> kernel, int32_t divisor);

} // namespace qv
