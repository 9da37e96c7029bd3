#include "platform/imaging/Renderer.h"

#include "platform/imaging/kernels/Kernels.h"

namespace qv {

CGImageRef Renderer::render(const ImageNodePtr& node, const IntRect& rect)
{
    if (rect.isEmpty() || !imageSizeIsSane(size_t(rect.width), size_t(rect.height)))
        return nullptr;
    const size_t stride = size_t(rect.width) * 4;
    std::vector<uint8_t> bytes(stride * size_t(rect.height), 0);
    if (node && !node->extent().intersected(rect).isEmpty()) {
        node->prepare();
        const int columns = (rect.width + kTileWidth - 1) / kTileWidth;
        const int rows = (rect.height + kTileHeight - 1) / kTileHeight;
        imagingParallelFor(columns * rows, [&](int index) {
            IntRect tile { rect.x + (index % columns) * kTileWidth, rect.y + (index / columns) * kTileHeight, 0, 0 };
            tile.width = std::min(kTileWidth, rect.maxX() - tile.x);
            tile.height = std::min(kTileHeight, rect.maxY() - tile.y);
            if (tile.intersected(node->extent()).isEmpty())
                return;
            thread_local std::vector<float> buffer;
            buffer.resize(size_t(tile.area()) * 4);
            node->render(tile, buffer.data());
            for (int y = 0; y < tile.height; ++y) {
                size_t outputRow = size_t(rect.maxY() - 1 - (tile.y + y));
                kernels::packPremultipliedBGRA8(buffer.data() + size_t(y) * size_t(tile.width) * 4, tile.width,
                    bytes.data() + outputRow * stride + size_t(tile.x - rect.x) * 4);
            }
        });
    }
    return CGImage::createWithPixels(
        size_t(rect.width), size_t(rect.height), PixelFormat::BGRA, stride, std::move(bytes));
}

} // namespace qv
