/*
 * Checks that fonts are found by exact PostScript name and that the face Pango loads is the one
 * asked for, then covers system font settings, sizes, metrics and font files registered at run
 * time. faceDrawnFor gives the independent answer: it reads the name out of the loaded font
 * instead of trusting the UIFont. The tests work on one shared qv::FontRegistry, so a test that
 * changes it has to reset it afterwards. The FontRegistration fixture does this in TearDown and
 * supplies renamed copies of a real font in a temporary device root.
 */
#include "platform/foundation/DevicePaths.h"
#include "platform/graphics/internal/TextHandles.h"
#include "platform/graphics/text/CTFontManager.h"
#include "platform/graphics/text/FontRegistry.h"
#include "platform/graphics/text/UIFont.h"

#include "TextTestSupport.h"
#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The PostScript name of the face Pango really picks for the font.
std::string faceDrawnFor(const UIFont& font)
{
    // The guard is declared before the Pango objects, so it is released after them: the registry
    // stays locked while the context, description and font are created, used and freed.
    auto& registry = qv::FontRegistry::shared();
    auto guard = registry.lock();
    qv::PangoContextPtr context { qv::PangoFonts::createContext(registry) };
    qv::PangoFontDescriptionPtr description { qv::createPangoDescription(font) };
    qv::PangoFontPtr loaded { pango_context_load_font(context.get(), description.get()) };
    // The HarfBuzz font belongs to the Pango font and is not released here. If nothing could be
    // loaded, the function returns an empty string, which matches no expected face name.
    hb_font_t* hbFont = loaded ? pango_font_get_hb_font(loaded.get()) : nullptr;
    if (!hbFont)
        return {};
    char name[256] = {};
    // On input this is the capacity of the buffer including its terminator, so a name is cut after
    // 255 bytes. With HB_LANGUAGE_INVALID HarfBuzz looks for the English entry.
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(hb_font_get_face(hbFont), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    return name;
}

TEST(UIFont, FindsFacesByExactPostScriptNameOnly)
{
    struct Case {
        const char* name;
        const char* family; // nullptr: no font
    };
    const Case cases[] = {
        { "DejaVuSans", "DejaVu Sans" },
        { "DejaVuSans-Bold", "DejaVu Sans" },
        { "LiberationSerif-Italic", "Liberation Serif" },
        { "LiberationMono", "Liberation Mono" },
        { "dejavusans", nullptr }, // case matters
        { "DejaVu Sans", nullptr }, // a family is not a face
        { "DejaVuSans-Bol", nullptr },
        { "HiraKakuProN-W3", nullptr }, // not on this machine: no similar face instead
        { "", nullptr },
    };
    for (const auto& c : cases) {
        auto font = UIFont::fontWithName(c.name, 14);
        // Lookup must answer null rather than offer a near match. The loop moves on here because
        // the checks below dereference the font.
        if (!c.family) {
            EXPECT_EQ(font, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->familyName(), c.family);
        EXPECT_EQ(font->pointSize(), 14);
        // The name reported by the object could be right while Pango substitutes another face, so
        // the drawn face is checked separately.
        EXPECT_EQ(faceDrawnFor(*font), c.name);
    }
}

TEST(UIFont, FamiliesAreSortedUniqueAndEveryListedFaceIsTheOneDrawn)
{
    auto families = UIFont::familyNames();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // adjacent_find sees only neighbouring duplicates, which is enough because the list was just
    // shown to be sorted.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
    // The device's system fonts are a fixed set: faces an app carries are not among them even when the host
    // machine has them installed.
    EXPECT_EQ(std::find(families.begin(), families.end(), "Lobster"), families.end());
    EXPECT_EQ(std::find(families.begin(), families.end(), "Comfortaa"), families.end());

    // The comparison covers the order too: the names come back sorted, so BoldItalic stands before
    // Italic.
    EXPECT_EQ(UIFont::fontNamesForFamilyName("Liberation Sans"),
        (std::vector<std::string> {
            "LiberationSans", "LiberationSans-Bold", "LiberationSans-BoldItalic", "LiberationSans-Italic" }));
    EXPECT_TRUE(UIFont::fontNamesForFamilyName("No Such Family").empty());

    // The font picker builds its list this way; each row must draw in its own face.
    for (const auto& family : families) {
        for (const auto& name : UIFont::fontNamesForFamilyName(family)) {
            auto font = UIFont::fontWithName(name, 14);
            ASSERT_NE(font, nullptr) << name;
            EXPECT_EQ(font->familyName(), family);
            EXPECT_EQ(faceDrawnFor(*font), name) << family;
        }
    }
}

TEST(UIFont, SystemFontsFollowTheConfiguredFaces)
{
    auto& registry = qv::FontRegistry::shared();
    EXPECT_EQ(UIFont::systemFontOfSize(17)->fontName(), "DejaVuSans");
    EXPECT_EQ(UIFont::boldSystemFontOfSize(17)->fontName(), "DejaVuSans-Bold");
    // A default-constructed font is the system font at 17 points.
    EXPECT_EQ(UIFont().fontName(), "DejaVuSans");
    EXPECT_EQ(UIFont().pointSize(), 17);

    registry.setSystemFontNames("LiberationSans", "LiberationSans-Bold");
    EXPECT_EQ(UIFont::systemFontOfSize(10)->fontName(), "LiberationSans");
    EXPECT_EQ(UIFont::boldSystemFontOfSize(10)->fontName(), "LiberationSans-Bold");

    // A configured face that is missing still gives a usable font.
    registry.setSystemFontNames("Missing-Regular", "Missing-Bold");
    auto fallback = UIFont::systemFontOfSize(10);
    ASSERT_NE(fallback, nullptr);
    // The substitute must carry the name of a real face, one that the exact lookup also finds.
    EXPECT_NE(UIFont::fontWithName(fallback->fontName(), 10), nullptr);
    // The registry outlives this test, so without the reset later tests would still see the
    // missing names as the system fonts.
    registry.reset();
}

TEST(UIFont, SizesAndMetrics)
{
    struct Case {
        double requested;
        double expected;
    };
    // Zero, negative and non-finite sizes fall back to 12 points, while a finite size that is too
    // large is limited to 4096. Infinity therefore gives 12, not 4096. Small positive sizes such
    // as 0.5 are kept.
    const Case cases[]
        = { { 14, 14 }, { 0.5, 0.5 }, { 0, 12 }, { -3, 12 }, { NAN, 12 }, { INFINITY, 12 }, { 1e9, 4096 } };
    for (auto c : cases)
        EXPECT_EQ(UIFont::systemFontOfSize(c.requested)->pointSize(), c.expected) << c.requested;

    auto font = UIFont::fontWithName("LiberationSans", 20);
    auto larger = font->fontWithSize(40);
    EXPECT_EQ(larger->fontName(), "LiberationSans");
    EXPECT_EQ(larger->pointSize(), 40);
    EXPECT_NEAR(larger->lineHeight(), 2 * font->lineHeight(), 1e-9);
    EXPECT_GT(font->ascender(), 0);
    EXPECT_LT(font->descender(), 0);
    EXPECT_GT(font->capHeight(), 0);
    EXPECT_LT(font->capHeight(), font->ascender());
    // The descender is negative, so subtracting it adds the depth below the baseline: an ascender
    // of 18 and a descender of -4 need a line of at least 22.
    EXPECT_GE(font->lineHeight(), font->ascender() - font->descender());

    // Equality goes by face and size, not by identity: two separate lookups compare equal, while a
    // change of size or of face alone makes them differ.
    EXPECT_TRUE(font->isEqual(UIFont::fontWithName("LiberationSans", 20)));
    EXPECT_FALSE(font->isEqual(larger));
    EXPECT_FALSE(font->isEqual(UIFont::fontWithName("LiberationSans-Bold", 20)));
    EXPECT_FALSE(font->isEqual(nullptr));
}

class FontRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_root.real("/Fonts"));
        // Both replacement names have six letters like "DejaVu", as writeRenamedFont refuses names
        // of unequal length. The face DejaVuSans becomes QuilTeSans here and its family QuilTe
        // Sans, so neither copy clashes with the installed font.
        ASSERT_TRUE(writeRenamedFont(kDejaVuSansFile, m_root.real("/Fonts/Quil.ttf"), "DejaVu", "QuilTe"));
        ASSERT_TRUE(writeRenamedFont(kDejaVuSansFile, m_root.real("/Fonts/Other.ttf"), "DejaVu", "OtherF"));
        std::ofstream(m_root.real("/Fonts/notes.txt")) << "not a font";
    }
    // Runs before m_root is destroyed, so the registry lets go of the files while their directory
    // still exists.
    void TearDown() override { qv::FontRegistry::shared().reset(); }
    TempDeviceRoot m_root;
};

