/*
 * Turns an image into flat square cells. make fixes the grid and the extent once; render then
 * finds the cells a region touches, samples the input once per cell and copies that colour to the
 * cell's pixels. Both assign a pixel by its centre, at +0.5, against the same grid origin, so
 * neighbouring regions agree on which cell a pixel belongs to.
 */
#include "platform/imaging/PixellateNode.h"

#include "platform/imaging/kernels/Kernels.h"

#include <cmath>

namespace qv {

namespace {
// A region whose sample points span more than this many input pixels fetches each sample's neighbourhood alone.
constexpr int64_t kMaxInputPixels = 1 << 20;
} // namespace

ImageNodePtr PixellateNode::make(ImageNodePtr input, double cx, double cy, double scale)
{
    // Written as a negated comparison so that a NaN scale is turned away too; an infinite one
    // passes and is capped below.
    if (!input || !(scale >= 1) || !std::isfinite(cx) || !std::isfinite(cy))
        return input;
    scale = std::min(scale, kMaxScale);
    // Keep the grid origin near the image so cell arithmetic stays exact.
    cx -= std::floor((cx - input->extent().x) / scale) * scale;
    // Moving by whole cells leaves the grid lines where they were: centre 105 with scale 10 and an
    // extent starting at 0 becomes 5.
    cy -= std::floor((cy - input->extent().y) / scale) * scale;
    const IntRect e = input->extent();
    // With origin 5, scale 10 and an input covering 0 to 100, the first cell starts at -5 and the
    // last ends at 105.
    double x0 = cx + std::floor((e.x + 0.5 - cx) / scale) * scale;
    double y0 = cy + std::floor((e.y + 0.5 - cy) / scale) * scale;
    double x1 = cx + (std::floor((e.maxX() - 0.5 - cx) / scale) + 1) * scale;
    double y1 = cy + (std::floor((e.maxY() - 0.5 - cy) / scale) + 1) * scale;
    // Pixels belong to the cell holding their centre, so the cells' pixel span is rounded, not rounded out.
    IntRect extent = IntRect::enclosing(
        CGRectMake(std::round(x0), std::round(y0), std::round(x1) - std::round(x0), std::round(y1) - std::round(y0)));
    if (extent.isEmpty())
        return input;
    return std::make_shared<PixellateNode>(std::move(input), cx, cy, scale, extent);
}

PixellateNode::PixellateNode(ImageNodePtr input, double cx, double cy, double scale, const IntRect& extent)
    : ImageNode(extent)
    , m_input(std::move(input))
    , m_centerX(cx)
    , m_centerY(cy)
    , m_scale(scale)
{
}

long long PixellateNode::cellOf(double v, double origin) const { return (long long)std::floor((v - origin) / m_scale); }

void PixellateNode::render(const IntRect& region, float* out) const
{
    const long long i0 = cellOf(region.x + 0.5, m_centerX), i1 = cellOf(region.maxX() - 0.5, m_centerX);
    const long long j0 = cellOf(region.y + 0.5, m_centerY), j1 = cellOf(region.maxY() - 0.5, m_centerY);
    const int cw = int(i1 - i0 + 1), ch = int(j1 - j0 + 1);
    auto centre = [&](long long i, double origin) { return origin + (double(i) + 0.5) * m_scale; };

    // One colour per cell, sampled bilinearly at its centre.
    std::vector<float> colours(size_t(cw) * size_t(ch) * 4);
    CGRect span = CGRectMake(centre(i0, m_centerX), centre(j0, m_centerY),
        centre(i1, m_centerX) - centre(i0, m_centerX), centre(j1, m_centerY) - centre(j0, m_centerY));
    // The span has no size when the region lies in one cell; growing it by a pixel keeps it from
    // being empty and takes in the bilinear neighbours. If nothing is left, the colours stay zero.
    IntRect roi = IntRect::enclosing(CGRectInset(span, -1, -1)).intersected(m_input->extent().inflated(1, 1));
    if (!roi.isEmpty() && roi.area() <= kMaxInputPixels) {
        auto pixels = renderRegion(*m_input, roi);
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
                kernels::sampleBilinear(pixels.data(), roi.width, roi.height, float(centre(i0 + i, m_centerX) - roi.x),
                    float(centre(j0 + j, m_centerY) - roi.y),
                    colours.data() + (size_t(j) * size_t(cw) + size_t(i)) * 4);
    } else if (!roi.isEmpty()) {
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) {
                double u = centre(i0 + i, m_centerX), v = centre(j0 + j, m_centerY);
                // The two pixels whose centres lie on either side of the sample: u = 10.3 gives
                // columns 9 and 10, centred at 9.5 and 10.5.
                IntRect cell { int(std::floor(u - 0.5)), int(std::floor(v - 0.5)), 2, 2 };
                auto pixels = renderRegion(*m_input, cell);
                kernels::sampleBilinear(pixels.data(), 2, 2, float(u - cell.x), float(v - cell.y),
                    colours.data() + (size_t(j) * size_t(cw) + size_t(i)) * 4);
            }
    }

    std::vector<int> cellColumn(size_t(region.width));
    for (int x = 0; x < region.width; ++x)
        cellColumn[size_t(x)] = int(cellOf(region.x + x + 0.5, m_centerX) - i0);
    for (int y = 0; y < region.height; ++y) {
        const float* rowColours = colours.data() + size_t(cellOf(region.y + y + 0.5, m_centerY) - j0) * size_t(cw) * 4;
        float* row = out + size_t(y) * size_t(region.width) * 4;
        // The region may reach past the extent, where transparent pixels must still be written.
        const bool inside = region.y + y >= m_extent.y && region.y + y < m_extent.maxY();
        for (int x = 0; x < region.width; ++x) {
            const int px = region.x + x;
            const float* c = rowColours + size_t(cellColumn[size_t(x)]) * 4;
            bool in = inside && px >= m_extent.x && px < m_extent.maxX();
            for (int k = 0; k < 4; ++k)
                row[4 * x + k] = in ? c[k] : 0.0f;
        }
    }
}

} // namespace qv
