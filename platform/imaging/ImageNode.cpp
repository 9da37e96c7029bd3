/*
 * Gives image nodes their integer rectangle arithmetic, pixel buffers and parallel loop.
 * Rectangles use one empty value for "no pixels", which the buffer code tests before rendering.
 * Scratch buffers form a stack per thread, so their lifetimes must nest, while renderRegion
 * returns a buffer the caller owns.
 */
#include "platform/imaging/ImageNode.h"

#include "platform/foundation/WorkerPool.h"

#include <cmath>
#include <cstring>

namespace qv {

namespace {
// Edges within 2^29 of zero keep a width to at most 2^30, which fits in a 32-bit int.
constexpr double kCoordinateLimit = double(1 << 29);
}

IntRect IntRect::intersected(const IntRect& o) const
{
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rectangles that merely touch share no pixels, so they give the empty rectangle too.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

IntRect IntRect::united(const IntRect& o) const
{
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

IntRect IntRect::inflated(int dx, int dy) const
{
    // Adding a margin to an empty rectangle would otherwise create pixels from nothing.
    if (isEmpty())
        return *this;
    return { x - dx, y - dy, width + 2 * dx, height + 2 * dy };
}

bool IntRect::contains(const IntRect& o) const
{
    return !o.isEmpty() && o.x >= x && o.y >= y && o.maxX() <= maxX() && o.maxY() <= maxY();
}

CGRect IntRect::cgRect() const
{
    if (isEmpty())
        return CGRectZero;
    return CGRectMake(x, y, width, height);
}

IntRect IntRect::enclosing(const CGRect& r)
{
    if (CGRectIsNull(r) || CGRectIsEmpty(r))
        return {};
    CGRect s = CGRectStandardize(r);
    // Rounds outward so partly covered pixels count: x from 0.2 to 1.5 becomes 0 to 2.
    double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    double x1 = std::ceil(s.origin.x + s.size.width), y1 = std::ceil(s.origin.y + s.size.height);
    // Also rejects NaN, which fails every comparison.
    if (!(x0 >= -kCoordinateLimit && y0 >= -kCoordinateLimit && x1 <= kCoordinateLimit && y1 <= kCoordinateLimit))
        return {};
    if (!(x1 > x0 && y1 > y0))
        return {};
    return { int(x0), int(y0), int(x1 - x0), int(y1 - y0) };
}

namespace {
// Buffers beyond this size are given back after use rather than kept for the next tile.
constexpr size_t kKeptScratchFloats = size_t(1) << 20;
thread_local std::vector<std::vector<float>> scratchStack;
thread_local size_t scratchDepth = 0;
} // namespace

ScratchFloats::ScratchFloats(size_t count)
{
    // Growing the outer vector moves the inner ones but not their heap storage, so pointers held
    // by live outer scopes stay valid.
    if (scratchStack.size() <= scratchDepth)
        scratchStack.resize(scratchDepth + 1);
    auto& buffer = scratchStack[scratchDepth++];
    // A reused buffer keeps its old values; callers must write before they read.
    if (buffer.size() < count)
        buffer.resize(count);
    m_data = buffer.data();
}

ScratchFloats::~ScratchFloats()
{
    auto& buffer = scratchStack[--scratchDepth];
    // Swapping with an empty vector frees the memory, which clear() would keep.
    if (buffer.size() > kKeptScratchFloats)
        std::vector<float>().swap(buffer);
}

void ImageNode::renderRows(const IntRect& region, const RowsSink& sink) const
{
    if (region.isEmpty())
        return;
    ScratchFloats buffer(size_t(region.area()) * 4);
    render(region, buffer.data());
    // The whole region arrives as one batch, and the pointer is good only during the call because
    // the buffer then returns to the stack.
    sink(0, region.height, buffer.data());
}

std::vector<float> renderRegion(const ImageNode& node, const IntRect& region)
{
    std::vector<float> buffer(size_t(region.area()) * 4);
    if (!region.isEmpty())
        node.render(region, buffer.data());
    return buffer;
}

void clearOutside(float* buffer, const IntRect& region, const IntRect& keep)
{
    const IntRect inside = region.intersected(keep);
    const size_t stride = size_t(region.width) * 4;
    for (int row = 0; row < region.height; ++row) {
        float* line = buffer + size_t(row) * stride;
        int y = region.y + row;
        if (inside.isEmpty() || y < inside.y || y >= inside.maxY()) {
            std::memset(line, 0, stride * sizeof(float));
            continue;
        }
        // For a region of x 0 to 10 and a kept part of 2 to 7, left is 2 and right is 3, so pixels
        // 0-1 and 7-9 are zeroed.
        size_t left = size_t(inside.x - region.x);
        size_t right = size_t(region.maxX() - inside.maxX());
        std::memset(line, 0, left * 4 * sizeof(float));
        std::memset(line + (size_t(region.width) - right) * 4, 0, right * 4 * sizeof(float));
    }
}

int imagingThreadCount() { return int(WorkerPool::shared().concurrency()); }

void imagingParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    if (count == 1) {
        body(0);
        return;
    }
    parallelFor(0, count, 1, [&body](int64_t index) { body(int(index)); });
}

} // namespace qv
