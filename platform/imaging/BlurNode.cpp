/*
 * Blurs an image with a Gaussian split into a pass along rows and a pass down columns. For larger
 * sigmas the input is first averaged into square cells of m_factor pixels, the cells are blurred,
 * and the result is enlarged bilinearly. Cells are counted from the origin of m_extent, not of the
 * requested region, so neighbouring tiles work from the same grid. Below kWholeImageFactor each
 * request blurs just the cells it needs; from there on prepare() blurs all the cells once and
 * later renders share them.
 */
#include "platform/imaging/BlurNode.h"

#include "platform/imaging/SourceNode.h"
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {
// Reached at sigma 32. The kept reduction then has about one cell for 64 pixels or more.
constexpr int kWholeImageFactor = 8;
// Must not exceed kSpan in boxSourceRow, whose fixed buffer holds at least one cell's width of
// pixels.
constexpr int kMaxFactor = 64;
} // namespace

int BlurNode::reachFor(double sigma) { return int(std::ceil(3.0 * std::min(sigma, kMaxSigma))); }

ImageNodePtr BlurNode::make(ImageNodePtr input, double sigma)
{
    // Written as !(sigma > 0) so that NaN also returns the input unblurred.
    if (!input || !(sigma > 0) || reachFor(sigma) == 0)
        return input;
    return std::make_shared<BlurNode>(std::move(input), std::min(sigma, kMaxSigma));
}

// The cast gives null unless the input is a bitmap node. It reads m_input, which must therefore be
// initialised before m_source and which keeps the node alive.
BlurNode::BlurNode(ImageNodePtr input, double sigma)
    : ImageNode(input->extent().inflated(reachFor(sigma), reachFor(sigma)))
    , m_input(std::move(input))
    , m_source(dynamic_cast<const SourceNode*>(m_input.get()))
{
    // Picks the largest power of two no more than a quarter of sigma: sigma 20 gives 4, and
    // anything below 8 stays at 1.
    while (m_factor * 2 <= kMaxFactor && m_factor * 2 * 4 <= sigma)
        m_factor *= 2;
    // Box down and bilinear up add (3 f^2 - 1) / 12 of variance; the reduced Gaussian supplies the rest.
    double f = m_factor;
    double variance = sigma * sigma - (m_factor > 1 ? (3 * f * f - 1) / 12 : 0);
    // For sigma 20 and factor 4 the boxes account for 47 / 12 = 3.92, leaving 396.08, a reduced
    // sigma of about 4.98 and a radius of 15 cells. The floor of 0.0625 matters only without
    // reduction, where it keeps a tiny sigma at 0.25.
    double reducedSigma = std::sqrt(std::max(variance, 0.0625)) / f;
    m_taps = kernels::gaussianTaps(float(reducedSigma), std::max(1, int(std::ceil(3 * reducedSigma))));
}

// Blurs the cells i0..i1 by j0..j1, both ends included, and writes them tightly packed to `out`.
// Indices may be negative or run past the extent, where the input is read as transparent.
void BlurNode::blurCells(int i0, int j0, int i1, int j1, float* out) const
{
    const int f = m_factor;
    const int radius = int(m_taps.size() / 2);
    // Reduced input cells with the taps' margin.
    const int ci0 = i0 - radius, cj0 = j0 - radius;
    const int cw = (i1 - i0 + 1) + 2 * radius, ch = (j1 - j0 + 1) + 2 * radius;

    // The horizontal pass runs as each reduced row is complete, so the reduced input never exists whole.
    const int ow = i1 - i0 + 1, oh = j1 - j0 + 1;
    // As narrow as the output but still with the margin rows above and below, which the column
    // pass consumes.
    ScratchFloats horizontal(size_t(ow) * size_t(ch) * 4);
    if (f == 1) {
        IntRect full { m_extent.x + ci0, m_extent.y + cj0, cw, ch };
        ScratchFloats cells(size_t(full.area()) * 4);
        m_input->render(full, cells.data());
        for (int y = 0; y < ch; ++y)
            kernels::convolveRow(
                cells.data() + size_t(y) * size_t(cw) * 4, horizontal.data() + size_t(y) * size_t(ow) * 4, ow, m_taps);
    } else {
        reduceRows(ci0, cw, cj0, ch, horizontal.data(), ow);
    }
    columnPass(horizontal.data(), ow, oh, out);
}

