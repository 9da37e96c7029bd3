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
    // `separable`: on opaque pixels the stage maps each colour channel on its own, whatever the position, and keeps
    // alpha at 1. A run of such stages over an 8-bit source renders through one table per channel.
    static ImageNodePtr make(ImageNodePtr input, PixelOp op, bool separable = false);

    void render(const IntRect& region, float* out) const override;
    int tileMargin() const override { return m_input->tileMargin(); }
    void prepare() const override { m_input->prepare(); }
    size_t stageCount() const { return m_stages.size(); }
    const ImageNodePtr& input() const { return m_input; }
    bool isSeparable() const;
    // Every stage in order over one span.
    void apply(float* rgba, int n, int x, int y) const;

    struct Stage {
        PixelOp op;
        bool separable { false };
    };
    PixelNode(ImageNodePtr input, std::vector<Stage> stages);

private:
    ImageNodePtr m_input;
    std::vector<Stage> m_stages;
};

} // namespace qv