TEST_F(FontRegistration, RegisteredFacesAppearUntilUnregistered)
{
    const std::string path = "/Fonts/Quil.ttf";
    // Having the file in the device's font directory is not enough; the face appears only after
    // registration.
    EXPECT_EQ(UIFont::fontWithName("QuilTeSans", 14), nullptr);

    std::string error;
    ASSERT_TRUE(CTFontManagerRegisterFontsForURL(path, CTFontManagerScope::Process, &error)) << error;
    auto font = UIFont::fontWithName("QuilTeSans", 14);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "QuilTe Sans");
    EXPECT_EQ(faceDrawnFor(*font), "QuilTeSans");
    auto families = UIFont::familyNames();
    EXPECT_NE(std::find(families.begin(), families.end(), "QuilTe Sans"), families.end());

    EXPECT_FALSE(CTFontManagerRegisterFontsForURL(path, CTFontManagerScope::Process, &error));
    EXPECT_NE(error.find("already registered"), std::string::npos) << error;

    ASSERT_TRUE(CTFontManagerUnregisterFontsForURL(path, CTFontManagerScope::Process, &error)) << error;
    EXPECT_EQ(UIFont::fontWithName("QuilTeSans", 14), nullptr);
    families = UIFont::familyNames();
    EXPECT_EQ(std::find(families.begin(), families.end(), "QuilTe Sans"), families.end());
    // The font object outlives the registration it came from. It can still be drawn with, but
    // Pango then has to pick some other face.
    EXPECT_NE(faceDrawnFor(*font), "QuilTeSans");
    EXPECT_FALSE(CTFontManagerUnregisterFontsForURL(path, CTFontManagerScope::Process, &error));

    // Registering again after an unregistration works: the file is not remembered as taken.
    EXPECT_TRUE(CTFontManagerRegisterFontsForURL(path, CTFontManagerScope::Process, &error)) << error;
}

