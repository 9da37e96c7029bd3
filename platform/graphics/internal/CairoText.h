#pragma once

#include "platform/graphics/text/CGContextText.h"

#include <cairo.h>

namespace qv {
// The text drawing mode travels with the cairo context's state, so it is saved and restored with it.
CGTextDrawingMode textDrawingMode(cairo_t* cr);
void setTextDrawingMode(cairo_t* cr, CGTextDrawingMode mode);
} // namespace qv
