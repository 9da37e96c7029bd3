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
    // A turn straight from a bitmap hands on a row at a time, keeping only the source rows a few rows read.
    void renderRows(const IntRect& region, const RowsSink& sink) const override;
    void prepare() const override { m_input->prepare(); }

    AffineNode(ImageNodePtr input, const CGAffineTransform& transform, const IntRect& extent);

private:
    void renderPart(const IntRect& region, float* out, size_t outStride) const;
    void renderPixelByTaps(const IntRect& region, float* out) const;
    void renderSeparable(const IntRect& region, float* out, size_t outStride) const;
    // The input region a render of `region` reads: its preimage with a margin for the bilinear taps.
    IntRect sourceRegion(const IntRect& region) const;
    // One-tap samples straight from a bitmap input, which need not be decoded whole.
    bool turnsBitmap() const;
    // Resamples `region` from the bitmap input a strip of rows at a time, keeping only the source rows of `roi` that
    // the strip reads; into `out` or, given a sink, a row at a time into a buffer handed to it.
    void renderTurnedStrips(
        const IntRect& region, const IntRect& roi, float* out, size_t outStride, const RowsSink* sink) const;

    ImageNodePtr m_input;
    CGAffineTransform m_transform;
    CGAffineTransform m_inverse;
    int m_tapsX { 1 }, m_tapsY { 1 };
    bool m_integerTranslation { false };
    bool m_axisAligned { false };
};

} // namespace qv
