#pragma once

#include "platform/graphics/CGGeometry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

// A pixel rectangle, origin at the bottom left, y upwards.
struct IntRect {
    int x { 0 }, y { 0 }, width { 0 }, height { 0 };

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    int64_t area() const { return isEmpty() ? 0 : int64_t(width) * int64_t(height); }
    bool operator==(const IntRect&) const = default;

    IntRect intersected(const IntRect& o) const;
    IntRect united(const IntRect& o) const;
    IntRect inflated(int dx, int dy) const;
    bool contains(const IntRect& o) const;
    CGRect cgRect() const;
    // The smallest pixel rectangle holding r; empty for null, empty or non-finite rectangles, and for any whose
    // coordinates leave the range the engine addresses (about +-2^29).
    static IntRect enclosing(const CGRect& r);
};

// One node of an image recipe. Nodes are immutable once built and shared between images, filters and threads;
// a render asks the root for regions and each node asks its inputs for what that region needs.
class ImageNode {
public:
    virtual ~ImageNode() = default;

    const IntRect& extent() const { return m_extent; }
    // Writes `region` as premultiplied linear RGBA floats, row 0 at region.y; transparent outside the extent.
    virtual void render(const IntRect& region, float* out) const = 0;
    // Hands on `count` rendered rows from row `first` of a region (0 at region.y), 4 x region.width floats a row.
    using RowsSink = std::function<void(int first, int count, const float* pixels)>;
    // The rows of `region` as render writes them, a run at a time, each handed to `sink` before the next is made: a
    // node that can keeps only a few rows in memory. By default the region is rendered whole and handed on at once.
    virtual void renderRows(const IntRect& region, const RowsSink& sink) const;
    // Work done once per render before the tiles, such as a reduced-size blur the tiles sample.
    virtual void prepare() const { }
    // How far beyond a region a render reads its input, in pixels of the output, on each side: the margin every
    // tile pays again.
    virtual int tileMargin() const { return 0; }

protected:
    explicit ImageNode(IntRect extent)
        : m_extent(extent)
    {
    }
    IntRect m_extent;
};

using ImageNodePtr = std::shared_ptr<const ImageNode>;

// A float buffer of the calling thread, kept between tiles so renders do not allocate per tile. Nested renders on
// one thread each get their own.
class ScratchFloats {
public:
    explicit ScratchFloats(size_t count);
    ~ScratchFloats();
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;
    float* data() const { return m_data; }

private:
    float* m_data { nullptr };
};

// Renders a region of a node into a fresh buffer.
std::vector<float> renderRegion(const ImageNode& node, const IntRect& region);
// Zeroes the buffer rows/columns of `region` that lie outside `keep`.
void clearOutside(float* buffer, const IntRect& region, const IntRect& keep);
// Runs body(i) for i in 0..count-1 on the process's worker pool, the calling thread included; returns when all are
// done.
void imagingParallelFor(int count, const std::function<void(int)>& body);
// The threads imagingParallelFor spreads over, the caller's included.
int imagingThreadCount();

} // namespace qv
