#pragma once

#include "platform/imaging/ImageNode.h"
#include "platform/imaging/kernels/Kernels.h"

#include <functional>
#include <mutex>

namespace qv {

class SourceNode;

// Gaussian blur; the extent grows by the blur's reach (three sigma) on every side. Large sigmas blur a copy
// reduced by a power of two (box average down, Gaussian, bilinear up, with sigma corrected for both), so the cost
// per pixel stays flat as sigma grows. From a reduction of 8 the reduced blur is made once per render and every
// tile samples it; below that each tile blurs the part it needs.
class BlurNode final : public ImageNode {
public:
    // The input itself for sigma <= 0 or a non-number; sigma is capped at kMaxSigma.
    static ImageNodePtr make(ImageNodePtr input, double sigma);
    static int reachFor(double sigma);

    static constexpr double kMaxSigma = 1000;

    void render(const IntRect& region, float* out) const override;
    void renderRows(const IntRect& region, const RowsSink& sink) const override;
    void prepare() const override;
    int tileMargin() const override;

    BlurNode(ImageNodePtr input, double sigma);

private:
    struct Cells {
        int width { 0 }, height { 0 };
        const float* pixels { nullptr };
    };
    // Reduced-grid cells [i0, i1] x [j0, j1], blurred, from the input, into out (i1 - i0 + 1 pixels a row).
    void blurCells(int i0, int j0, int i1, int j1, float* out) const;
    // Reduced rows cj0 .. cj0 + count - 1 of cells ci0 .. ci0 + cw - 1, box-averaged from the input and passed along
    // the rows into `horizontal` (ow pixels a row), for a reduction above 1.
    void reduceRows(int ci0, int cw, int cj0, int count, float* horizontal, int ow) const;
    // Adds full-size row y of the bitmap input, from column x0 on, to the cw cells of cellRow, decoding its 8-bit
    // pixels as they are summed.
    void boxSourceRow(int y, int x0, int cw, float* cellRow) const;
    // The pass down the columns: oh rows of ow pixels from oh + taps - 1 rows of `horizontal`.
    void columnPass(const float* horizontal, int ow, int oh, float* out) const;
    // The reduced cells [i0, i1] x [j0, j1] a region of the output interpolates between.
    struct CellRange {
        int i0 { 0 }, j0 { 0 }, i1 { 0 }, j1 { 0 };
    };
    CellRange cellsFor(const IntRect& inside) const;
    // For a reduction above 1: the blurred cells `inside` interpolates between, and the index of their first, handed
    // to `use` (the whole image's, made once, from a reduction of 8; else the region's own).
    void withReducedCells(const IntRect& inside, const std::function<void(const Cells&, int, int)>& use) const;
    // Bilinear enlargement of `cells` (whose first is cell (i0, j0)) over `region`: the cells and weights of its
    // columns, then rows first .. first + count - 1 of it into out.
    using Columns = kernels::UpsampleColumns;
    Columns upsampleColumns(const Cells& cells, int i0, const IntRect& region) const;
    void upsampleRows(const Cells& cells, int j0, const IntRect& region, const Columns& columns, int first, int count,
        float* out) const;
    void upsample(const Cells& cells, int i0, int j0, const IntRect& region, float* out) const;

    ImageNodePtr m_input;
    // The input when it is a bitmap, whose rows the reduction reads without decoding them to a buffer first.
    const SourceNode* m_source { nullptr };
    int m_factor { 1 };
    std::vector<float> m_taps;
    mutable std::once_flag m_wholeOnce;
    mutable int m_wholeWidth { 0 };
    mutable int m_wholeHeight { 0 };
    mutable std::vector<float> m_whole;
};

} // namespace qv
