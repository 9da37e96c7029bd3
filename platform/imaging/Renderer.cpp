#include "platform/imaging/Renderer.h"

#include "platform/graphics/PrefaultedBytes.h"

#include "platform/imaging/PixelNode.h"
#include "platform/imaging/SourceNode.h"
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace qv {

namespace {

constexpr int kRowChunk = 256;

// A run of per-pixel stages (possibly none) straight over an 8-bit bitmap: rendered row by row from the bitmap to
// the output, with no tile buffer.
struct RowPlan {
    const SourceNode* source { nullptr };
    const PixelNode* stages { nullptr };
};

std::optional<RowPlan> rowPlanFor(const ImageNodePtr& node)
{
    if (auto source = dynamic_cast<const SourceNode*>(node.get()))
        return RowPlan { source, nullptr };
    if (auto stages = dynamic_cast<const PixelNode*>(node.get()))
        if (auto source = dynamic_cast<const SourceNode*>(stages->input().get()))
            return RowPlan { source, stages };
    return std::nullopt;
}

// Per-channel 8-bit tables of a separable run, made by running the stages themselves on every grey code, so they
// agree with the float path to the bit. Indexed by the output's byte order: blue, green, red.
using ChannelTables = std::array<std::array<uint8_t, 256>, 3>;

ChannelTables channelTables(const PixelNode* stages)
{
    const float* lin = kernels::srgb8ToLinearTable();
    std::vector<float> greys(256 * 4);
    for (int v = 0; v < 256; ++v) {
        greys[size_t(4 * v)] = greys[size_t(4 * v + 1)] = greys[size_t(4 * v + 2)] = lin[v];
        greys[size_t(4 * v + 3)] = 1.0f;
    }
    if (stages)
        stages->apply(greys.data(), 256, 0, 0);
    ChannelTables tables;
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
            tables[size_t(c)][size_t(v)] = kernels::linearToSrgb8(greys[size_t(4 * v + 2 - c)]);
    return tables;
}

// True when every pixel of the span is opaque, so the tables apply.
bool opaqueSpan(const uint8_t* src, kernels::Layout8 layout, int n)
{
    return layout == kernels::Layout8::BGRX || layout == kernels::Layout8::Grey || kernels::opaque8(src, n);
}

void tableSpan(const uint8_t* src, kernels::Layout8 layout, int n, const ChannelTables& t, uint8_t* dst)
{
    if (layout == kernels::Layout8::Grey) {
        for (int i = 0; i < n; ++i) {
            dst[4 * i] = t[0][src[i]];
            dst[4 * i + 1] = t[1][src[i]];
            dst[4 * i + 2] = t[2][src[i]];
            dst[4 * i + 3] = 255;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        dst[4 * i] = t[0][src[4 * i]];
        dst[4 * i + 1] = t[1][src[4 * i + 1]];
        dst[4 * i + 2] = t[2][src[4 * i + 2]];
        dst[4 * i + 3] = 255;
    }
}

void clearRows(uint8_t* bytes, size_t stride, int from, int to)
{
    if (to > from)
        std::memset(bytes + size_t(from) * stride, 0, size_t(to - from) * stride);
}

void renderRows(const RowPlan& plan, const IntRect& rect, uint8_t* bytes, size_t stride)
{
    const IntRect inside = rect.intersected(plan.source->extent());
    // The output is not cleared beforehand: what the source does not cover is cleared here. Rows run bottom up.
    if (inside.isEmpty()) {
        clearRows(bytes, stride, 0, rect.height);
        return;
    }
    clearRows(bytes, stride, 0, rect.maxY() - inside.maxY());
    clearRows(bytes, stride, rect.maxY() - inside.y, rect.height);
    if (inside.x > rect.x || inside.maxX() < rect.maxX())
        for (int y = inside.y; y < inside.maxY(); ++y) {
            uint8_t* row = bytes + size_t(rect.maxY() - 1 - y) * stride;
            std::memset(row, 0, size_t(inside.x - rect.x) * 4);
            std::memset(row + size_t(inside.maxX() - rect.x) * 4, 0, size_t(rect.maxX() - inside.maxX()) * 4);
        }
    std::optional<ChannelTables> tables;
    if (!plan.stages || plan.stages->isSeparable())
        tables = channelTables(plan.stages);
    const int band = std::max(1, 16384 / inside.width);
    const int bands = (inside.height + band - 1) / band;
    imagingParallelFor(bands, [&](int b) {
        alignas(64) float buffer[kRowChunk * 4];
        kernels::Layout8 layout;
        const int y0 = inside.y + b * band, y1 = std::min(inside.maxY(), y0 + band);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = bytes + size_t(rect.maxY() - 1 - y) * stride + size_t(inside.x - rect.x) * 4;
            for (int x = 0; x < inside.width; x += kRowChunk) {
                const int n = std::min(kRowChunk, inside.width - x);
                const uint8_t* src = plan.source->row8(y, inside.x + x, layout);
                if (tables && opaqueSpan(src, layout, n)) {
                    tableSpan(src, layout, n, *tables, row + size_t(x) * 4);
                    continue;
                }
                kernels::unpack8(src, layout, n, buffer);
                if (plan.stages)
                    plan.stages->apply(buffer, n, inside.x + x, y);
                kernels::packPremultipliedBGRA8(buffer, n, row + size_t(x) * 4);
            }
        }
    });
}

void renderTiles(const ImageNode& node, const IntRect& rect, uint8_t* bytes, size_t stride)
{
    // Enough tiles to keep every core busy on small renders too; neighbourhood stages pay a margin per tile, so
    // tiles stay as tall as that allows.
    const int wanted = 3 * imagingThreadCount();
    auto tilesOf = [&](int width, int height) {
        return ((rect.width + width - 1) / width) * ((rect.height + height - 1) / height);
    };
    int tileWidth = Renderer::kTileWidth, tileHeight = Renderer::kTileHeight;
    // A wide margin (a blur's reach) is read again for every tile: larger tiles where there are enough of them.
    const int margin = node.tileMargin();
    while (margin > 0 && 8 * margin >= tileHeight && tileWidth * tileHeight < Renderer::kLargestTileArea) {
        const bool taller = tileHeight < tileWidth;
        const int width = taller ? tileWidth : 2 * tileWidth, height = taller ? 2 * tileHeight : tileHeight;
        if (tilesOf(width, height) < wanted)
            break;
        tileWidth = width;
        tileHeight = height;
    }
    while (tileHeight > 64 && tilesOf(tileWidth, tileHeight) < wanted)
        tileHeight /= 2;
    const int columns = (rect.width + tileWidth - 1) / tileWidth;
    const int rows = (rect.height + tileHeight - 1) / tileHeight;
    imagingParallelFor(columns * rows, [&](int index) {
        IntRect tile { rect.x + (index % columns) * tileWidth, rect.y + (index / columns) * tileHeight, 0, 0 };
        tile.width = std::min(tileWidth, rect.maxX() - tile.x);
        tile.height = std::min(tileHeight, rect.maxY() - tile.y);
        if (tile.intersected(node.extent()).isEmpty()) {
            for (int y = 0; y < tile.height; ++y)
                std::memset(bytes + size_t(rect.maxY() - 1 - (tile.y + y)) * stride + size_t(tile.x - rect.x) * 4, 0,
                    size_t(tile.width) * 4);
            return;
        }
        node.renderRows(tile, [&](int first, int count, const float* pixels) {
            for (int y = 0; y < count; ++y) {
                const size_t outputRow = size_t(rect.maxY() - 1 - (tile.y + first + y));
                kernels::packPremultipliedBGRA8(pixels + size_t(y) * size_t(tile.width) * 4, tile.width,
                    bytes + outputRow * stride + size_t(tile.x - rect.x) * 4);
            }
        });
    });
}

} // namespace

CGImageRef Renderer::render(const ImageNodePtr& node, const IntRect& rect)
{
    if (rect.isEmpty() || !imageSizeIsSane(size_t(rect.width), size_t(rect.height)))
        return nullptr;
    // The output, a blur's whole-image buffer or a tile may not fit in memory: the render then has no result,
    // which callers already treat as a render that failed.
    try {
        const size_t stride = size_t(rect.width) * 4;
        // Every byte is written below, transparent ones included, so a kept buffer needs no clearing pass first.
        std::vector<uint8_t> bytes = prefaultedBytesToOverwrite(stride * size_t(rect.height));
        if (node && !node->extent().intersected(rect).isEmpty()) {
            node->prepare();
            if (auto plan = rowPlanFor(node))
                renderRows(*plan, rect, bytes.data(), stride);
            else
                renderTiles(*node, rect, bytes.data(), stride);
        } else {
            std::fill(bytes.begin(), bytes.end(), uint8_t(0));
        }
        return CGImage::createWithPixels(
            size_t(rect.width), size_t(rect.height), PixelFormat::BGRA, stride, std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace qv
