#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

struct PangoFonts;

// One face of an installed or registered font file, as fontconfig describes it.
struct FontFace {
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    std::string file;
    int index { 0 };
    // OpenType weight (400 regular, 700 bold), fontconfig slant and width; they select this face through Pango.
    int weight { 400 };
    int slant { 0 };
    int width { 100 };
    bool registeredByApp { false };
};

// Vertical metrics of a face as fractions of the em.
struct FontMetrics {
    double ascender { 0.8 };
    double descender { -0.2 };
    double lineGap { 0 };
    double capHeight { 0.7 };
    double xHeight { 0.5 };
};

// The process's fonts: one fontconfig configuration holding the system fonts plus the files registered by the app,
// the catalogue of faces by PostScript name, and the Pango font map bound to that configuration. Pango and
// fontconfig are not safe to share between threads, so every use of them holds lock().
class FontRegistry {
public:
    static FontRegistry& shared();
    ~FontRegistry();

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    // Exact, case-sensitive lookup; nullptr for a name no face carries.
    std::shared_ptr<const FontFace> faceNamed(const std::string& postScriptName);
    // Sorted, without duplicates.
    std::vector<std::string> familyNames();
    // PostScript names of the family's faces, sorted; empty for an unknown family.
    std::vector<std::string> fontNamesForFamilyName(const std::string& familyName);
    FontMetrics metricsForFace(const FontFace& face);

    // The face of the system font, from the configured names; when those are missing, fontconfig's sans-serif.
    std::shared_ptr<const FontFace> systemFace(bool bold);
    void setSystemFontNames(std::string regular, std::string bold);

    // Process-scope registration of a font file (a host path). On failure answers false with a description.
    bool registerFontFile(const std::string& path, std::string* error);
    bool unregisterFontFile(const std::string& path, std::string* error);
    bool isRegistered(const std::string& path);
    std::vector<std::string> registeredFiles();
    // Makes every later registration and unregistration fail, as the device reports a refused font.
    static void setFailureInjection(bool fail);
    static bool failureInjection();
    // Forgets every registered file and the system font names (tests).
    void reset();

    // Bumped whenever the set of fonts changes.
    uint64_t generation();

private:
    friend struct PangoFonts;
    FontRegistry();
    void ensureLoaded();
    void rebuildAfterChange();
    void rebuildCatalog();
    std::string canonicalPath(const std::string& path) const;

    struct State;
    std::recursive_mutex m_mutex;
    std::unique_ptr<State> m_state;
};

} // namespace qv
