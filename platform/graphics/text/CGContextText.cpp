#include "platform/graphics/text/CGContextText.h"

#include "platform/graphics/internal/CairoContext.h"
#include "platform/graphics/internal/CairoText.h"

#include <array>

namespace qv {

namespace {

// The mode rides on cairo's own graphics state so that saving and restoring the context carries it: each mode is
// a distinct font face object that no text is ever drawn with (Pango brings its own fonts and restores the state).
struct ModeFaces {
    std::array<cairo_font_face_t*, 4> faces {};
    ModeFaces()
    {
        static constexpr const char* kFamilies[]
            = { "qv-text-mode-fill", "qv-text-mode-stroke", "qv-text-mode-fill-stroke", "qv-text-mode-invisible" };
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i] = cairo_toy_font_face_create(kFamilies[i], CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }
    ~ModeFaces()
    {
        for (auto* face : faces)
            cairo_font_face_destroy(face);
    }
};

const ModeFaces& modeFaces()
{
    static const ModeFaces faces;
    return faces;
}

} // namespace

CGTextDrawingMode textDrawingMode(cairo_t* cr)
{
    if (!cr)
        return CGTextDrawingMode::Fill;
    cairo_font_face_t* current = cairo_get_font_face(cr);
    const auto& faces = modeFaces().faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i] == current)
            return static_cast<CGTextDrawingMode>(i);
    }
    return CGTextDrawingMode::Fill;
}

void setTextDrawingMode(cairo_t* cr, CGTextDrawingMode mode)
{
    auto index = static_cast<size_t>(mode);
    if (!cr || index >= modeFaces().faces.size())
        return;
    cairo_set_font_face(cr, modeFaces().faces[index]);
}

} // namespace qv

void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode)
{
    if (c)
        qv::setTextDrawingMode(qv::CairoContext::cairo(*c), mode);
}

CGTextDrawingMode CGContextGetTextDrawingMode(const CGContextRef& c)
{
    return c ? qv::textDrawingMode(qv::CairoContext::cairo(*c)) : CGTextDrawingMode::Fill;
}
