#pragma once

#include "platform/imaging/ImageNode.h"

namespace qv {

class CropNode final : public ImageNode {
public:
    // The input limited to `rect`; an integral input whose extent already lies inside is returned as it is.
    static ImageNodePtr make(ImageNodePtr input, const IntRect& rect);

    void render(const IntRect& region, float* out) const override;
    void renderRows(const IntRect& region, const RowsSink& sink) const override;
    int tileMargin() const override { return m_input->tileMargin(); }
    void prepare() const override { m_input->prepare(); }

    CropNode(ImageNodePtr input, const IntRect& extent);

private:
    ImageNodePtr m_input;
};

} // namespace qv