// Writes `count` rows of `ow` cells, already reduced and filtered across. `cw` must be `ow` plus
// the taps' radius on both sides. A cell row depends on nothing outside its own f pixel rows, so
// callers may split the rows between threads.
void BlurNode::reduceRows(int ci0, int cw, int cj0, int count, float* horizontal, int ow) const
{
    const int f = m_factor;
    const IntRect full { m_extent.x + ci0 * f, m_extent.y + cj0 * f, cw * f, count * f };
    std::vector<float> cellRow(size_t(cw) * 4, 0.0f);
    const float norm = 1.0f / float(f * f);
    // Called after each pixel row; acts on the last of every f, such as rows 3 and 7 for f = 4.
    // The sums become averages, are filtered into their output row, and are cleared for the next
    // cell row.
    auto finishCellRow = [&](int row) {
        if ((row + 1) % f != 0)
            return;
        for (auto& v : cellRow)
            v *= norm;
        kernels::convolveRow(cellRow.data(), horizontal + size_t(row / f) * size_t(ow) * 4, ow, m_taps);
        std::fill(cellRow.begin(), cellRow.end(), 0.0f);
    };
    if (m_source) {
        for (int t = 0; t < full.height; ++t) {
            boxSourceRow(full.y + t, full.x, cw, cellRow.data());
            finishCellRow(t);
        }
        return;
    }
    // Sixteen full-size rows at a time keep the full-size buffer small whatever the reduction.
    constexpr int kBandRows = 16;
    ScratchFloats pixels(size_t(kBandRows) * size_t(full.width) * 4);
    for (int r = 0; r < full.height; r += kBandRows) {
        const int rows = std::min(kBandRows, full.height - r);
        m_input->render({ full.x, full.y + r, full.width, rows }, pixels.data());
        for (int t = 0; t < rows; ++t) {
            kernels::accumulateBox(
                pixels.data() + size_t(t) * size_t(full.width) * 4, full.width * 4, 1, cellRow.data(), cw, f);
            // The row number runs on across bands, because a cell row can be taller than one: at f
            // = 64 its sums build up over four bands.
            finishCellRow(r + t);
        }
    }
}

// Adds one bitmap row to the running cell sums, reading its 8-bit pixels directly instead of
// rendering the input to floats. `x0` is the full-size position of cell 0.
void BlurNode::boxSourceRow(int y, int x0, int cw, float* cellRow) const
{
    const IntRect& source = m_source->extent();
    // Transparent pixels add nothing to a sum.
    if (y < source.y || y >= source.maxY())
        return;
    const int f = m_factor;
    // Rounds towards minus infinity where plain division would truncate towards zero: -10 over 4
    // gives -3, not -2.
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Cells wholly inside the bitmap [inFirst, inEnd); those across its edges take the pixels they cover, and zeros.
    const int inFirst = std::clamp(-floorDiv(x0 - source.x, f), 0, cw);
    // With f = 4, x0 = -10 and a bitmap spanning 0..20, cells 3 to 6 are inside, while cells 2 and
    // 7 straddle the edges. The lower bound inFirst keeps the three loops from visiting a cell
    // twice when the bitmap is too narrow to hold a whole one.
    const int inEnd = std::clamp(floorDiv(source.maxX() - x0, f), inFirst, cw);
    constexpr int kSpan = 256;
    alignas(64) float pixels[kSpan * 4];
    kernels::Layout8 layout;
    auto edgeCell = [&](int c) {
        const int from = x0 + c * f, to = from + f;
        const int a = std::max(from, source.x), b = std::min(to, source.maxX());
        if (a >= b)
            return;
        // Clears what the previous use of the shared buffer left, so that pixels beyond the bitmap
        // count as zero.
        std::fill(pixels, pixels + size_t(f) * 4, 0.0f);
        const uint8_t* row = m_source->row8(y, a, layout);
        kernels::unpack8(row, layout, b - a, pixels + size_t(a - from) * 4);
        kernels::accumulateBox(pixels, f * 4, 1, cellRow + size_t(c) * 4, 1, f);
    };
    for (int c = 0; c < inFirst; ++c)
        edgeCell(c);
    const int cellsPerSpan = std::max(1, kSpan / f);
    for (int c = inFirst; c < inEnd; c += cellsPerSpan) {
        const int cells = std::min(cellsPerSpan, inEnd - c);
        const uint8_t* row = m_source->row8(y, x0 + c * f, layout);
        // Decided span by span, so one row can mix both paths. Grey rows go through unpacking
        // whatever they hold.
        const bool opaque = layout == kernels::Layout8::BGRX
            || (layout != kernels::Layout8::Grey && kernels::opaque8(row, cells * f));
        if (opaque) {
            kernels::accumulateBoxOpaque8(row, cells, f, cellRow + size_t(c) * 4);
        } else {
            kernels::unpack8(row, layout, cells * f, pixels);
            kernels::accumulateBox(pixels, cells * f * 4, 1, cellRow + size_t(c) * 4, cells, f);
        }
    }
    for (int c = inEnd; c < cw; ++c)
        edgeCell(c);
}

