/*
 * Limits an image to a rectangle: a region wholly within the crop is passed straight to the input.
 * For one crossing the edge, the output is zeroed and just the shared part is rendered and copied
 * in. Building a crop yields null when nothing overlaps.
 */
#include "platform/imaging/CropNode.h"

#include <cstring>

namespace qv {

ImageNodePtr CropNode::make(ImageNodePtr input, const IntRect& rect)
{
    if (!input)
        return nullptr;
    IntRect extent = input->extent().intersected(rect);
    if (extent.isEmpty())
        return nullptr;
    if (extent == input->extent())
        return input;
    return std::make_shared<CropNode>(std::move(input), extent);
}

CropNode::CropNode(ImageNodePtr input, const IntRect& extent)
    : ImageNode(extent)
    , m_input(std::move(input))
{
}

void CropNode::render(const IntRect& region, float* out) const
{
    const IntRect inside = region.intersected(m_extent);
    if (inside == region) {
        m_input->render(region, out);
        return;
    }
    std::memset(out, 0, size_t(region.area()) * 4 * sizeof(float));
    if (inside.isEmpty())
        return;
    auto part = renderRegion(*m_input, inside);
    // With the region at x 0 and the shared part at x 3, each copied row starts 3 pixels, or 12
    // floats, into its output row.
    for (int row = 0; row < inside.height; ++row)
        std::memcpy(out + (size_t(inside.y - region.y + row) * size_t(region.width) + size_t(inside.x - region.x)) * 4,
            part.data() + size_t(row) * size_t(inside.width) * 4, size_t(inside.width) * 4 * sizeof(float));
}

void CropNode::renderRows(const IntRect& region, const RowsSink& sink) const
{
    // Inside the crop the input's rows are the crop's.
    if (region.intersected(m_extent) == region)
        m_input->renderRows(region, sink);
    else
        ImageNode::renderRows(region, sink);
}

} // namespace qv
