/*
 * Renders a window into a bitmap whose pixels can be read back, and logs the events a control
 * sends as strings that a test can compare. A Screen holds what the window looked like when it was
 * constructed, so a later change needs a new Screen. An EventLog is attached before the touches
 * are simulated and has to outlive the sending, because the actions it adds keep a bare pointer to
 * it.
 */
#pragma once

#include "support/UIKitTest.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <string>
#include <vector>

namespace controls_test {

struct Pixel {
    int r, g, b, a;
};

// The window rendered at one pixel per point, as the screen shows it.
class Screen {
public:
    Screen(UIWindow& window, int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    {
        // Pending layout and drawing are carried out first, so that the snapshot holds the final
        // frames and contents. The snapshot is taken at the current media time, which catches a
        // running animation partway.
        window.layoutAndDisplayIfNeeded();
        auto snapshot = window.layer()->makeRenderSnapshot(CACurrentMediaTime());
        qv::CairoPtr<cairo_t> cr(cairo_create(m_surface.get()));
        if (snapshot)
            qv::renderLayer(*snapshot, cr.get());
        cairo_surface_flush(m_surface.get());
    }
    Pixel at(int x, int y) const
    {
        auto* data = cairo_image_surface_get_data(m_surface.get());
        int stride = cairo_image_surface_get_stride(m_surface.get());
        // ARGB32 stores a pixel as one native-endian 32-bit word with alpha in the top byte, so
        // the shifts work on either byte order. There is no range check: x and y must lie inside
        // the surface.
        uint32_t v = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
        return { int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24) };
    }

private:
    qv::CairoPtr<cairo_surface_t> m_surface;
};

inline void expectPixel(Pixel p, Pixel e, const std::string& what, int tolerance = 6)
{
    EXPECT_NEAR(p.r, e.r, tolerance) << what;
    EXPECT_NEAR(p.g, e.g, tolerance) << what;
    EXPECT_NEAR(p.b, e.b, tolerance) << what;
    EXPECT_NEAR(p.a, e.a, tolerance) << what;
}

// Records every control event of a control by name, in order.
class EventLog : public NSObject {
public:
    void attach(UIControl& control)
    {
        static const std::pair<uint32_t, const char*> kNames[] = {
            { UIControlEventTouchDown, "down" },
            { UIControlEventTouchDownRepeat, "down-repeat" },
            { UIControlEventTouchDragInside, "drag-inside" },
            { UIControlEventTouchDragOutside, "drag-outside" },
            { UIControlEventTouchDragEnter, "drag-enter" },
            { UIControlEventTouchDragExit, "drag-exit" },
            { UIControlEventTouchUpInside, "up-inside" },
            { UIControlEventTouchUpOutside, "up-outside" },
            { UIControlEventTouchCancel, "cancel" },
            { UIControlEventValueChanged, "changed" },
        };
        for (auto& [event, name] : kNames) {
            std::string label = name;
            // The label is captured by value, so each action pushes its own name.
            control.addAction([this, label](UIControl&, UIEvent*) { events.push_back(label); }, event);
        }
    }
    size_t count(const std::string& name) const { return size_t(std::count(events.begin(), events.end(), name)); }
    std::vector<std::string> events;
};

} // namespace controls_test