// `horizontal` must start one tap radius above the first output row and hold `oh` plus twice that
// radius of rows.
void BlurNode::columnPass(const float* horizontal, int ow, int oh, float* out) const
{
    const size_t stride = size_t(ow) * 4;
    kernels::convolveColumnRows(horizontal, stride, oh, out, stride, ow * 4, m_taps);
}

// Works out once, for all rows of the region, which two cells each pixel blends and in what
// proportion. With a factor of 4, pixel 6 of the extent has its centre at 1.625 cells, so it takes
// cells 1 and 2 with fraction 0.125.
BlurNode::Columns BlurNode::upsampleColumns(const Cells& cells, int i0, const IntRect& region) const
{
    const float f = float(m_factor);
    Columns columns;
    columns.indices.resize(size_t(region.width) * 2);
    columns.fractions.resize(size_t(region.width));
    int low = cells.width, high = -1;
    for (int x = 0; x < region.width; ++x) {
        float u = (float(region.x + x - m_extent.x) + 0.5f) / f - float(i0);
        float fx = u - 0.5f, x0f = std::floor(fx);
        int x0 = int(x0f);
        // Past the border both indices land on the same edge cell, so the fraction no longer
        // matters.
        columns.indices[size_t(2 * x)] = std::clamp(x0, 0, cells.width - 1);
        columns.indices[size_t(2 * x + 1)] = std::clamp(x0 + 1, 0, cells.width - 1);
        columns.fractions[size_t(x)] = fx - x0f;
        low = std::min(low, columns.indices[size_t(2 * x)]);
        high = std::max(high, columns.indices[size_t(2 * x + 1)]);
    }
    // Indices are made relative to the leftmost cell read; upsampleRows shifts its row pointers by
    // the same amount, so the two must change together.
    columns.first = std::min(low, high);
    columns.cells = high - columns.first + 1;
    for (int& index : columns.indices)
        index -= columns.first;
    // Away from the cells' edges a power-of-two reduction's columns repeat every factor pixels, a cell further on.
    const auto& index = columns.indices;
    // At a factor of 4 the fractions cycle through 0.625, 0.875, 0.125, 0.375. A pixel qualifies
    // if its cells are neighbours and the pixel one period on, when inside the region, matches it
    // one cell further.
    auto steady = [&](int x) {
        return index[size_t(2 * x + 1)] == index[size_t(2 * x)] + 1
            && (x + m_factor >= region.width
                || (index[size_t(2 * (x + m_factor))] == index[size_t(2 * x)] + 1
                    && columns.fractions[size_t(x + m_factor)] == columns.fractions[size_t(x)]));
    };
    // The first run of such pixels; any after it are blended one by one, to the same result.
    int from = 0;
    while (from < region.width && !steady(from))
        ++from;
    int to = from;
    while (to < region.width && steady(to))
        ++to;
    columns.period = m_factor;
    columns.steadyFrom = from;
    columns.steadyTo = to;
    return columns;
}

