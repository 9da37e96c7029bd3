/*
 * Renders the image straight into the caller's buffer and the glow into scratch over the same
 * region, then blends the glow in row by row with the kernel the mode picks.
 */
#include "platform/imaging/BlendNode.h"

#include "platform/imaging/kernels/Kernels.h"

namespace qv {

ImageNodePtr BlendNode::make(ImageNodePtr image, ImageNodePtr glow, Mode mode, float intensity)
{
    // A missing glow leaves the image as it was; a missing image comes back as null.
    if (!image || !glow)
        return image;
    return std::make_shared<BlendNode>(std::move(image), std::move(glow), mode, intensity);
}

// The base is initialised first, so both extents are read before the pointers are moved from.
BlendNode::BlendNode(ImageNodePtr image, ImageNodePtr glow, Mode mode, float intensity)
    : ImageNode(image->extent().united(glow->extent()))
    , m_image(std::move(image))
    , m_glow(std::move(glow))
    , m_mode(mode)
    , m_intensity(intensity)
{
}

void BlendNode::prepare() const
{
    m_image->prepare();
    m_glow->prepare();
}

void BlendNode::render(const IntRect& region, float* out) const
{
    m_image->render(region, out);
    ScratchFloats glow(size_t(region.area()) * 4);
    m_glow->render(region, glow.data());
    const size_t stride = size_t(region.width) * 4;
    for (int y = 0; y < region.height; ++y) {
        if (m_mode == Mode::Bloom)
            kernels::bloomBlend(out + size_t(y) * stride, glow.data() + size_t(y) * stride, region.width, m_intensity);
        else
            kernels::gloomBlend(out + size_t(y) * stride, glow.data() + size_t(y) * stride, region.width, m_intensity);
    }
}

} // namespace qv
