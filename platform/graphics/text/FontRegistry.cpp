/*
 * Keeps the catalog of fonts the process can use: a fixed set of system fonts plus the files an
 * app registers. The first lookup loads a fontconfig configuration, and from it come a Pango font
 * map and a table of faces by PostScript name. Registering or unregistering a file changes the
 * configuration first and then rebuilds everything derived from it, raising a generation number.
 * The shared state is reached under the registry's lock, and the private load and rebuild steps
 * expect their caller to hold it.
 */
#include "platform/graphics/text/FontRegistry.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/internal/TextHandles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace qv {

namespace {

// Shared by the whole process and atomic because registration reads it before taking the lock.
std::atomic<bool> g_failureInjection { false };

constexpr const char* kDefaultSystemFontName = "DejaVuSans";
constexpr const char* kDefaultBoldSystemFontName = "DejaVuSans-Bold";

// Reads only the first value, so a family listed under several names goes by its first one. Gives
// an empty string when the property is absent.
std::string patternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

// Tries the value as an integer, then as a double rounded to the nearest integer; the fallback
// covers a property that is absent or of another type.
int patternInteger(FcPattern* pattern, const char* object, int fallback)
{
    int value = 0;
    if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    double real = 0;
    if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
        return static_cast<int>(std::lround(real));
    return fallback;
}

// Turns a fontconfig entry into a catalog face, or null when it lacks a PostScript name, a family
// or a file, since lookups and metrics depend on these.
std::shared_ptr<FontFace> faceFromPattern(FcPattern* pattern)
{
    FcBool variable = FcFalse;
    if (FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
        return nullptr; // the axis-less entry of a variable font; its named instances are listed separately
    auto face = std::make_shared<FontFace>();
    face->postScriptName = patternString(pattern, FC_POSTSCRIPT_NAME);
    face->familyName = patternString(pattern, FC_FAMILY);
    face->styleName = patternString(pattern, FC_STYLE);
    face->file = patternString(pattern, FC_FILE);
    if (face->postScriptName.empty() || face->familyName.empty() || face->file.empty())
        return nullptr;
    face->index = patternInteger(pattern, FC_INDEX, 0);
    // fontconfig has its own weight scale, which is converted to the OpenType one here: its
    // regular 80 becomes 400 and its bold 200 becomes 700.
    face->weight = static_cast<int>(
        std::lround(FcWeightToOpenTypeDouble(patternInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR))));
    face->slant = patternInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    face->width = patternInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    return face;
}

// Faces in a file, without touching any configuration; 0 for a file that is not a font.
int faceCountInFile(const std::string& path)
{
    FcFontSetPtr set { FcFontSetCreate() };
    if (!set)
        return 0;
    // The id -1 asks for all faces of the file, so a collection counts each of its fonts.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, set.get());
    return set->nfont;
}

// Reads the names straight from the file, so a clash can be found before the configuration is
// changed. Faces without a name are left out.
std::vector<std::string> postScriptNamesInFile(const std::string& path)
{
    std::vector<std::string> names;
    FcFontSetPtr set { FcFontSetCreate() };
    if (!set)
        return names;
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, set.get());
    for (int i = 0; i < set->nfont; ++i) {
        auto name = patternString(set->fonts[i], FC_POSTSCRIPT_NAME);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

} // namespace

// What the registry holds between calls. `config` is declared before `fontMap`, so on destruction
// the font map is released first.
struct FontRegistry::State {
    FcConfigPtr config;
    PangoFontMapPtr fontMap;
    std::vector<std::string> appFiles; // canonical paths, in registration order
    // Faces are shared and const: a rebuild makes new objects, and a caller still holding an old
    // face keeps a valid one.
    std::map<std::string, std::shared_ptr<const FontFace>> faces; // by PostScript name
    std::map<std::string, FontMetrics> metrics; // by "file#index"
    std::string systemName { kDefaultSystemFontName };
    std::string boldSystemName { kDefaultBoldSystemFontName };
    uint64_t generation { 1 };
};

FontRegistry& FontRegistry::shared()
{
    // The local subclass has a public default constructor, which make_shared needs.
    struct Instance : FontRegistry { };
    return PlatformContext::shared().service<FontRegistry>(
        PlatformService::Fonts, nullptr, [] { return std::make_shared<Instance>(); });
}

// Loads nothing yet; `config` stays null until the first call that needs fonts.
FontRegistry::FontRegistry()
    : m_state(std::make_unique<State>())
{
}

// Defined here because unique_ptr needs the complete State type to delete it.
FontRegistry::~FontRegistry() = default;

namespace {

// The simulated device ships a fixed set of system fonts, whatever else the host machine has installed, so fonts
// that apps carry (the editor's own) are never taken for system fonts and lookups are the same on every machine.
constexpr const char* kDeviceFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/noto</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
)";

// Returns a configuration the caller owns, or null. Finding no fonts at all counts as failure too,
// so that a machine without the listed directories falls through to the host's own configuration.
FcConfig* loadDeviceSystemFonts()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kDeviceFontConfig), FcTrue)
        || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    if (!fonts || fonts->nfont == 0) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

} // namespace