// Enlarges rows first..first + count of the region. They are written from the start of `out`, not
// at their place in the region, which lets renderRows reuse a small buffer.
void BlurNode::upsampleRows(
    const Cells& cells, int j0, const IntRect& region, const Columns& columns, int first, int count, float* out) const
{
    const float f = float(m_factor);
    ScratchFloats mixed(size_t(std::max(columns.cells, 1)) * 4);
    for (int y = first; y < first + count; ++y) {
        float v = (float(region.y + y - m_extent.y) + 0.5f) / f - float(j0);
        float fy = v - 0.5f, y0f = std::floor(fy);
        int y0 = int(y0f);
        const float* row0 = cells.pixels + size_t(std::clamp(y0, 0, cells.height - 1)) * size_t(cells.width) * 4;
        const float* row1 = cells.pixels + size_t(std::clamp(y0 + 1, 0, cells.height - 1)) * size_t(cells.width) * 4;
        kernels::upsampleRow(row0 + size_t(columns.first) * 4, row1 + size_t(columns.first) * 4, fy - y0f, columns,
            mixed.data(), region.width, out + size_t(y - first) * size_t(region.width) * 4);
    }
}

void BlurNode::upsample(const Cells& cells, int i0, int j0, const IntRect& region, float* out) const
{
    upsampleRows(cells, j0, region, upsampleColumns(cells, i0, region), 0, region.height, out);
}

void BlurNode::prepare() const
{
    m_input->prepare();
    if (m_factor < kWholeImageFactor)
        return;
    // Renders on several threads may arrive together: one does the work and the others wait until
    // the cells are complete.
    std::call_once(m_wholeOnce, [this] {
        const int f = m_factor;
        // Rounded up so that a partial last cell is kept: 100 pixels at factor 8 make 13 cells.
        const int w = (m_extent.width + f - 1) / f, h = (m_extent.height + f - 1) / f;
        const int radius = int(m_taps.size() / 2);
        // Every reduced row with the taps' margin once, each on its own, then every column pass: all the pool's
        // threads take part, and no margin is reduced twice as it would be for bands blurred on their own.
        const int cw = w + 2 * radius, ch = h + 2 * radius;
        std::vector<float> horizontal(size_t(w) * size_t(ch) * 4);
        imagingParallelFor(ch,
            [&](int j) { reduceRows(-radius, cw, j - radius, 1, horizontal.data() + size_t(j) * size_t(w) * 4, w); });
        m_wholeWidth = w;
        m_wholeHeight = h;
        m_whole.resize(size_t(w) * size_t(h) * 4);
        constexpr int kBand = 8;
        // Must follow the first loop, as each band reads margin rows that other tasks filtered.
        // Row y0 of `horizontal` is cell row y0 - radius, the topmost one that output row y0
        // needs.
        imagingParallelFor((h + kBand - 1) / kBand, [&](int b) {
            const int y0 = b * kBand, rows = std::min(kBand, h - y0);
            columnPass(
                horizontal.data() + size_t(y0) * size_t(w) * 4, w, rows, m_whole.data() + size_t(y0) * size_t(w) * 4);
        });
    });
}

int BlurNode::tileMargin() const
{
    // The whole-image reduction is made once, not per tile.
    if (m_factor >= kWholeImageFactor)
        return 0;
    // One cell beyond the taps' radius covers the bilinear neighbour: radius 15 at factor 4 gives
    // 64 pixels, plus whatever the input needs.
    return (int(m_taps.size() / 2) + 1) * m_factor + m_input->tileMargin();
}

