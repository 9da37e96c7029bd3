#pragma once

#include <cstddef>
#include <cstdint>

// Integer convolution of 8-bit four-channel images, the device's image-convolution interface.
//
// Semantics of vImageConvolve_ARGB8888:
// - The destination is the region of interest: destination pixel (x, y) is computed around source pixel
//   (x + srcOffsetToROI_X, y + srcOffsetToROI_Y); the region must lie inside the source.
// - The kernel is kernel_height rows of kernel_width weights, row-major, both sizes odd. It is applied without
//   flipping: weight [ky][kx] multiplies the source pixel at (x + kx - kernel_width / 2, y + ky - kernel_height / 2).
// - All four channels are convolved alike (unless kvImageLeaveAlphaUnchanged, which copies the first byte of each
//   pixel from the source).
// - Each channel's sum S is divided by the positive divisor D rounding half up, floor((S + D / 2) / D) with D / 2
//   truncated, then clamped to 0..255. A divisor of 0 or below is refused.
// - Pixels outside the source are taken from its nearest edge (kvImageEdgeExtend) or are backgroundColor
//   (kvImageBackgroundColorFill). Exactly one edge style must be given.
// - The work runs on every core unless kvImageDoNotTile is given. tempBuffer is accepted and not needed; with
//   kvImageGetTempBufferSize the call returns the size it needs, 0.
// - Source and destination must not overlap.

using vImagePixelCount = unsigned long;
using vImage_Error = long;
using vImage_Flags = uint32_t;
using Pixel_8888 = uint8_t[4];

struct vImage_Buffer {
    void* data { nullptr };
    vImagePixelCount height { 0 };
    vImagePixelCount width { 0 };
    size_t rowBytes { 0 };
};

enum : vImage_Error {
    kvImageNoError = 0,
    kvImageRoiLargerThanInputBuffer = -21766,
    kvImageInvalidKernelSize = -21767,
    kvImageInvalidEdgeStyle = -21768,
    kvImageInvalidOffset_X = -21769,
    kvImageInvalidOffset_Y = -21770,
    kvImageMemoryAllocationError = -21771,
    kvImageNullPointerArgument = -21772,
    kvImageInvalidParameter = -21773,
    kvImageBufferSizeMismatch = -21774,
    kvImageUnknownFlagsBit = -21775,
};

enum : vImage_Flags {
    kvImageNoFlags = 0,
    kvImageLeaveAlphaUnchanged = 1,
    kvImageCopyInPlace = 2,
    kvImageBackgroundColorFill = 4,
    kvImageEdgeExtend = 8,
    kvImageDoNotTile = 16,
    kvImageHighQualityResampling = 32,
    kvImageTruncateKernel = 64,
    kvImageGetTempBufferSize = 128,
};

// Returns kvImageNoError, or the error that stopped it with the destination untouched. Edge styles other than
// kvImageEdgeExtend and kvImageBackgroundColorFill are refused with kvImageInvalidEdgeStyle.
vImage_Error vImageConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer,
    vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y, const int16_t* kernel, uint32_t kernel_height,
    uint32_t kernel_width, int32_t divisor, const Pixel_8888 backgroundColor, vImage_Flags flags);
