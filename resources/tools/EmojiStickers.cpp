// Build tool: draws the sticker pictures of the editor bundle from a colour emoji font.
//
//   qv_emoji_stickers <font file> <manifest> <bundle dir> <size in pixels>
//
// Each manifest line names a destination ("@bundle/<folder>/<file>.png") and a code point in hex. Every picture is
// a transparent square with the glyph's ink centred and scaled to fill most of it. Any glyph the font lacks, or that
// draws nothing, fails the build rather than shipping a blank sticker.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kInkFill = 0.88;
constexpr const char* kBundlePrefix = "@bundle/";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontFaceDeleter {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
struct LibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;

struct Entry {
    std::string destination;
    char32_t codePoint { 0 };
};

std::optional<std::vector<Entry>> readManifest(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, hex;
        if (!(fields >> destination) || destination[0] == '#')
            continue;
        if (!(fields >> hex))
            return std::nullopt;
        char* end = nullptr;
        unsigned long value = std::strtoul(hex.c_str(), &end, 16);
        if (*end != '\0' || value == 0 || value > 0x10FFFF || destination.rfind(kBundlePrefix, 0) != 0)
            return std::nullopt;
        entries.push_back(
            { destination.substr(std::char_traits<char>::length(kBundlePrefix)), static_cast<char32_t>(value) });
    }
    return entries;
}

// The font face is handed to Cairo, which may keep it in its caches past our last use; the FreeType face is
// therefore released by Cairo itself when the font face dies.
FontFacePtr loadFontFace(FT_Library library, const std::string& fontPath, FT_Face& faceOut)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
        return nullptr;
    FontFacePtr fontFace(cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_COLOR));
    static cairo_user_data_key_t key;
    if (cairo_font_face_set_user_data(
            fontFace.get(), &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); })
        != CAIRO_STATUS_SUCCESS) {
        FT_Done_Face(face);
        return nullptr;
    }
    faceOut = face;
    return fontFace;
}

bool hasInk(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        if (std::any_of(row, row + width, [](uint32_t p) { return (p >> 24) > 0; }))
            return true;
    }
    return false;
}

bool drawSticker(cairo_font_face_t* fontFace, unsigned long glyphIndex, int size, const std::string& outPath)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    ContextPtr cr(cairo_create(surface.get()));
    cairo_set_font_face(cr.get(), fontFace);

    cairo_glyph_t glyph { glyphIndex, 0, 0 };
    constexpr double kProbeSize = 100;
    cairo_set_font_size(cr.get(), kProbeSize);
    cairo_text_extents_t ink;
    cairo_glyph_extents(cr.get(), &glyph, 1, &ink);
    if (ink.width <= 0 || ink.height <= 0)
        return false;

    const double fontSize = kProbeSize * kInkFill * size / std::max(ink.width, ink.height);
    cairo_set_font_size(cr.get(), fontSize);
    cairo_glyph_extents(cr.get(), &glyph, 1, &ink);
    glyph.x = (size - ink.width) / 2 - ink.x_bearing;
    glyph.y = (size - ink.height) / 2 - ink.y_bearing;
    cairo_show_glyphs(cr.get(), &glyph, 1);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS || !hasInk(surface.get()))
        return false;

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outPath).parent_path(), ec);
    return cairo_surface_write_to_png(surface.get(), outPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <font> <manifest> <bundle dir> <size>\n", argv[0]);
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::string bundleDir = argv[3];
    const int size = std::atoi(argv[4]);
    if (size < 16 || size > 2048) {
        std::fprintf(stderr, "size out of range: %s\n", argv[4]);
        return 2;
    }
    auto entries = readManifest(argv[2]);
    if (!entries) {
        std::fprintf(stderr, "cannot read manifest %s\n", argv[2]);
        return 1;
    }

    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        return 1;
    LibraryPtr library(rawLibrary);
    int failures = 0;
    {
        FT_Face face = nullptr;
        FontFacePtr fontFace = loadFontFace(library.get(), fontPath, face);
        if (!fontFace) {
            std::fprintf(stderr, "cannot open font %s\n", fontPath.c_str());
            return 1;
        }
        for (const Entry& entry : *entries) {
            const FT_UInt glyphIndex = FT_Get_Char_Index(face, entry.codePoint);
            const std::string outPath = bundleDir + "/" + entry.destination;
            if (glyphIndex == 0 || !drawSticker(fontFace.get(), glyphIndex, size, outPath)) {
                std::fprintf(
                    stderr, "cannot draw U+%04X into %s\n", static_cast<unsigned>(entry.codePoint), outPath.c_str());
                ++failures;
            }
        }
    }
    // Cairo's caches hold the last reference to the font face; empty them before FreeType goes.
    cairo_debug_reset_static_data();
    return failures == 0 ? 0 : 1;
}