BlurNode::CellRange BlurNode::cellsFor(const IntRect& inside) const
{
    const int f = m_factor;
    if (f == 1)
        return { inside.x - m_extent.x, inside.y - m_extent.y, inside.maxX() - m_extent.x - 1,
            inside.maxY() - m_extent.y - 1 };
    // Cells whose centres bracket the region's pixel centres.
    auto cellFloor = [](double v) { return int(std::floor(v)); };
    // The range includes both ends. At factor 4, pixels 0..15 of the extent need cells -1 to 4,
    // since the first centre lies at -0.375 and the last at 3.375.
    return { cellFloor((inside.x - m_extent.x + 0.5) / f - 0.5), cellFloor((inside.y - m_extent.y + 0.5) / f - 0.5),
        cellFloor((inside.maxX() - m_extent.x - 0.5) / f - 0.5) + 1,
        cellFloor((inside.maxY() - m_extent.y - 0.5) / f - 0.5) + 1 };
}

// Hands `use` the blurred cells and the index of their first column and row. The cells may live in
// scratch memory, so the pointer must not be kept after the call.
void BlurNode::withReducedCells(const IntRect& inside, const std::function<void(const Cells&, int, int)>& use) const
{
    if (m_factor >= kWholeImageFactor) {
        // Makes rendering work even if nobody prepared the node.
        prepare();
        use({ m_wholeWidth, m_wholeHeight, m_whole.data() }, 0, 0);
        return;
    }
    const CellRange c = cellsFor(inside);
    const int cellsWidth = c.i1 - c.i0 + 1, cellsHeight = c.j1 - c.j0 + 1;
    ScratchFloats cells(size_t(cellsWidth) * size_t(cellsHeight) * 4);
    blurCells(c.i0, c.j0, c.i1, c.j1, cells.data());
    use({ cellsWidth, cellsHeight, cells.data() }, c.i0, c.j0);
}

void BlurNode::render(const IntRect& region, float* out) const
{
    const IntRect inside = region.intersected(m_extent);
    // Whatever lies outside the extent is transparent; the part inside is rendered tightly packed
    // into scratch and copied into place below.
    if (inside != region)
        std::memset(out, 0, size_t(region.area()) * 4 * sizeof(float));
    if (inside.isEmpty())
        return;
    ScratchFloats scratch(inside != region ? size_t(inside.area()) * 4 : 0);
    float* target = inside != region ? scratch.data() : out;
    if (m_factor == 1) {
        // The blurred cells are the pixels themselves.
        const CellRange c = cellsFor(inside);
        blurCells(c.i0, c.j0, c.i1, c.j1, target);
    } else {
        withReducedCells(inside, [&](const Cells& cells, int i0, int j0) { upsample(cells, i0, j0, inside, target); });
    }
    if (target != out)
        for (int y = 0; y < inside.height; ++y)
            std::memcpy(
                out + (size_t(inside.y - region.y + y) * size_t(region.width) + size_t(inside.x - region.x)) * 4,
                scratch.data() + size_t(y) * size_t(inside.width) * 4, size_t(inside.width) * 4 * sizeof(float));
}

void BlurNode::renderRows(const IntRect& region, const RowsSink& sink) const
{
    // A reduced blur is enlarged a few rows at a time, each handed on while it is still in cache, instead of into a
    // tile-sized buffer first. Tiles across the extent's edge and unreduced blurs render whole.
    if (m_factor == 1 || region.isEmpty() || region.intersected(m_extent) != region) {
        ImageNode::renderRows(region, sink);
        return;
    }
    constexpr int kRows = 8;
    ScratchFloats rows(size_t(kRows) * size_t(region.width) * 4);
    withReducedCells(region, [&](const Cells& cells, int i0, int j0) {
        const Columns columns = upsampleColumns(cells, i0, region);
        for (int first = 0; first < region.height; first += kRows) {
            const int count = std::min(kRows, region.height - first);
            upsampleRows(cells, j0, region, columns, first, count, rows.data());
            // Row numbers are relative to the region, and the next pass overwrites the buffer, so
            // the sink must be done with the rows when it returns.
            sink(first, count, rows.data());
        }
    });
}

} // namespace qv
