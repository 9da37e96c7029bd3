/*
 * Runs per-pixel stages in order, in place, over rows the input has just written to the caller's
 * buffer. Stacking a stage builds a new node, and render gives the stages only the pixels inside
 * the extent.
 */
#include "platform/imaging/PixelNode.h"

#include "platform/imaging/SourceNode.h"

#include <algorithm>

namespace qv {

ImageNodePtr PixelNode::make(ImageNodePtr input, PixelOp op, bool separable)
{
    if (!input || !op)
        return input;
    // The new node sits on the run's own input, with the stage added last. The list is copied
    // because the existing node may be shared.
    if (auto stages = std::dynamic_pointer_cast<const PixelNode>(input)) {
        auto list = stages->m_stages;
        list.push_back({ std::move(op), separable });
        return std::make_shared<PixelNode>(stages->m_input, std::move(list));
    }
    return std::make_shared<PixelNode>(std::move(input), std::vector<Stage> { { std::move(op), separable } });
}

// The base reads the extent before input is moved from, so input must not be null.
PixelNode::PixelNode(ImageNodePtr input, std::vector<Stage> stages)
    : ImageNode(input->extent())
    , m_input(std::move(input))
    , m_stages(std::move(stages))
{
}

bool PixelNode::isSeparable() const
{
    return std::all_of(m_stages.begin(), m_stages.end(), [](const Stage& s) { return s.separable; });
}

void PixelNode::apply(float* rgba, int n, int x, int y) const
{
    for (const auto& stage : m_stages)
        stage.op(rgba, n, x, y);
}

void PixelNode::render(const IntRect& region, float* out) const
{
    const IntRect inside = region.intersected(m_extent);
    if (inside.isEmpty()) {
        m_input->render(region, out);
        return;
    }
    // A bitmap input is pulled a band of rows at a time so the stages find it still in cache; neighbourhood inputs
    // pay a margin per call and come whole.
    const size_t stride = size_t(region.width) * 4;
    constexpr int kBandPixels = 8192;
    const bool banded = dynamic_cast<const SourceNode*>(m_input.get()) != nullptr;
    // A region 1000 pixels wide gives bands of 8 rows; one wider than 8192 would give 0, hence the
    // minimum of 1.
    const int band = banded ? std::max(1, kBandPixels / region.width) : region.height;
    for (int y0 = 0; y0 < region.height; y0 += band) {
        IntRect part { region.x, region.y + y0, region.width, std::min(band, region.height - y0) };
        m_input->render(part, out + size_t(y0) * stride);
        for (int y = std::max(part.y, inside.y); y < std::min(part.maxY(), inside.maxY()); ++y)
            apply(out + size_t(y - region.y) * stride + size_t(inside.x - region.x) * 4, inside.width, inside.x, y);
    }
}

} // namespace qv
