#pragma once

#include "platform/imaging/ImageNode.h"

#include <functional>

namespace qv {

// One per-pixel stage over a span of `n` pixels whose first pixel is (x, y).
using PixelOp = std::function<void(float* rgba, int n, int x, int y)>;

// A run of per-pixel stages. Stacking one on another fuses them: the render runs every stage over one row while it
// sits in cache, instead of one pass over the image per stage.
class PixelNode final : public ImageNode {
public:
    static ImageNodePtr make(ImageNodePtr input, PixelOp op);

    void render(const IntRect& region, float* out) const override;
    void prepare() const override { m_input->prepare(); }
    size_t stageCount() const { return m_ops.size(); }

    PixelNode(ImageNodePtr input, std::vector<PixelOp> ops);

private:
    ImageNodePtr m_input;
    std::vector<PixelOp> m_ops;
};

} // namespace qv
