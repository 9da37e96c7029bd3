#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class UIImage;

// Bitmap helpers for the editor's images. Sizes are in points of the image's size. Helpers that build their result
// in a Core Graphics bitmap answer images of scale 1, orientation up. A null image, or a size that leaves no
// pixels, answers nullptr. All are safe on any thread.

// The image redrawn at scale 1 with its orientation applied: pixel size equals point size.
std::shared_ptr<UIImage> decode(const std::shared_ptr<UIImage>& image);
std::shared_ptr<UIImage> fastImageWithData(std::span<const uint8_t> data);
std::shared_ptr<UIImage> fastImageWithContentsOfFile(const std::string& devicePath);
// An independent bitmap copy, normalised to scale 1 and orientation up.
std::shared_ptr<UIImage> deepCopyQuillora(const std::shared_ptr<UIImage>& image);

// Device grey, no alpha, of the truncated point size; the stored picture is drawn as it is (orientation not applied).
std::shared_ptr<UIImage> grayScaleImageQuillora(const std::shared_ptr<UIImage>& image);
// The image drawn into a bitmap of the truncated size with its orientation undone (mirrored orientations are
// turned like their plain counterparts, not flipped).
std::shared_ptr<UIImage> resizeQuillora(const std::shared_ptr<UIImage>& image, CGSize size);
// Scaled by the smaller axis ratio.
std::shared_ptr<UIImage> aspectFitQuillora(const std::shared_ptr<UIImage>& image, CGSize size);
std::shared_ptr<UIImage> aspectFillQuillora(const std::shared_ptr<UIImage>& image, CGSize size);
// Scaled to cover the size, centred, cropped; the offset shifts the window along the axis with excess (toward the
// right or the top for a positive offset), or vertically when neither has any.
std::shared_ptr<UIImage> aspectFill(const std::shared_ptr<UIImage>& image, CGSize size, CGFloat offset);
// The part inside the rectangle at the image's own scale; parts outside the image come out transparent.
std::shared_ptr<UIImage> cropQuillora(const std::shared_ptr<UIImage>& image, CGRect rect);
// The image through the mask read as grey: transparent where the mask is white, unchanged where it is black.
std::shared_ptr<UIImage> maskedImageQuillora(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask);

// An opaque Gaussian-blurred copy; level 0 to 1 (clamped) is a kernel of up to 10% of the shorter side. The
// picture goes through a JPEG round trip at full quality first, so even level 0 answers the JPEG-decoded pixels.
// Nullptr only when memory runs out or the convolution fails (logged).
std::shared_ptr<UIImage> gaussBlurQuillora(const std::shared_ptr<UIImage>& image, CGFloat level);

namespace qv {
// The blur's integer kernel for a level and an image size in points: b = (int)(0.1 x level x shorter side) made
// even, n = b + 1 weights (int)(exp(-(i - r)^2 / (2 sigma^2)) x 255) with r = n / 2 and sigma = r / 3; a single 255
// for b = 0. The divisor is the sum.
struct BlurKernel {
    std::vector<int16_t> weights;
    int32_t divisor { 0 };
};
BlurKernel gaussBlurKernel(CGFloat level, CGSize size);

// A JPEG round trip at `quality` (0 to 100) of a premultiplied BGRA (or BGRX) picture, as tight BGRX rows whose
// skipped byte is 255 (as the decoder writes them), made in bands of `bandRows` rows (a multiple of 8) encoded and
// decoded on their own, in parallel. At qualities that keep full chroma (90 and up) every 8 x 8 block is coded by
// itself, so the bands give the pixels of the whole picture's round trip. Nothing for any other layout, or when
// memory runs out.
std::optional<std::vector<uint8_t>> jpegRoundTripBGRX(const CGImage& bgra, int quality, size_t bandRows);
} // namespace qv
