#pragma once

// The Cairo side of a screen frame, for the displays and the screen renderer.

#include "platform/device/ScreenImage.h"
#include "platform/graphics/internal/CairoContext.h"

#include <cairo.h>

namespace qv {

struct ScreenSurface {
    CairoPtr<cairo_surface_t> surface;

    // Null for an invalid image.
    static cairo_surface_t* of(const ScreenImage& image)
    {
        return image.m_surface ? image.m_surface->surface.get() : nullptr;
    }
};

} // namespace qv