// A non-null `config` doubles as the loaded flag, so later calls return at once. The order of
// sources is the device's font set, then the host's configuration, then an empty one.
void FontRegistry::ensureLoaded()
{
    if (m_state->config)
        return;
    m_state->config.reset(loadDeviceSystemFonts());
    if (!m_state->config)
        m_state->config.reset(FcInitLoadConfigAndFonts());
    if (!m_state->config) {
        // Without any configuration fontconfig still answers with an empty one, so text degrades to nothing.
        m_state->config.reset(FcConfigCreate());
    }
    // Pango's font maps read fontconfig's current configuration, so ours becomes the process's current one; the
    // app fonts added to it later are then seen by every font map made afterwards.
    FcConfigSetCurrent(m_state->config.get());
    rebuildAfterChange();
}

// Call it after the configuration and `appFiles` have both been updated, because the catalog is
// read from the two. The generation starts at 1, so the first load makes it 2 and the first
// registered file 3; a caller that remembers the number can tell that the fonts have changed.
void FontRegistry::rebuildAfterChange()
{
    // A fresh font map drops every cached fontset and font list of the old set of fonts; layouts that still hold
    // the old map keep it alive until they go.
    m_state->fontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    m_state->metrics.clear();
    ++m_state->generation;
    rebuildCatalog();
}

// Starts by clearing, so if fontconfig cannot deliver a list the catalog stays empty instead of
// keeping stale faces.
void FontRegistry::rebuildCatalog()
{
    m_state->faces.clear();
    FcPatternPtr pattern { FcPatternCreate() };
    FcObjectSetPtr objects { FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT,
        FC_SLANT, FC_WIDTH, FC_VARIABLE, static_cast<char*>(nullptr)) };
    if (!pattern || !objects)
        return;
    FcFontSetPtr list { FcFontList(m_state->config.get(), pattern.get(), objects.get()) };
    if (!list)
        return;
    // Application fonts are added to fontconfig under their canonical path, so the file name it
    // reports can be compared directly with these strings.
    std::set<std::string> appFiles(m_state->appFiles.begin(), m_state->appFiles.end());
    std::vector<std::shared_ptr<FontFace>> faces;
    for (int i = 0; i < list->nfont; ++i) {
        if (auto face = faceFromPattern(list->fonts[i])) {
            face->registeredByApp = appFiles.count(face->file) > 0;
            faces.push_back(std::move(face));
        }
    }
    // fontconfig lists in no fixed order; the first of equal names wins by file path so lookups are stable.
    std::sort(faces.begin(), faces.end(),
        [](const auto& a, const auto& b) { return std::tie(a->file, a->index) < std::tie(b->file, b->index); });
    // emplace keeps the entry already present, which is what makes the sort order decide: with the
    // same name in /a.ttf and /b.ttf, the face of /a.ttf stays.
    for (auto& face : faces)
        m_state->faces.emplace(face->postScriptName, std::move(face));
}

// Matches the exact PostScript name; an unknown name gives null, with no substitute font.
std::shared_ptr<const FontFace> FontRegistry::faceNamed(const std::string& postScriptName)
{
    auto guard = lock();
    ensureLoaded();
    auto it = m_state->faces.find(postScriptName);
    return it == m_state->faces.end() ? nullptr : it->second;
}

std::vector<std::string> FontRegistry::familyNames()
{
    auto guard = lock();
    ensureLoaded();
    // The set removes repeats and sorts, so a family with a regular and a bold face appears once.
    std::set<std::string> families;
    for (const auto& [name, face] : m_state->faces)
        families.insert(face->familyName);
    return { families.begin(), families.end() };
}