TEST_F(FontRegistration, UnregisteringOneFileKeepsTheOthers)
{
    ASSERT_TRUE(
        CTFontManagerRegisterFontsForURLs({ "/Fonts/Quil.ttf", "/Fonts/Other.ttf" }, CTFontManagerScope::Process));
    ASSERT_TRUE(CTFontManagerUnregisterFontsForURL("/Fonts/Quil.ttf", CTFontManagerScope::Process));
    EXPECT_EQ(UIFont::fontWithName("QuilTeSans", 14), nullptr);
    auto other = UIFont::fontWithName("OtherFSans", 14);
    ASSERT_NE(other, nullptr);
    // Removing one file must not disturb the faces of the other, either in lookup by name or in
    // what Pango loads.
    EXPECT_EQ(faceDrawnFor(*other), "OtherFSans");
}

TEST_F(FontRegistration, RefusedFilesReportWhy)
{
    struct Case {
        const char* path;
        CTFontManagerScope scope;
        const char* message;
    };
    // A directory counts as no font file, whereas an empty path or one that climbs out of the
    // device root is refused as a path. The last two rows name a good font, so only the scope can
    // be the cause.
    const Case cases[] = {
        { "/Fonts/Missing.ttf", CTFontManagerScope::Process, "No font file" },
        { "/Fonts/notes.txt", CTFontManagerScope::Process, "not a font" },
        { "/Fonts", CTFontManagerScope::Process, "No font file" },
        { "/../../etc/passwd", CTFontManagerScope::Process, "Not a usable font path" },
        { "", CTFontManagerScope::Process, "Not a usable font path" },
        { "/Fonts/Quil.ttf", CTFontManagerScope::Persistent, "process scope" },
        { "/Fonts/Quil.ttf", CTFontManagerScope::None, "process scope" },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CTFontManagerRegisterFontsForURL(c.path, c.scope, &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
    // A face whose name the system already has would make lookups ambiguous.
    std::filesystem::copy_file(kDejaVuSansFile, m_root.real("/Fonts/Copy.ttf"));
    std::string error;
    EXPECT_FALSE(CTFontManagerRegisterFontsForURL("/Fonts/Copy.ttf", CTFontManagerScope::Process, &error));
    EXPECT_NE(error.find("DejaVuSans"), std::string::npos) << error;
    // None of the refused files may leave an entry behind.
    EXPECT_TRUE(qv::FontRegistry::shared().registeredFiles().empty());
}

TEST_F(FontRegistration, SeveralFilesAreAllTriedAndEachFailureReported)
{
    std::vector<std::string> errors;
    // The bad file comes first on purpose: if the call stopped at the first failure, neither font
    // after it would be found below. The result is false as soon as one file fails, yet the good
    // ones stay registered.
    EXPECT_FALSE(CTFontManagerRegisterFontsForURLs(
        { "/Fonts/notes.txt", "/Fonts/Quil.ttf", "/Fonts/Other.ttf" }, CTFontManagerScope::Process, &errors));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NE(UIFont::fontWithName("QuilTeSans", 12), nullptr);
    EXPECT_NE(UIFont::fontWithName("OtherFSans", 12), nullptr);
    // An empty list has nothing that can fail, so it succeeds.
    EXPECT_TRUE(CTFontManagerRegisterFontsForURLs({}, CTFontManagerScope::Process, &errors));
}

TEST_F(FontRegistration, InjectedFailureRefusesBothWaysAndChangesNothing)
{
    // Registered before failures are switched on, so that there is something whose removal can be
    // refused.
    ASSERT_TRUE(CTFontManagerRegisterFontsForURL("/Fonts/Other.ttf", CTFontManagerScope::Process));
    qv::FontRegistry::setFailureInjection(true);
    std::string error;
    EXPECT_FALSE(CTFontManagerRegisterFontsForURL("/Fonts/Quil.ttf", CTFontManagerScope::Process, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(UIFont::fontWithName("QuilTeSans", 12), nullptr);
    // Emptied so that the next check proves the unregistration wrote its own message.
    error.clear();
    EXPECT_FALSE(CTFontManagerUnregisterFontsForURL("/Fonts/Other.ttf", CTFontManagerScope::Process, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(UIFont::fontWithName("OtherFSans", 12), nullptr);

    // The switch is static and would affect later tests if left on. The same file now registers,
    // which shows that the refused attempt did not mark it as taken.
    qv::FontRegistry::setFailureInjection(false);
    EXPECT_TRUE(CTFontManagerRegisterFontsForURL("/Fonts/Quil.ttf", CTFontManagerScope::Process));
}

} // namespace
