#pragma once

#include <cairo.h>

class CALayer;

namespace qv {

// Draws a render snapshot (CALayer::makeRenderSnapshot) with Cairo. renderLayer works in the superlayer's
// coordinates (it applies the layer's position and transform); renderLayerContent in the layer's own bounds
// coordinates. Both leave the cairo state as they found it.
void renderLayer(const CALayer& layer, cairo_t* cr);
void renderLayerContent(const CALayer& layer, cairo_t* cr);

} // namespace qv
