#pragma once

#include "platform/imaging/ImageNode.h"

namespace qv {

// An image and a glow made from it, blended pixel by pixel; the extent is the union of both.
class BlendNode final : public ImageNode {
public:
    enum class Mode { Bloom, Gloom };

    static ImageNodePtr make(ImageNodePtr image, ImageNodePtr glow, Mode mode, float intensity);

    void render(const IntRect& region, float* out) const override;
    void prepare() const override;

    BlendNode(ImageNodePtr image, ImageNodePtr glow, Mode mode, float intensity);

private:
    ImageNodePtr m_image;
    ImageNodePtr m_glow;
    Mode m_mode { Mode::Bloom };
    float m_intensity { 0 };
};

} // namespace qv
