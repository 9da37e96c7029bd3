/*
 * Pairs a shared, immutable FontFace with a point size and derives names, metrics and a Pango font
 * description from the two. Faces come from the shared FontRegistry, by name or as the system
 * font, and its metrics are fractions of the em that are multiplied by the size on each call. A
 * font may have no face: it then has empty names, default metrics and the sans-serif family.
 */
#include "platform/graphics/text/UIFont.h"

#include "platform/graphics/internal/TextHandles.h"
#include "platform/graphics/text/FontRegistry.h"
#include "platform/runtime/ObjCRuntime.h"

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <cmath>
#include <sstream>

namespace {

constexpr CGFloat kDefaultFontSize = 12; // what a zero or unusable size means, as for the device's font objects
constexpr CGFloat kMinimumFontSize = 0.01;
constexpr CGFloat kMaximumFontSize = 4096; // far beyond any screen; keeps Pango's fixed-point sizes in range

// NaN, infinity, zero and negative sizes become 12. Other sizes are clamped, so 5000 becomes 4096
// and 0.001 becomes 0.01.
CGFloat sanitisedSize(CGFloat size)
{
    if (!std::isfinite(size) || size <= 0)
        return kDefaultFontSize;
    return std::clamp(size, kMinimumFontSize, kMaximumFontSize);
}

const std::string& emptyString()
{
    // The name accessors return references, so a font without a face needs a string that outlives
    // the call.
    static const std::string empty;
    return empty;
}

PangoStyle pangoStyle(int fcSlant)
{
    // The larger constant is tested first: fontconfig's oblique lies above its italic, so the
    // italic test alone would accept both.
    if (fcSlant >= FC_SLANT_OBLIQUE)
        return PANGO_STYLE_OBLIQUE;
    if (fcSlant >= FC_SLANT_ITALIC)
        return PANGO_STYLE_ITALIC;
    return PANGO_STYLE_NORMAL;
}

PangoStretch pangoStretch(int fcWidth)
{
    static constexpr std::pair<int, PangoStretch> kStretches[] = {
        { FC_WIDTH_ULTRACONDENSED, PANGO_STRETCH_ULTRA_CONDENSED },
        { FC_WIDTH_EXTRACONDENSED, PANGO_STRETCH_EXTRA_CONDENSED },
        { FC_WIDTH_CONDENSED, PANGO_STRETCH_CONDENSED },
        { FC_WIDTH_SEMICONDENSED, PANGO_STRETCH_SEMI_CONDENSED },
        { FC_WIDTH_NORMAL, PANGO_STRETCH_NORMAL },
        { FC_WIDTH_SEMIEXPANDED, PANGO_STRETCH_SEMI_EXPANDED },
        { FC_WIDTH_EXPANDED, PANGO_STRETCH_EXPANDED },
        { FC_WIDTH_EXTRAEXPANDED, PANGO_STRETCH_EXTRA_EXPANDED },
        { FC_WIDTH_ULTRAEXPANDED, PANGO_STRETCH_ULTRA_EXPANDED },
    };
    PangoStretch best = PANGO_STRETCH_NORMAL;
    int bestDistance = 1 << 30;
    // Picks the nearest width class. A width of 80 is 5 away from condensed (75) and 7 from
    // semi-condensed (87), so condensed wins. The strict comparison gives a tie to the narrower
    // class, as the table ascends.
    for (auto [width, stretch] : kStretches) {
        int distance = std::abs(width - fcWidth);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = stretch;
        }
    }
    return best;
}

} // namespace

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& fontName, CGFloat fontSize)
{
    auto face = qv::FontRegistry::shared().faceNamed(fontName);
    // An unknown name yields null rather than a substitute font, so callers have to check the
    // result.
    if (!face)
        return nullptr;
    return std::make_shared<UIFont>(std::move(face), fontSize);
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat fontSize)
{
    return std::make_shared<UIFont>(qv::FontRegistry::shared().systemFace(false), fontSize);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat fontSize)
{
    return std::make_shared<UIFont>(qv::FontRegistry::shared().systemFace(true), fontSize);
}

