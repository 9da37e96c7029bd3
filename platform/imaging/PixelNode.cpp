#include "platform/imaging/PixelNode.h"

namespace qv {

ImageNodePtr PixelNode::make(ImageNodePtr input, PixelOp op)
{
    if (!input || !op)
        return input;
    if (auto stages = std::dynamic_pointer_cast<const PixelNode>(input)) {
        auto ops = stages->m_ops;
        ops.push_back(std::move(op));
        return std::make_shared<PixelNode>(stages->m_input, std::move(ops));
    }
    return std::make_shared<PixelNode>(std::move(input), std::vector<PixelOp> { std::move(op) });
}

PixelNode::PixelNode(ImageNodePtr input, std::vector<PixelOp> ops)
    : ImageNode(input->extent())
    , m_input(std::move(input))
    , m_ops(std::move(ops))
{
}

void PixelNode::render(const IntRect& region, float* out) const
{
    m_input->render(region, out);
    const IntRect inside = region.intersected(m_extent);
    if (inside.isEmpty())
        return;
    const size_t stride = size_t(region.width) * 4;
    for (int y = inside.y; y < inside.maxY(); ++y) {
        float* row = out + size_t(y - region.y) * stride + size_t(inside.x - region.x) * 4;
        for (const auto& op : m_ops)
            op(row, inside.width, inside.x, y);
    }
}

} // namespace qv
