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
    if (image->isMask() || !directLayout(image->pixelFormat())) {
        converted = image->premultipliedBGRA();
        if (!converted || converted->size() < image->width() * image->height() * 4)
            return nullptr;
    }
    return std::make_shared<SourceNode>(std::move(image), std::move(converted));
}

SourceNode::SourceNode(CGImageRef image, std::shared_ptr<const std::vector<uint8_t>> converted)
    : ImageNode({ 0, 0, int(image->width()), int(image->height()) })
    , m_image(std::move(image))
    , m_converted(std::move(converted))
{
}

void SourceNode::render(const IntRect& region, float* out) const
{
    const IntRect inside = region.intersected(m_extent);
    if (inside != region)
        std::memset(out, 0, size_t(region.area()) * 4 * sizeof(float));
    if (inside.isEmpty())
        return;
    const int height = m_extent.height;
    const size_t stride = size_t(region.width) * 4;
    for (int y = inside.y; y < inside.maxY(); ++y) {
        size_t sourceRow = size_t(height - 1 - y);
        float* dst = out + size_t(y - region.y) * stride + size_t(inside.x - region.x) * 4;
        if (m_converted) {
            const uint8_t* src = m_converted->data() + (sourceRow * size_t(m_extent.width) + size_t(inside.x)) * 4;
            kernels::unpack8(src, kernels::Layout8::PremultipliedBGRA, inside.width, dst);
        } else {
            auto layout = *directLayout(m_image->pixelFormat());
            size_t bpp = layout == kernels::Layout8::Grey ? 1 : 4;
            const uint8_t* src = m_image->row(sourceRow) + size_t(inside.x) * bpp;
            kernels::unpack8(src, layout, inside.width, dst);
        }
    }
}

} // namespace qv
