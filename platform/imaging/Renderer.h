#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/imaging/ImageNode.h"

namespace qv {

// Renders a recipe into an 8-bit bitmap: tiles in parallel over every core, each tile pulled through the whole
// recipe in linear float and only then clamped and encoded to sRGB. Peak memory is the output plus a few tile
// buffers per thread.
class Renderer {
public:
    static constexpr int kTileWidth = 256;
    static constexpr int kTileHeight = 128;
    // Tiles grow up to this many pixels for recipes that read far beyond each tile.
    static constexpr int kLargestTileArea = 512 * 256;

    // Premultiplied BGRA (ARGB32), top row first, 4 x width bytes per row; nullptr when the rectangle is empty or
    // larger than an image may be. A null recipe renders transparent.
    static CGImageRef render(const ImageNodePtr& node, const IntRect& rect);
};

} // namespace qv
