#pragma once

#include "platform/imaging/vImageConvolution.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The same convolution of a picture whose rows are still to be made: fill(band) writes rows [band x bandRows, band x
// bandRows + bandRows) (fewer in the last band) and says whether it could. The bands are filled on the worker pool
// while the two passes work through the rows already there, so that no pass waits for the whole picture and rows are
// convolved while still in the caches. A band that cannot be filled (or a bandRows of 0) gives
// kvImageInvalidParameter, the picture then partly made. The other errors are those above, given before any band is
// filled.
vImage_Error separableConvolveArriving_ARGB8888(const vImage_Buffer& image, std::span<const int16_t> kernel,
    int32_t divisor, size_t bandRows, const std::function<bool(size_t band)>& fill);

} // namespace qv
