/*
 * Serves an 8-bit bitmap as float pixels for any region asked of it. make() settles once whether
 * rows come straight from the image or from a premultiplied BGRA copy, and row8() and render()
 * rely on that choice.
 */
#include "platform/imaging/SourceNode.h"

#include "platform/imaging/kernels/Kernels.h"

#include <cstring>

namespace qv {

namespace {

std::optional<kernels::Layout8> directLayout(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA:
        return kernels::Layout8::PremultipliedBGRA;
    case PixelFormat::BGRAStraight:
        return kernels::Layout8::StraightBGRA;
    case PixelFormat::BGRX:
        return kernels::Layout8::BGRX;
    case PixelFormat::Gray:
        return kernels::Layout8::Grey;
    default:
        return std::nullopt;
    }
}

} // namespace

ImageNodePtr SourceNode::make(CGImageRef image)
{
    if (!image || image->width() == 0 || image->height() == 0 || !image->dataProvider())
        return nullptr;
    if (!imageSizeIsSane(image->width(), image->height()))
        return nullptr;
    std::shared_ptr<const std::vector<uint8_t>> converted;
    // A mask takes the copy whatever its pixel format. Without a copy the format must have a
    // direct layout, because row8() dereferences directLayout() unchecked.
    if (image->isMask() || !directLayout(image->pixelFormat())) {
        converted = image->premultipliedBGRA();
        if (!converted || converted->size() < image->width() * image->height() * 4)
            return nullptr;
    }
    return std::make_shared<SourceNode>(std::move(image), std::move(converted));
}

// The base is initialised first, so the size is read before the image is moved from.
SourceNode::SourceNode(CGImageRef image, std::shared_ptr<const std::vector<uint8_t>> converted)
    : ImageNode({ 0, 0, int(image->width()), int(image->height()) })
    , m_image(std::move(image))
    , m_converted(std::move(converted))
{
}

const uint8_t* SourceNode::row8(int y, int x, kernels::Layout8& layout) const
{
    // Extent y runs upwards but rows are stored top first: with height 10, y = 9 reads row 0.
    const size_t sourceRow = size_t(m_extent.height - 1 - y);
    if (m_converted) {
        layout = kernels::Layout8::PremultipliedBGRA;
        return m_converted->data() + (sourceRow * size_t(m_extent.width) + size_t(x)) * 4;
    }
    layout = *directLayout(m_image->pixelFormat());
    return m_image->row(sourceRow) + size_t(x) * (layout == kernels::Layout8::Grey ? 1 : 4);
}

void SourceNode::render(const IntRect& region, float* out) const
{
    const IntRect inside = region.intersected(m_extent);
    if (inside != region)
        clearOutside(out, region, m_extent);
    if (inside.isEmpty())
        return;
    const size_t stride = size_t(region.width) * 4;
    kernels::Layout8 layout;
    for (int y = inside.y; y < inside.maxY(); ++y) {
        const uint8_t* src = row8(y, inside.x, layout);
        // Output is addressed relative to the region: if region.x is -2 and inside.x is 0, each
        // row starts 8 floats in.
        kernels::unpack8(
            src, layout, inside.width, out + size_t(y - region.y) * stride + size_t(inside.x - region.x) * 4);
    }
}

} // namespace qv
