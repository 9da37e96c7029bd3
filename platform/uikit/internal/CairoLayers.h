#pragma once

// The Cairo side of the layer tree, for the layer renderer, the layers and the displays.

#include "platform/graphics/internal/CairoContext.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/LayerRenderer.h"

#include <cairo.h>

// An ARGB32 surface of the bounds at contentsScale.
struct CALayer::BackingStore {
    qv::CairoPtr<cairo_surface_t> surface;
    CGSize size {};
    CGFloat scale { 1 };
};

namespace qv {

// Where a layer draws its own content: the cairo context in the layer's bounds coordinates.
struct LayerCanvas {
    cairo_t* cr { nullptr };
};

// Draws a render snapshot (CALayer::makeRenderSnapshot) with Cairo. renderLayer works in the superlayer's
// coordinates (it applies the layer's position and transform); renderLayerContent in the layer's own bounds
// coordinates. Both leave the cairo state as they found it.
void renderLayer(const CALayer& layer, cairo_t* cr);
void renderLayerContent(const CALayer& layer, cairo_t* cr);

} // namespace qv