std::vector<std::string> FontRegistry::fontNamesForFamilyName(const std::string& familyName)
{
    auto guard = lock();
    ensureLoaded();
    std::vector<std::string> names;
    // The map is ordered by PostScript name, so the result is sorted; an unknown family gives an
    // empty list.
    for (const auto& [name, face] : m_state->faces) {
        if (face->familyName == familyName)
            names.push_back(name);
    }
    return names;
}

// Gives metrics as fractions of the font size, computed once per face and cached until the set of
// fonts changes.
FontMetrics FontRegistry::metricsForFace(const FontFace& face)
{
    auto guard = lock();
    ensureLoaded();
    // The whole index goes into the key, so two faces of one collection file get separate entries.
    std::string key = face.file + "#" + std::to_string(face.index);
    if (auto it = m_state->metrics.find(key); it != m_state->metrics.end())
        return it->second;

    FontMetrics metrics;
    HbBlobPtr blob { hb_blob_create_from_file_or_fail(face.file.c_str()) };
    if (blob) {
        // fontconfig keeps the face number in the low 16 bits of the index and a variable font's
        // named instance above them; 0x20001 therefore opens face 1.
        HbFacePtr hbFace { hb_face_create(blob.get(), static_cast<unsigned>(face.index & 0xFFFF)) };
        HbFontPtr font { hb_font_create(hbFace.get()) };
        double upem = hb_face_get_upem(hbFace.get());
        if (upem > 0) {
            // A new HarfBuzz font is scaled to its units per em, so values arrive in font units;
            // 1536 at 2048 units per em gives 0.75.
            auto position = [&](hb_ot_metrics_tag_t tag) {
                hb_position_t value = 0;
                hb_ot_metrics_get_position_with_fallback(font.get(), tag, &value);
                return value / upem;
            };
            hb_font_extents_t extents {};
            hb_font_get_h_extents(font.get(), &extents);
            // Both being zero means the font supplied no usable extents, and the defaults of
            // FontMetrics are kept.
            if (extents.ascender != 0 || extents.descender != 0) {
                metrics.ascender = extents.ascender / upem;
                metrics.descender = extents.descender / upem;
                metrics.lineGap = extents.line_gap / upem;
            }
            metrics.capHeight = position(HB_OT_METRICS_TAG_CAP_HEIGHT);
            metrics.xHeight = position(HB_OT_METRICS_TAG_X_HEIGHT);
        }
    }
    // A file that could not be opened is cached too, with default metrics, so it is not tried
    // again on each call.
    m_state->metrics.emplace(key, metrics);
    return metrics;
}

// Tries the configured name, then fontconfig's sans-serif match, then the first face in name
// order. Null is returned only when the catalog is empty.
std::shared_ptr<const FontFace> FontRegistry::systemFace(bool bold)
{
    auto guard = lock();
    ensureLoaded();
    const std::string& name = bold ? m_state->boldSystemName : m_state->systemName;
    if (auto it = m_state->faces.find(name); it != m_state->faces.end())
        return it->second;
    // The configured face is missing on this machine: take what fontconfig offers for sans-serif.
    FcPatternPtr pattern { FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "sans-serif:bold" : "sans-serif")) };
    if (pattern) {
        FcConfigSubstitute(m_state->config.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        FcPatternPtr match { FcFontMatch(m_state->config.get(), pattern.get(), &result) };
        if (match) {
            auto psName = patternString(match.get(), FC_POSTSCRIPT_NAME);
            // The match is looked up in the catalog again, so callers get a shared catalog face
            // and not one built from the pattern.
            if (auto it = m_state->faces.find(psName); it != m_state->faces.end())
                return it->second;
        }
    }
    return m_state->faces.empty() ? nullptr : m_state->faces.begin()->second;
}

// The names are not checked here. One that is not in the catalog sends systemFace to its
// sans-serif match, and neither the catalog nor the generation changes.
void FontRegistry::setSystemFontNames(std::string regular, std::string bold)
{
    auto guard = lock();
    m_state->systemName = std::move(regular);
    m_state->boldSystemName = std::move(bold);
}