std::vector<std::string> UIFont::familyNames() { return qv::FontRegistry::shared().familyNames(); }

std::vector<std::string> UIFont::fontNamesForFamilyName(const std::string& familyName)
{
    return qv::FontRegistry::shared().fontNamesForFamilyName(familyName);
}

UIFont::UIFont()
    : UIFont(qv::FontRegistry::shared().systemFace(false), labelFontSize())
{
}

// Every constructor ends up here, so m_pointSize is finite and between 0.01 and 4096 for all the
// methods that multiply by it.
UIFont::UIFont(std::shared_ptr<const qv::FontFace> face, CGFloat pointSize)
    : m_face(std::move(face))
    , m_pointSize(sanitisedSize(pointSize))
{
}

const std::string& UIFont::fontName() const { return m_face ? m_face->postScriptName : emptyString(); }

const std::string& UIFont::familyName() const { return m_face ? m_face->familyName : emptyString(); }

std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat fontSize) const
{
    // The new font shares the face, and the requested size goes through the same clamping as any
    // other.
    return std::make_shared<UIFont>(m_face, fontSize);
}

static qv::FontMetrics metricsOf(const std::shared_ptr<const qv::FontFace>& face)
{
    // Without a face the defaults of FontMetrics apply, so a 10 point font reports an ascender of
    // 8 and a descender of -2.
    return face ? qv::FontRegistry::shared().metricsForFace(*face) : qv::FontMetrics {};
}

CGFloat UIFont::ascender() const { return metricsOf(m_face).ascender * m_pointSize; }
CGFloat UIFont::descender() const { return metricsOf(m_face).descender * m_pointSize; }
CGFloat UIFont::leading() const { return metricsOf(m_face).lineGap * m_pointSize; }
CGFloat UIFont::capHeight() const { return metricsOf(m_face).capHeight * m_pointSize; }
CGFloat UIFont::xHeight() const { return metricsOf(m_face).xHeight * m_pointSize; }

CGFloat UIFont::lineHeight() const
{
    auto metrics = metricsOf(m_face);
    // The descender is negative below the baseline, so subtracting it adds its depth. The default
    // metrics at 12 points give (0.8 + 0.2 + 0) * 12 = 12.
    return (metrics.ascender - metrics.descender + metrics.lineGap) * m_pointSize;
}

bool UIFont::isEqual(const std::shared_ptr<const UIFont>& other) const
{
    // Compares the PostScript name and the exact clamped size, not the face pointer, so fonts
    // created separately can be equal. Two fonts without a face match when their sizes do.
    return other && fontName() == other->fontName() && m_pointSize == other->m_pointSize;
}

std::string UIFont::description() const
{
    std::ostringstream text;
    text << "<UIFont font-family: \"" << familyName() << "\"; font-name: \"" << fontName()
         << "\"; font-size: " << m_pointSize << ">";
    return text.str();
}

// The caller owns the returned description and must free it; TextLayout hands it to a
// PangoFontDescriptionPtr at once.
PangoFontDescription* qv::createPangoDescription(const UIFont& font)
{
    PangoFontDescription* description = pango_font_description_new();
    if (const auto& face = font.face()) {
        pango_font_description_set_family(description, face->familyName.c_str());
        // The clamp keeps the number within the weights Pango defines, 100 to 1000, before the
        // cast to its enum.
        pango_font_description_set_weight(description, static_cast<PangoWeight>(std::clamp(face->weight, 100, 1000)));
        pango_font_description_set_style(description, pangoStyle(face->slant));
        pango_font_description_set_stretch(description, pangoStretch(face->width));
    } else {
        pango_font_description_set_family(description, "sans-serif");
    }
    // An absolute size is not scaled by the font map's resolution, so one point stays one user
    // space unit. A size of 12 is passed as 12288, and the limit of 4096 keeps the product well
    // inside an int.
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    return description;
}

void qvRegisterTextClasses() { ObjCRuntime::shared().registerClass<UIFont>(); }
