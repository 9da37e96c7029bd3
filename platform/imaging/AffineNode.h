#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/imaging/ImageNode.h"

namespace qv {

// The input mapped through an affine transform, sampled bilinearly, with an area footprint when it shrinks.
// Whole-pixel translations are exact. Pixels outside the input are transparent, so turned edges come out smooth.
class AffineNode final : public ImageNode {
public:
    // Nullptr (no image) for a singular or non-finite transform.
    static ImageNodePtr make(ImageNodePtr input, const CGAffineTransform& transform);

    void render(const IntRect& region, float* out) const override;
    void prepare() const override { m_input->prepare(); }

    AffineNode(ImageNodePtr input, const CGAffineTransform& transform, const IntRect& extent);

private:
    void renderPart(const IntRect& region, float* out, size_t outStride) const;
    void renderPixelByTaps(const IntRect& region, float* out) const;
    void renderSeparable(const IntRect& region, float* out, size_t outStride) const;
    // Fills the rows of `roi` from a bitmap input only where the one-tap samples of `region` read them.
    bool readTurnedSource(const IntRect& region, const IntRect& roi, float* source) const;

    ImageNodePtr m_input;
    CGAffineTransform m_transform;
    CGAffineTransform m_inverse;
    int m_tapsX { 1 }, m_tapsY { 1 };
    bool m_integerTranslation { false };
    bool m_axisAligned { false };
};

} // namespace qv