// Resolves links and dot segments so that different spellings of one file compare equal. The weak
// form accepts a path that does not exist, so a file deleted after registration can still be
// looked up; on an error the path is used as given.
std::string FontRegistry::canonicalPath(const std::string& path) const
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// All checks come before the configuration is touched, so a refused file leaves the registry as it
// was.
bool FontRegistry::registerFontFile(const std::string& path, std::string* error)
{
    auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    if (g_failureInjection)
        return fail("The font file could not be registered: " + path);
    auto guard = lock();
    ensureLoaded();
    std::string file = canonicalPath(path);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(file, ec))
        return fail("No font file at " + path);
    if (std::find(m_state->appFiles.begin(), m_state->appFiles.end(), file) != m_state->appFiles.end())
        return fail("The font file is already registered: " + path);
    if (faceCountInFile(file) == 0)
        return fail("The file is not a font: " + path);
    // The catalog holds system faces as well, so an app font cannot take the name of a system font
    // either.
    for (const auto& name : postScriptNamesInFile(file)) {
        if (m_state->faces.count(name))
            return fail("A font named " + name + " is already registered");
    }
    if (!FcConfigAppFontAddFile(m_state->config.get(), reinterpret_cast<const FcChar8*>(file.c_str())))
        return fail("The font file could not be read: " + path);
    // Must precede the rebuild, which reads this list to mark the file's faces as registered by
    // the app.
    m_state->appFiles.push_back(file);
    rebuildAfterChange();
    return true;
}

// Needs only the registry's own list, not the file itself, to find the entry, so the file may
// already be gone from disk.
bool FontRegistry::unregisterFontFile(const std::string& path, std::string* error)
{
    auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    if (g_failureInjection)
        return fail("The font file could not be unregistered: " + path);
    auto guard = lock();
    ensureLoaded();
    std::string file = canonicalPath(path);
    auto it = std::find(m_state->appFiles.begin(), m_state->appFiles.end(), file);
    if (it == m_state->appFiles.end())
        return fail("The font file is not registered: " + path);
    m_state->appFiles.erase(it);
    // fontconfig cannot drop a single application font: clear them all and add back the ones that remain.
    FcConfigAppFontClear(m_state->config.get());
    for (const auto& remaining : m_state->appFiles)
        FcConfigAppFontAddFile(m_state->config.get(), reinterpret_cast<const FcChar8*>(remaining.c_str()));
    rebuildAfterChange();
    return true;
}

// No loading is needed: `appFiles` is filled only by registration, which loads first.
bool FontRegistry::isRegistered(const std::string& path)
{
    auto guard = lock();
    std::string file = canonicalPath(path);
    return std::find(m_state->appFiles.begin(), m_state->appFiles.end(), file) != m_state->appFiles.end();
}

std::vector<std::string> FontRegistry::registeredFiles()
{
    auto guard = lock();
    return m_state->appFiles;
}

void FontRegistry::setFailureInjection(bool fail) { g_failureInjection = fail; }

bool FontRegistry::failureInjection() { return g_failureInjection; }

// Restores the default names, switches failure injection off and drops the app's fonts. Without
// app fonts it skips the rebuild, so the font map, the cached metrics and the generation stay as
// they are.
void FontRegistry::reset()
{
    auto guard = lock();
    m_state->systemName = kDefaultSystemFontName;
    m_state->boldSystemName = kDefaultBoldSystemFontName;
    g_failureInjection = false;
    if (!m_state->config)
        return;
    if (!m_state->appFiles.empty()) {
        m_state->appFiles.clear();
        FcConfigAppFontClear(m_state->config.get());
        rebuildAfterChange();
    }
}

// Loads first, so the initial load cannot later look like a change to a caller that stored the
// number.
uint64_t FontRegistry::generation()
{
    auto guard = lock();
    ensureLoaded();
    return m_state->generation;
}

// Belongs to the font map current at the time of the call; after a registration a new context is
// needed to see the new fonts.
PangoContext* PangoFonts::createContext(FontRegistry& registry)
{
    auto guard = registry.lock();
    registry.ensureLoaded();
    if (!registry.m_state->fontMap)
        return nullptr;
    PangoContext* context = pango_font_map_create_context(registry.m_state->fontMap.get());
    if (!context)
        return nullptr;
    // Layout happens in points and must not depend on the scale it is later drawn at: no hinting, no rounding.
    CairoFontOptionsPtr options { cairo_font_options_create() };
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options.get());
    // At 72 units per inch a point equals one layout unit: a 12-point font measures 12 units,
    // where 96 would make it 16.
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

} // namespace qv
