#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/imaging/ImageNode.h"
#include "platform/imaging/kernels/Kernels.h"

namespace qv {

// The leaf of every recipe: an 8-bit bitmap, decoded from sRGB to linear light row by row as regions ask for it.
// The bitmap's top row is the extent's top (y = height - 1).
class SourceNode final : public ImageNode {
public:
    // Nullptr for a null or empty image.
    static ImageNodePtr make(CGImageRef image);

    void render(const IntRect& region, float* out) const override;
    // The 8-bit pixels of row y (extent coordinates, y upwards) from column x on, and their layout.
    const uint8_t* row8(int y, int x, kernels::Layout8& layout) const;

    explicit SourceNode(CGImageRef image, std::shared_ptr<const std::vector<uint8_t>> converted);

private:
    CGImageRef m_image;
    // Premultiplied BGRA copy for layouts the row decoder does not read directly.
    std::shared_ptr<const std::vector<uint8_t>> m_converted;
};

} // namespace qv
