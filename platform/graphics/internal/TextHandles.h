#pragma once

// Owning handles for the C objects of the text stack (fontconfig, Pango, HarfBuzz). Internal to the platform.

#include <fontconfig/fontconfig.h>
#include <glib-object.h>
#include <harfbuzz/hb-ot.h>
#include <harfbuzz/hb.h>
#include <pango/pangocairo.h>

#include <memory>

class UIFont;

namespace qv {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
struct FcConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetRelease {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct FcObjectSetRelease {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct PangoFontDescriptionRelease {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct PangoAttrListRelease {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct CairoFontOptionsRelease {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
struct CairoPathRelease {
    void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};
struct HbBlobRelease {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct HbFaceRelease {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct HbFontRelease {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};

using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigRelease>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternRelease>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetRelease>;
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetRelease>;
using PangoFontMapPtr = std::unique_ptr<PangoFontMap, GObjectUnref>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;
using PangoLayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using PangoFontPtr = std::unique_ptr<PangoFont, GObjectUnref>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionRelease>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoAttrListRelease>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoFontOptionsRelease>;
using CairoPathPtr = std::unique_ptr<cairo_path_t, CairoPathRelease>;
using HbBlobPtr = std::unique_ptr<hb_blob_t, HbBlobRelease>;
using HbFacePtr = std::unique_ptr<hb_face_t, HbFaceRelease>;
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontRelease>;

class FontRegistry;

struct PangoFonts {
    // A new Pango context on the registry's current font map, set up for unhinted, scale-independent layout. The
    // caller owns the reference and holds the registry's lock() while using it.
    static PangoContext* createContext(FontRegistry& registry);
};

// A description that selects exactly this face at this size (absolute size, in points). Caller frees it.
PangoFontDescription* createPangoDescription(const UIFont& font);

} // namespace qv
