#pragma once

#include "platform/imaging/ImageNode.h"

namespace qv {

// Square cells of side `scale` on a grid through `center`; each cell takes the input's colour at the cell's centre.
// The extent widens to the whole cells the input touches; cells whose centre lies outside the input come out
// transparent.
class PixellateNode final : public ImageNode {
public:
    // The input itself for a cell below one pixel or a non-number (nothing to pixellate).
    static ImageNodePtr make(ImageNodePtr input, double centerX, double centerY, double scale);

    static constexpr double kMaxScale = 1 << 20;

    void render(const IntRect& region, float* out) const override;
    void prepare() const override { m_input->prepare(); }

    PixellateNode(ImageNodePtr input, double centerX, double centerY, double scale, const IntRect& extent);

private:
    long long cellOf(double v, double origin) const;

    ImageNodePtr m_input;
    double m_centerX { 0 }, m_centerY { 0 }, m_scale { 1 };
};

} // namespace qv
