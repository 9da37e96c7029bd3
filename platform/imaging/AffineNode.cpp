#include "platform/imaging/AffineNode.h"

#include "platform/imaging/SourceNode.h"
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace qv {

namespace {

// Input regions larger than this are fetched in parts, which bounds the memory of strong downscales.
constexpr int64_t kMaxInputPixels = 1 << 19;
constexpr int kMaxTaps = 16;

bool isFinite(const CGAffineTransform& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx)
        && std::isfinite(t.ty);
}

// The preimages of one output step along x and y.
kernels::ResampleRow resampleSteps(const CGAffineTransform& inverse)
{
    kernels::ResampleRow row;
    row.dux = float(inverse.a);
    row.dvx = float(inverse.b);
    row.duy = float(inverse.c);
    row.dvy = float(inverse.d);
    return row;
}

// Rounding noise of a transform must not widen an extent by a whole pixel.
double snap(double v)
{
    double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

} // namespace

ImageNodePtr AffineNode::make(ImageNodePtr input, const CGAffineTransform& t)
{
    if (!input)
        return nullptr;
    if (CGAffineTransformIsIdentity(t))
        return input;
    double det = t.a * t.d - t.b * t.c;
    if (!isFinite(t) || !(std::fabs(det) > 1e-12))
        return nullptr;
    CGRect box = CGRectApplyAffineTransform(input->extent().cgRect(), t);
    box = CGRectMake(snap(box.origin.x), snap(box.origin.y), snap(box.origin.x + box.size.width) - snap(box.origin.x),
        snap(box.origin.y + box.size.height) - snap(box.origin.y));
    IntRect extent = IntRect::enclosing(box);
    if (extent.isEmpty())
        return nullptr;
    return std::make_shared<AffineNode>(std::move(input), t, extent);
}

AffineNode::AffineNode(ImageNodePtr input, const CGAffineTransform& t, const IntRect& extent)
    : ImageNode(extent)
    , m_input(std::move(input))
    , m_transform(t)
    , m_inverse(CGAffineTransformInvert(t))
{
    m_integerTranslation
        = t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == std::round(t.tx) && t.ty == std::round(t.ty);
    // Preimage lengths of one output step along x and y: beyond one source pixel, take more taps.
    double lx = std::hypot(m_inverse.a, m_inverse.b), ly = std::hypot(m_inverse.c, m_inverse.d);
    m_tapsX = std::clamp(int(std::ceil(lx - 1e-6)), 1, kMaxTaps);
    m_tapsY = std::clamp(int(std::ceil(ly - 1e-6)), 1, kMaxTaps);
    m_axisAligned = m_inverse.b == 0 && m_inverse.c == 0;
}

void AffineNode::render(const IntRect& region, float* out) const
{
    if (m_integerTranslation) {
        IntRect shifted { region.x - int(m_transform.tx), region.y - int(m_transform.ty), region.width, region.height };
        m_input->render(shifted, out);
        return;
    }
    renderPart(region, out, size_t(region.width) * 4);
}

IntRect AffineNode::sourceRegion(const IntRect& region) const
{
    CGRect pre = CGRectApplyAffineTransform(region.cgRect(), m_inverse);
    return IntRect::enclosing(pre).inflated(2, 2).intersected(m_input->extent().inflated(1, 1));
}

bool AffineNode::turnsBitmap() const
{
    return m_tapsX == 1 && m_tapsY == 1 && !m_axisAligned && dynamic_cast<const SourceNode*>(m_input.get());
}

void AffineNode::renderRows(const IntRect& region, const RowsSink& sink) const
{
    if (!m_integerTranslation && turnsBitmap() && !region.isEmpty()) {
        const IntRect roi = sourceRegion(region);
        if (!roi.isEmpty() && roi.area() <= kMaxInputPixels) {
            renderTurnedStrips(region, roi, nullptr, 0, &sink);
            return;
        }
    }
    ImageNode::renderRows(region, sink);
}

void AffineNode::renderPart(const IntRect& region, float* out, size_t outStride) const
{
    const IntRect roi = sourceRegion(region);
    if (roi.isEmpty()) {
        for (int row = 0; row < region.height; ++row)
            std::memset(out + size_t(row) * outStride, 0, size_t(region.width) * 4 * sizeof(float));
        return;
    }
    if (roi.area() > kMaxInputPixels && region.width == 1 && region.height == 1) {
        renderPixelByTaps(region, out);
        return;
    }
    if (roi.area() > kMaxInputPixels) {
        IntRect a = region, b = region;
        if (region.width >= region.height) {
            a.width = region.width / 2;
            b.x = region.x + a.width;
            b.width = region.width - a.width;
            renderPart(a, out, outStride);
            renderPart(b, out + size_t(a.width) * 4, outStride);
        } else {
            a.height = region.height / 2;
            b.y = region.y + a.height;
            b.height = region.height - a.height;
            renderPart(a, out, outStride);
            renderPart(b, out + size_t(a.height) * outStride, outStride);
        }
        return;
    }
    if (m_axisAligned) {
        renderSeparable(region, out, outStride);
        return;
    }
    if (turnsBitmap()) {
        renderTurnedStrips(region, roi, out, outStride, nullptr);
        return;
    }
    ScratchFloats source(size_t(roi.area()) * 4);
    m_input->render(roi, source.data());
    const auto& m = m_inverse;
    kernels::ResampleRow row = resampleSteps(m);
    row.tapsX = m_tapsX;
    row.tapsY = m_tapsY;
    for (int j = 0; j < region.height; ++j) {
        CGPoint p = CGPointApplyAffineTransform(CGPointMake(region.x + 0.5, region.y + j + 0.5), m);
        row.u0 = float(p.x - roi.x);
        row.v0 = float(p.y - roi.y);
        kernels::affineResampleRow(
            source.data(), roi.width, roi.height, row, region.width, out + size_t(j) * outStride);
    }
}

namespace {

// Output rows whose source rows are decoded at a time: the source rows kept are those this many rows read.
constexpr int kStripRows = 8;

// A turned region's preimage is a parallelogram filling about two thirds of its bounding box; from a bitmap the rest
// need not be decoded. Its corners are the preimages of the region's corner pixels' centres, in roi coordinates.
struct TurnedOutline {
    CGPoint corners[4];

    TurnedOutline(const IntRect& region, const IntRect& roi, const CGAffineTransform& inverse)
    {
        const double xs[2] = { region.x + 0.5, region.maxX() - 0.5 }, ys[2] = { region.y + 0.5, region.maxY() - 0.5 };
        for (int k = 0; k < 4; ++k) {
            const CGPoint p = CGPointApplyAffineTransform(CGPointMake(xs[k == 1 || k == 2], ys[k >= 2]), inverse);
            corners[k] = CGPointMake(p.x - roi.x, p.y - roi.y);
        }
    }

    // Row r of `roi` decoded where the one-tap samples read it, clear elsewhere. A function of the region and the
    // row alone, so that the row is the same whichever strip of the region asks for it.
    void fillRow(const SourceNode& bitmap, const IntRect& roi, int r, float* row) const
    {
        // Samples whose lower tap row is r - 1 or r lie in v - 0.5 within [r - 1, r + 1); a pixel more on every
        // side covers the rounding of single-precision sample positions.
        const double low = r - 1.5, high = r + 2.5;
        double from = HUGE_VAL, to = -HUGE_VAL;
        for (int k = 0; k < 4; ++k) {
            const CGPoint a = corners[k], b = corners[(k + 1) % 4];
            if (a.y >= low && a.y <= high) {
                from = std::min(from, a.x);
                to = std::max(to, a.x);
            }
            for (double edge : { low, high })
                if ((a.y - edge) * (b.y - edge) < 0) {
                    const double x = a.x + (b.x - a.x) * (edge - a.y) / (b.y - a.y);
                    from = std::min(from, x);
                    to = std::max(to, x);
                }
        }
        int x0 = 0, x1 = 0;
        if (from <= to) {
            x0 = std::clamp(int(std::floor(from - 2.5)), 0, roi.width);
            x1 = std::clamp(int(std::ceil(to + 2.5)), x0, roi.width);
        }
        // The rest of the row stays clear, so that nothing read by mistake could differ between renders.
        std::memset(row, 0, size_t(x0) * 4 * sizeof(float));
        std::memset(row + size_t(x1) * 4, 0, size_t(roi.width - x1) * 4 * sizeof(float));
        const IntRect& extent = bitmap.extent();
        const int y = roi.y + r;
        const int inside0 = std::max(roi.x + x0, extent.x), inside1 = std::min(roi.x + x1, extent.maxX());
        if (y < extent.y || y >= extent.maxY() || inside0 >= inside1) {
            std::memset(row + size_t(x0) * 4, 0, size_t(x1 - x0) * 4 * sizeof(float));
            return;
        }
        std::memset(row + size_t(x0) * 4, 0, size_t(inside0 - roi.x - x0) * 4 * sizeof(float));
        std::memset(row + size_t(inside1 - roi.x) * 4, 0, size_t(roi.x + x1 - inside1) * 4 * sizeof(float));
        kernels::Layout8 layout;
        const uint8_t* bytes = bitmap.row8(y, inside0, layout);
        kernels::unpack8(bytes, layout, inside1 - inside0, row + size_t(inside0 - roi.x) * 4);
    }
};

// Which pixels of a row sample the bitmap at all: a sample whose neighbours all lie a pixel or more outside it is
// clear. Found with a pixel more on every side than the samples need, for the rounding of their positions.
struct BitmapReach {
    double left, right, bottom, top, dux, dvx;

    BitmapReach(const IntRect& extent, const IntRect& roi, float stepX, float stepY)
        : left(extent.x - roi.x - 2.5)
        , right(extent.maxX() - roi.x + 2.5)
        , bottom(extent.y - roi.y - 2.5)
        , top(extent.maxY() - roi.y + 2.5)
        , dux(stepX)
        , dvx(stepY)
    {
    }

    // The pixels from..to of a row of n whose samples start at (u0, v0) and step by (dux, dvx).
    std::pair<int, int> ofRow(float u0, float v0, int n) const
    {
        double from = 0, to = n;
        for (const auto [start, step, low, high] :
            { std::array<double, 4> { u0, dux, left, right }, std::array<double, 4> { v0, dvx, bottom, top } }) {
            if (std::fabs(step) < 1e-9) {
                if (!(start > low && start < high))
                    return { 0, 0 };
                continue;
            }
            const double a = (low - start) / step, b = (high - start) / step;
            from = std::max(from, std::min(a, b));
            to = std::min(to, std::max(a, b));
        }
        if (!(from < to))
            return { 0, 0 };
        const int first = int(std::floor(from)), last = int(std::ceil(to)) + 1;
        return { std::clamp(first, 0, n), std::clamp(last, std::clamp(first, 0, n), n) };
    }
};

} // namespace

void AffineNode::renderTurnedStrips(
    const IntRect& region, const IntRect& roi, float* out, size_t outStride, const RowsSink* sink) const
{
    const auto& bitmap = static_cast<const SourceNode&>(*m_input);
    const auto& m = m_inverse;
    kernels::ResampleRow row = resampleSteps(m);
    // Each row's first sample, from the region and its roi as a whole render finds it: a strip samples exactly where
    // the whole region would.
    struct Start {
        float u { 0 }, v { 0 };
    };
    std::vector<Start> starts(size_t(region.height));
    for (int j = 0; j < region.height; ++j) {
        const CGPoint p = CGPointApplyAffineTransform(CGPointMake(region.x + 0.5, region.y + j + 0.5), m);
        starts[size_t(j)] = { float(p.x - roi.x), float(p.y - roi.y) };
    }
    // The roi rows each strip's samples read, with a row more on either side for the rounding of their positions;
    // positions far outside are held near the roi first, so that they convert to integers.
    const int strips = (region.height + kStripRows - 1) / kStripRows;
    std::vector<std::pair<int, int>> reads(static_cast<size_t>(strips));
    const float lowest = -4.0f, highest = float(roi.height) + 4.0f;
    auto cell = [&](float v) { return int(std::floor(std::fmin(std::fmax(v - 0.5f, lowest), highest))); };
    int span = 0;
    for (int s = 0; s < strips; ++s) {
        int low = roi.height, high = 0;
        for (int j = s * kStripRows; j < std::min(region.height, (s + 1) * kStripRows); ++j) {
            const float first = starts[size_t(j)].v, last = first + float(region.width - 1) * row.dvx;
            low = std::min(low, cell(std::fmin(first, last)) - 1);
            high = std::max(high, cell(std::fmax(first, last)) + 3);
        }
        low = std::clamp(low, 0, roi.height);
        high = std::clamp(high, low, roi.height);
        reads[size_t(s)] = { low, high };
        span = std::max(span, high - low);
    }
    // A ring of source rows, each in slot y & rowMask, with its first slot copied after its last so that a sample's
    // lower row is always the next one in memory.
    const int slots = int(std::bit_ceil(unsigned(std::max(span, 1))));
    row.rowMask = slots - 1;
    const size_t stride = size_t(roi.width) * 4;
    ScratchFloats ring(size_t(slots + 1) * stride);
    // Handed on a row at a time, a row is packed while it is still in the nearest cache.
    std::optional<ScratchFloats> handed;
    if (sink)
        handed.emplace(size_t(region.width) * 4);
    const TurnedOutline outline(region, roi, m);
    const BitmapReach reach(bitmap.extent(), roi, row.dux, row.dvx);
    int held = 0, heldEnd = 0;
    for (int s = 0; s < strips; ++s) {
        const auto [low, high] = reads[size_t(s)];
        if (low < high) {
            // Rows held already stay: the strip's rows span no more than the ring, so no two share a slot.
            for (int y = low; y < high; ++y) {
                if (y >= held && y < heldEnd)
                    continue;
                float* slot = ring.data() + size_t(y & row.rowMask) * stride;
                outline.fillRow(bitmap, roi, y, slot);
                if ((y & row.rowMask) == 0)
                    std::memcpy(ring.data() + size_t(slots) * stride, slot, stride * sizeof(float));
            }
            held = low;
            heldEnd = high;
        }
        for (int j = s * kStripRows; j < std::min(region.height, (s + 1) * kStripRows); ++j) {
            row.u0 = starts[size_t(j)].u;
            row.v0 = starts[size_t(j)].v;
            float* target = sink ? handed->data() : out + size_t(j) * outStride;
            // Beyond the pixels whose samples can reach the bitmap the row is clear, as those samples would be.
            const auto [from, to] = reach.ofRow(row.u0, row.v0, region.width);
            std::memset(target, 0, size_t(from) * 4 * sizeof(float));
            std::memset(target + size_t(to) * 4, 0, size_t(region.width - to) * 4 * sizeof(float));
            row.first = from;
            kernels::affineResampleRow(ring.data(), roi.width, roi.height, row, to, target);
            if (sink)
                (*sink)(j, 1, handed->data());
        }
    }
}

namespace {

// The footprint of output pixels along one axis: pixel i's taps at c_i + f_a * step (c_i = start + i * step, in
// source buffer units), each a linear interpolation between two source pixels, summed per source pixel into a
// window of `width` weights from first[i]. Taps outside 0..length contribute nothing, as transparent pixels would.
struct AxisFootprint {
    int width { 0 };
    std::vector<int> first;
    std::vector<float> weights;
};

AxisFootprint axisFootprint(float start, float step, int taps, float tapWeight, int n, int length)
{
    AxisFootprint f;
    f.width = std::min(length, int(std::ceil(std::fabs(step))) + 3);
    f.first.resize(size_t(n));
    f.weights.assign(size_t(n) * size_t(f.width), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float c = start + float(i) * step;
        float lowest = c + ((0.5f / float(taps)) - 0.5f) * step,
              highest = c + ((float(taps) - 0.5f) / float(taps) - 0.5f) * step;
        int first = int(std::floor(std::min(lowest, highest) - 0.5f));
        first = std::clamp(first, 0, length - f.width);
        f.first[size_t(i)] = first;
        float* w = f.weights.data() + size_t(i) * size_t(f.width);
        for (int a = 0; a < taps; ++a) {
            float t = c + ((float(a) + 0.5f) / float(taps) - 0.5f) * step - 0.5f;
            if (!(t > -2.0f && t < float(length) + 1.0f))
                continue;
            int x0 = int(std::floor(t));
            float frac = t - float(x0);
            if (x0 >= 0 && x0 < length && x0 - first < f.width)
                w[x0 - first] += tapWeight * (1.0f - frac);
            if (x0 + 1 >= 0 && x0 + 1 < length && x0 + 1 - first < f.width)
                w[x0 + 1 - first] += tapWeight * frac;
        }
    }
    return f;
}

} // namespace

void AffineNode::renderSeparable(const IntRect& region, float* out, size_t outStride) const
{
    // Without rotation the footprint of taps x taps bilinear samples is a product of one footprint per axis: filter
    // the source rows across, then combine rows, instead of gathering every sample.
    const auto& m = m_inverse;
    CGRect pre = CGRectApplyAffineTransform(region.cgRect(), m);
    IntRect roi = IntRect::enclosing(pre).inflated(2, 2).intersected(m_input->extent().inflated(1, 1));
    CGPoint origin = CGPointApplyAffineTransform(CGPointMake(region.x + 0.5, region.y + 0.5), m);
    const float u0 = float(origin.x - roi.x), v0 = float(origin.y - roi.y);
    AxisFootprint across = axisFootprint(u0, float(m.a), m_tapsX, 1.0f, region.width, roi.width);
    AxisFootprint down
        = axisFootprint(v0, float(m.d), m_tapsY, 1.0f / float(m_tapsX * m_tapsY), region.height, roi.height);

    // Only the source rows some output row reads.
    int rowLow = roi.height, rowHigh = 0;
    for (int j = 0; j < region.height; ++j) {
        rowLow = std::min(rowLow, down.first[size_t(j)]);
        rowHigh = std::max(rowHigh, down.first[size_t(j)] + down.width);
    }
    const int rows = rowHigh - rowLow;
    std::vector<float> filtered(size_t(rows) * size_t(region.width) * 4);
    constexpr int kBand = 8;
    std::vector<float> band(size_t(kBand) * size_t(roi.width) * 4);
    for (int r = 0; r < rows; r += kBand) {
        const int count = std::min(kBand, rows - r);
        m_input->render({ roi.x, roi.y + rowLow + r, roi.width, count }, band.data());
        for (int k = 0; k < count; ++k)
            kernels::weightedPixelSums(band.data() + size_t(k) * size_t(roi.width) * 4, across.first.data(),
                across.weights.data(), across.width, region.width,
                filtered.data() + size_t(r + k) * size_t(region.width) * 4);
    }
    std::vector<const float*> taps(size_t(down.width));
    for (int j = 0; j < region.height; ++j) {
        for (int k = 0; k < down.width; ++k)
            taps[size_t(k)] = filtered.data() + size_t(down.first[size_t(j)] - rowLow + k) * size_t(region.width) * 4;
        kernels::weightedRowSum(taps.data(), down.weights.data() + size_t(j) * size_t(down.width), down.width,
            region.width * 4, out + size_t(j) * outStride);
    }
}

void AffineNode::renderPixelByTaps(const IntRect& region, float* out) const
{
    // One output pixel whose preimage is huge: fetch only the 2 x 2 neighbourhood of each tap.
    const auto& m = m_inverse;
    CGPoint centre = CGPointApplyAffineTransform(CGPointMake(region.x + 0.5, region.y + 0.5), m);
    float acc[4] = { 0, 0, 0, 0 };
    for (int b = 0; b < m_tapsY; ++b) {
        double fy = (b + 0.5) / m_tapsY - 0.5;
        for (int a = 0; a < m_tapsX; ++a) {
            double fx = (a + 0.5) / m_tapsX - 0.5;
            double u = centre.x + fx * m.a + fy * m.c, v = centre.y + fx * m.b + fy * m.d;
            IntRect cell { int(std::floor(u - 0.5)), int(std::floor(v - 0.5)), 2, 2 };
            auto pixels = renderRegion(*m_input, cell);
            float sample[4];
            kernels::sampleBilinear(pixels.data(), 2, 2, float(u - cell.x), float(v - cell.y), sample);
            for (int c = 0; c < 4; ++c)
                acc[c] += sample[c];
        }
    }
    for (int c = 0; c < 4; ++c)
        out[c] = acc[c] / float(m_tapsX * m_tapsY);
}

} // namespace qv
