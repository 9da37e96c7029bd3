// The staged device files: every file the editor, the integration and the settings pane load by name, with
// pictures that decode to the sizes their views expect, and strings tables the editor can read.

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. runInstall() hands it on so that the script runs
// with the same environment as the tests.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The staged tree mirrors a device's root folder. The install test relies on this when it takes
// paths relative to kStage and looks for them under another root.
const fs::path kStage = fs::path(QV_BINARY_DIR) / "device-files";
const fs::path kLibrary = kStage / "Library/Application Support/Quillora8";
const fs::path kBundle = kLibrary / "Quillora8.bundle";
const fs::path kPrefs = kStage / "Library/PreferenceBundles/Quillora8Prefs.bundle";

// A decoded picture: four bytes per pixel in the order red, green, blue, alpha, rows from the top,
// without padding between them.
struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgba;

    // In a picture 100 wide, (3, 2) is pixel 203 and starts at byte 812. The coordinates must lie
    // inside the picture. The cast makes the multiplication run in size_t, not int.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads through libpng's simplified interface. A missing file, a file that is not a PNG and a
// damaged one all give nullopt, so callers need a single check.
std::optional<Picture> decodePng(const fs::path& path)
{
    png_image image {};
    // libpng refuses the structure unless the version is filled in before the first call; the
    // braces above zero the rest.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Must be set between the two read calls. It makes libpng convert grey, palette and 16-bit
    // pictures to the same four bytes per pixel, and PNG_IMAGE_SIZE below is computed from it.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which at() depends on. No background or colour
    // map is needed, since alpha is kept and the format is not indexed.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// A file that cannot be opened gives an empty string, not an error, so callers notice it through
// their own checks. Binary mode and the string's own length keep zero bytes, which the font check
// needs.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file loaded by a fixed name, with the pixel size its view wants (tile icons fill a 50-point view at scale 2;
// buttons, thumbs and bar images come as a plain file at their point size plus an "@2x" file).
struct NamedPicture {
    fs::path path;
    int width;
    int height;
};

// Builds the one table that the size test, the line icon test and the install test all walk, so an
// entry added here is checked by each of them.
std::vector<NamedPicture> namedPictures()
{
    std::vector<NamedPicture> table;
    for (const char* tool : { "QVFilterTool", "QVAdjustmentTool", "QVEffectTool", "QVBlurTool", "QVRotateTool",
             "QVDrawTool", "QVSplashTool", "QVClippingTool", "QVResizeTool", "QVToneCurveTool", "QVStickerTool",
             "QVBEmoTool", "QVEmoticonTool", "QVCustomStickersTool", "QVTextTool" })
        table.push_back({ kBundle / tool / "black/icon.png", 100, 100 });
    for (const char* effect : { "QVEffectBase", "QVSpotEffect", "QVHueEffect", "QVHighlightShadowEffect",
             "QVBloomEffect", "QVGloomEffect", "QVPosterizeEffect", "QVPixellateEffect" })
        table.push_back({ kBundle / "QVEffectTool" / (std::string(effect) + ".png"), 100, 100 });
    for (const char* tile :
        { "QVBlurTool/black/btn_normal.png", "QVBlurTool/black/btn_circle.png", "QVBlurTool/black/btn_band.png",
            "QVRotateTool/black/btn_rotate.png", "QVRotateTool/black/btn_flip1.png", "QVRotateTool/black/btn_flip2.png",
            "QVResizeTool/black/btn_width.png", "QVResizeTool/black/btn_height.png", "QVTextTool/black/btn_add.png",
            "QVTextTool/black/btn_font.png", "QVTextTool/black/btn_align_left.png",
            "QVTextTool/black/btn_align_center.png", "QVTextTool/black/btn_align_right.png" })
        table.push_back({ kBundle / tile, 100, 100 });
    auto withDouble = [&](const fs::path& path, int side) {
        table.push_back({ path, side, side });
        fs::path doubled = path;
        doubled.replace_filename(path.stem().string() + "@2x.png");
        table.push_back({ doubled, side * 2, side * 2 });
    };
    withDouble(kBundle / "QVClippingTool/black/btn_rotate.png", 40);
    withDouble(kBundle / "QVToneCurveTool/black/btn_arrow.png", 30);
    withDouble(kBundle / "QVToneCurveTool/black/btn_reset.png", 30);
    withDouble(kBundle / "QVResizeTool/black/btn_chain_on.png", 35);
    withDouble(kBundle / "QVResizeTool/black/btn_chain_off.png", 35);
    for (const char* thumb : { "saturation.png", "brightness.png", "contrast.png" })
        withDouble(kBundle / "QVAdjustmentTool/black" / thumb, 30);
    for (const char* tool : { "QVStickerTool", "QVBEmoTool", "QVEmoticonTool", "QVCustomStickersTool", "QVTextTool" })
        withDouble(kBundle / tool / "black/btn_delete.png", 32);
    table.push_back({ kBundle / "QVDrawTool/black/btn_eraser.png", 130, 130 });
    table.push_back({ kBundle / "QVSplashTool/black/btn_eraser.png", 130, 130 });
    table.push_back({ kBundle / "QVBlurTool/black/circle.png", 512, 512 });
    table.push_back({ kBundle / "QVBlurTool/black/band.png", 64, 512 });
    withDouble(kBundle / "QuilloraActivity/black/QuilloraActivityiPhone.png", 60);
    withDouble(kBundle / "QuilloraActivity/black/QuilloraActivityIpad.png", 76);
    table.push_back({ kBundle / "ULVOpenInActivity/black/ULVOpenInActivity@2x.png", 86, 86 });
    table.push_back({ kBundle / "ULVOpenInActivity/black/ULVOpenInActivity7@2x.png", 120, 120 });
    withDouble(kLibrary / "icons/qilIcon.png", 22);
    withDouble(kLibrary / "icons/KROpenInAppActivity.png", 43);
    withDouble(kLibrary / "icons/KROpenInAppActivity7.png", 60);
    withDouble(kLibrary / "icons/KROpenInAppActivity8.png", 60);
    for (const char* icon : { "QilCell.png", "Site.png", "Twitter.png", "Donate.png" })
        withDouble(kPrefs / "Images" / icon, 29);
    table.push_back({ kPrefs / "Images/Quillora8Prefs.png", 58, 58 });
    table.push_back({ kPrefs / "Images/Quillora8Header.png", 640, 384 });
    return table;
}

// Picks out the pictures held to the black-on-transparent rule. Thumbs, erasers, delete buttons,
// blur masks and the settings header do not match and may use colour or fill their area.
bool isLineIcon(const fs::path& path)
{
    // Pictures the tint helper recolours or a bar draws as a template: their shape alone must carry them.
    static const std::regex kPattern(
        R"((/black/(icon|btn_(normal|circle|band|rotate|flip1|flip2|width|height|add|font|align_\w+|arrow|reset|chain_\w+))|QVEffectTool/QV\w+|Activity\w*|qilIcon|QilCell|Site|Twitter|Donate)(@2x)?\.png$)");
    // A search, not a full match, because the pattern describes only the end of the path.
    // "QVRotateTool/black/btn_flip1.png" passes, "QVDrawTool/black/btn_eraser.png" does not, and
    // an "@2x" before the ending is accepted.
    return std::regex_search(path.string(), kPattern);
}

TEST(ResourceBundle, EveryNamedPictureDecodesAtItsSize)
{
    for (const NamedPicture& entry : namedPictures()) {
        SCOPED_TRACE(entry.path.string());
        auto picture = decodePng(entry.path);
        // Stops the test here, since the picture is read next. A wrong size below is only noted,
        // so one run lists every wrong size up to that point.
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, entry.width);
        EXPECT_EQ(picture->height, entry.height);
    }
}

TEST(ResourceBundle, LineIconsAreBlackShapesOnTransparency)
{
    int checked = 0;
    for (const NamedPicture& entry : namedPictures()) {
        if (!isLineIcon(entry.path))
            continue;
        SCOPED_TRACE(entry.path.string());
        auto picture = decodePng(entry.path);
        ASSERT_TRUE(picture.has_value());
        // inked counts pixels that show at all, solid the fully opaque ones, and coloured those
        // whose strongest channel is above 16, which leaves room for a black that is not quite 0.
        size_t inked = 0, solid = 0, coloured = 0;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                const uint8_t* p = picture->at(x, y);
                // The colour stored in a fully transparent pixel is never seen, so it must not
                // count as coloured.
                if (p[3] == 0)
                    continue;
                ++inked;
                solid += p[3] == 255;
                coloured += std::max({ p[0], p[1], p[2] }) > 16;
            }
        }
        // For a 100 x 100 icon total is 10000, so more than 200 pixels must be solid and fewer
        // than 6000 may be inked.
        const size_t total = static_cast<size_t>(picture->width) * picture->height;
        EXPECT_EQ(coloured, 0u) << "a tinted icon would lose these pixels' own colour";
        EXPECT_GT(solid, total / 50) << "too faint to read";
        EXPECT_LT(inked, total * 6 / 10) << "more blot than line";
        // Ink in a corner usually means that a background was drawn along with the shape, which
        // tinting would turn into a filled square.
        for (auto [x, y] : { std::pair { 0, 0 }, { picture->width - 1, 0 }, { 0, picture->height - 1 },
                 { picture->width - 1, picture->height - 1 } })
            EXPECT_EQ(picture->at(x, y)[3], 0) << "corner " << x << "," << y;
        ++checked;
    }
    // Guards against a pattern that no longer matches: without it the loop could skip every entry
    // and still pass.
    EXPECT_GT(checked, 40);
}

TEST(ResourceBundle, EveryStagedPictureDecodesAndDoublesMatch)
{
    std::map<std::string, std::pair<int, int>> sizes;
    // Walks the whole stage, so pictures missing from namedPictures() are decoded too.
    for (const auto& item : fs::recursive_directory_iterator(kStage)) {
        if (item.path().extension() != ".png")
            continue;
        SCOPED_TRACE(item.path().string());
        auto picture = decodePng(item.path());
        ASSERT_TRUE(picture.has_value());
        // 22 is the smallest size in the named table, that of qilIcon.png at its plain size.
        EXPECT_GE(std::min(picture->width, picture->height), 22);
        EXPECT_LE(std::max(picture->width, picture->height), 1024);
        // Sizes are gathered first and compared afterwards, because the directory walk promises no
        // order and a double may turn up before its plain file.
        sizes[item.path().string()] = { picture->width, picture->height };
    }
    for (const auto& [path, size] : sizes) {
        static const std::string kSuffix = "@2x.png";
        if (!path.ends_with(kSuffix))
            continue;
        auto plain = sizes.find(path.substr(0, path.size() - kSuffix.size()) + ".png");
        if (plain == sizes.end())
            continue; // loaded by its "@2x" name alone
        EXPECT_EQ(size.first, plain->second.first * 2) << path;
        EXPECT_EQ(size.second, plain->second.second * 2) << path;
    }
}

// Where a mask is black the photo stays sharp, where it is white the blur shows; the sharp core must match the
// guide the user sees: a centred ellipse of 30 % of the circle view, the middle 40 % of the band.
TEST(ResourceBundle, BlurMasksKeepTheGuidedZoneSharp)
{
    // Positions are fractions, so the same kind of probe suits the 512 x 512 circle and the 64 x
    // 512 band.
    struct Probe {
        const char* file;
        double x, y; // fractions of the picture
        bool sharp;
    };
    // The ellipse reaches 0.15 from the centre, so 0.14 is just inside. The band's sharp part runs
    // from 0.3 to 0.7 of the height, so 0.31 and 0.69 are just inside. The white probes keep well
    // away from those edges, which leaves room for a soft transition that is not checked.
    const Probe probes[] = {
        { "circle.png", 0.5, 0.5, true },
        { "circle.png", 0.5 + 0.14, 0.5, true },
        { "circle.png", 0.5, 0.5 - 0.14, true },
        { "circle.png", 0.5 + 0.32, 0.5, false },
        { "circle.png", 0.0, 0.0, false },
        { "circle.png", 0.99, 0.99, false },
        { "band.png", 0.5, 0.5, true },
        { "band.png", 0.0, 0.31, true },
        { "band.png", 1.0, 0.69, true },
        { "band.png", 0.5, 0.14, false },
        { "band.png", 0.5, 0.86, false },
        { "band.png", 0.5, 0.0, false },
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(std::string(probe.file) + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
        auto picture = decodePng(kBundle / "QVBlurTool/black" / probe.file);
        ASSERT_TRUE(picture.has_value());
        // A fraction of 1.0 would give column 64 in a picture 64 wide, one past the last, so the
        // index is held at width - 1.
        const int x = std::min(picture->width - 1, static_cast<int>(probe.x * picture->width));
        const int y = std::min(picture->height - 1, static_cast<int>(probe.y * picture->height));
        const uint8_t* p = picture->at(x, y);
        // The mask speaks through its brightness alone, so it must be opaque throughout; only the
        // red channel is read for that brightness.
        EXPECT_EQ(p[3], 255);
        if (probe.sharp)
            EXPECT_LE(p[0], 8);
        else
            EXPECT_GE(p[0], 247);
    }
}

TEST(ResourceBundle, StickerFoldersHoldDistinctColourPictures)
{
    // Each folder comes with the least number of different pictures it must hold.
    const std::pair<const char*, size_t> folders[] = {
        { "QVStickerTool/stickers", 12 },
        { "QVBEmoTool/BEmos", 12 },
        { "QVEmoticonTool/Emoticons", 12 },
        { "QVCustomStickersTool/CustomStickers", 1 },
    };
    for (const auto& [folder, minimum] : folders) {
        SCOPED_TRACE(folder);
        // Holds whole pixel buffers, so a copy saved under another file name is still found: the
        // insert below then reports that nothing was added.
        std::set<std::vector<uint8_t>> seen;
        size_t colourPictures = 0;
        for (const auto& item : fs::directory_iterator(kBundle / folder)) {
            SCOPED_TRACE(item.path().filename().string());
            auto picture = decodePng(item.path());
            ASSERT_TRUE(picture.has_value());
            EXPECT_EQ(picture->width, 256);
            EXPECT_EQ(picture->height, 256);
            EXPECT_EQ(picture->at(0, 0)[3], 0);
            EXPECT_EQ(picture->at(255, 255)[3], 0);
            size_t colourful = 0;
            for (size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
                const uint8_t* p = &picture->rgba[i];
                // Counts opaque pixels whose strongest and weakest channels differ by more than
                // 60. (200, 120, 90) has a spread of 110 and counts; a grey such as (90, 80, 70)
                // does not.
                colourful += p[3] == 255 && std::max({ p[0], p[1], p[2] }) - std::min({ p[0], p[1], p[2] }) > 60;
            }
            // 65536 / 20 is 3276 in whole numbers, so a picture needs at least 3277 such pixels,
            // about a twentieth of its area.
            colourPictures += colourful > 256u * 256u / 20;
            EXPECT_TRUE(seen.insert(picture->rgba).second) << "same picture twice";
        }
        // seen holds distinct pictures, so copies do not help to reach the minimum. The share
        // below is kept in whole numbers: of 12 pictures at least 9 must be colourful, and a
        // folder with a single picture needs that one to be.
        EXPECT_GE(seen.size(), minimum);
        // A panda is allowed to be black and white; a folder of grey pictures means colour glyphs failed.
        EXPECT_GE(colourPictures * 4, seen.size() * 3);
    }
}

TEST(ResourceBundle, FontsFolderHoldsFontFiles)
{
    size_t fonts = 0;
    for (const auto& item : fs::directory_iterator(kBundle / "QuilFonts")) {
        SCOPED_TRACE(item.path().string());
        // A file shorter than four bytes gives a shorter string here and fails the comparison
        // instead of throwing.
        const std::string head = readFile(item.path()).substr(0, 4);
        // The length is passed explicitly because the signature begins with a zero byte; built
        // from the bare literal, the string would be empty. The three values are the usual
        // openings of TrueType and OpenType files.
        const bool sfnt = head == std::string("\0\1\0\0", 4) || head == "OTTO" || head == "true";
        EXPECT_TRUE(sfnt);
        fonts += sfnt;
    }
    EXPECT_GE(fonts, 3u);
}

// Old-style strings table: comments, blank lines and one "key" = "value"; per line.
std::optional<std::map<std::string, std::string>> parseStrings(const std::string& text)
{
    // Comments are taken out before the text is split into lines, since one may span several of
    // them.
    std::string stripped;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos)
                return std::nullopt;
            i = end + 2;
        } else {
            stripped += text[i++];
        }
    }
    // Strict on purpose: one space on each side of the equals sign and nothing after the
    // semicolon. An escaped quote does not end a string, and escapes stay in the result as
    // written, backslash included.
    static const std::regex kLine(R"re(^"((?:[^"\\]|\\.)*)" = "((?:[^"\\]|\\.)*)";$)re");
    std::map<std::string, std::string> table;
    std::istringstream lines(stripped);
    std::string line;
    while (std::getline(lines, line)) {
        // Also skips what is left of a line that held nothing but a comment.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::smatch match;
        // emplace() does not overwrite, so a repeated key is reported through its second value and
        // the table is refused, where a plain assignment would quietly keep the last text.
        if (!std::regex_match(line, match, kLine) || !table.emplace(match[1], match[2]).second)
            return std::nullopt;
    }
    return table;
}

TEST(ResourceBundle, StringsParserRejectsMalformedTables)
{
    EXPECT_TRUE(parseStrings("/* a\n comment */\n\"a\" = \"b\";\n"));
    // The four refusals in turn: a missing semicolon, a repeated key, a comment that never closes
    // and a key without its closing quote.
    EXPECT_FALSE(parseStrings("\"a\" = \"b\"\n"));
    EXPECT_FALSE(parseStrings("\"a\" = \"b\";\n\"a\" = \"c\";\n"));
    EXPECT_FALSE(parseStrings("/* open\n\"a\" = \"b\";\n"));
    EXPECT_FALSE(parseStrings("\"a = \"b\";\n"));
}

TEST(ResourceBundle, EnglishTableGivesTheEditorsOwnTexts)
{
    const std::string text = readFile(kBundle / "en.lproj/Localizable.strings");
    auto table = parseStrings(text);
    ASSERT_TRUE(table.has_value());
    // The tables are compared as a whole, so an extra key fails just as a missing or changed one
    // does. Titles given as " " are a single space, not an empty string.
    const std::map<std::string, std::string> expected = {
        { "QVImageEditor_DefaultTitle", "Edit" },
        { "QVImageEditor_OKBtnTitle", "OK" },
        { "QVImageEditor_BackBtnTitle", "Back" },
        { "QVFilterTool_DefaultTitle", "Filter" },
        { "QVAdjustmentTool_DefaultTitle", "Adjustment" },
        { "QVEffectTool_DefaultTitle", "Effect" },
        { "QVBlurEffect_DefaultTitle", "Blur & Focus" },
        { "QVRotateTool_DefaultTitle", "Rotate" },
        { "QVDrawTool_DefaultTitle", "Draw" },
        { "QVSplashTool_DefaultTitle", "Splash" },
        { "QVClippingTool_DefaultTitle", "Crop" },
        { "QVResizeTool_DefaultTitle", "Resize" },
        { "QVToneCurveTool_DefaultTitle", "ToneCurve" },
        { "QVStickerTool_DefaultTitle", "Sticker" },
        { "QVBEmoTool_DefaultTitle", "BEmos" },
        { "QVEmoticonTool_DefaultTitle", "Emoticons" },
        { "QVCustomStickersTool_DefaultTitle", "CustomStickers" },
        { "QVTextTool_DefaultTitle", "Text" },
        { "QVDefaultEmptyFilter_DefaultTitle", "None" },
        { "QVDefaultLinearFilter_DefaultTitle", "Linear" },
        { "QVDefaultVignetteFilter_DefaultTitle", "Vignette" },
        { "QVDefaultInstantFilter_DefaultTitle", "Instant" },
        { "QVDefaultProcessFilter_DefaultTitle", "Process" },
        { "QVDefaultTransferFilter_DefaultTitle", "Transfer" },
        { "QVDefaultSepiaFilter_DefaultTitle", "Sepia" },
        { "QVDefaultChromeFilter_DefaultTitle", "Chrome" },
        { "QVDefaultFadeFilter_DefaultTitle", "Fade" },
        { "QVDefaultCurveFilter_DefaultTitle", "Curve" },
        { "QVDefaultTonalFilter_DefaultTitle", "Tonal" },
        { "QVDefaultNoirFilter_DefaultTitle", "Noir" },
        { "QVDefaultMonoFilter_DefaultTitle", "Mono" },
        { "QVDefaultInvertFilter_DefaultTitle", "Invert" },
        { "QVEffectBase_DefaultTitle", "None" },
        { "QVSpotEffect_DefaultTitle", "Spot" },
        { "QVHueEffect_DefaultTitle", "Hue" },
        { "QVHighlightSadowEffect_DefaultTitle", "Highlight" },
        { "QVBloomEffect_DefaultTitle", "Bloom" },
        { "QVGloomEffect_DefaultTitle", "Gloom" },
        { "QVPosterizeEffect_DefaultTitle", "Posterize" },
        { "QVPixellateEffect_DefaultTitle", "Pixelate" },
        { "QVBlurEffect_MenuItemNormal", "Normal" },
        { "QVBlurEffect_MenuItemCircle", "Circle" },
        { "QVBlurEffect_MenuItemBand", "Band" },
        { "QVRotateTool_MenuItemRotateTitle", " " },
        { "QVRotateTool_MenuItemFlipTitle1", " " },
        { "QVRotateTool_MenuItemFlipTitle2", " " },
        { "QVClippingTool_ItemMenuCustom", "Custom" },
        { "QVResizeTool_InfoPanelTextOriginalSize", "Original Image Size:" },
        { "QVResizeTool_InfoPanelTextNewSize", "New Image Size:" },
        { "QVTextTool_MenuItemNew", "New" },
        { "QVTextTool_MenuItemText", "Text" },
        { "QVTextTool_MenuItemColor", "Color" },
        { "QVTextTool_MenuItemFont", "Font" },
        { "QVTextTool_MenuItemAlignLeft", " " },
        { "QVTextTool_MenuItemAlignCenter", " " },
        { "QVTextTool_MenuItemAlignRight", " " },
        { "QVTextTool_EmptyText", "Text" },
        { "QuilloraActivity_Title", "Quillora" },
        { "ULVOpenInActivity_Title", "Open in" },
    };
    EXPECT_EQ(*table, expected);
    // No default exists for it: the editor shows the system's Done button only while no table names the key.
    EXPECT_EQ(table->count("QVImageEditor_DoneBtnTitle"), 0u);
}

TEST(ResourceBundle, OpenInTableTranslatesToItself)
{
    auto table = parseStrings(readFile(kBundle / "en.lproj/KROpenInAppActivityLocalizable.strings"));
    ASSERT_TRUE(table.has_value());
    // Without the count, an empty table would pass the loop below, which has nothing to compare in
    // that case.
    EXPECT_EQ(table->size(), 6u);
    for (const auto& [key, value] : *table)
        EXPECT_EQ(key, value);
}

TEST(ResourceBundle, DeveloperProfileNamesPicturesThatExist)
{
    const fs::path folder = kPrefs / "oVTProfile";
    // With exceptions turned off, bad JSON gives a discarded value. A missing file reads as empty
    // text and ends the same way, at the assertion below.
    auto profile = nlohmann::json::parse(readFile(folder / "info.json"), nullptr, false);
    ASSERT_FALSE(profile.is_discarded());
    ASSERT_TRUE(profile.is_object());
    // Picture names are gathered from three places and checked together at the end. A missing
    // entry becomes an empty name, which then points at the folder itself and fails to decode.
    std::vector<std::string> names { profile.value("avatarHeader", "") };
    // at() throws when the key is absent, so a profile without products fails here instead of
    // passing with an empty loop.
    for (const auto& product : profile.at("products")) {
        EXPECT_TRUE(product.at("name").is_string());
        EXPECT_TRUE(product.at("description").is_string());
        EXPECT_TRUE(product.contains("package_id") || product.contains("more_id"));
        names.push_back(product.value("icon", ""));
    }
    bool mail = false;
    for (const auto& contact : profile.at("contact_pages")) {
        mail |= contact.value("name", "") == "Send Email";
        names.push_back(contact.value("contact_image_path", ""));
    }
    EXPECT_TRUE(mail);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The pictures must sit beside info.json: a name with a slash would point into another
        // folder.
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_TRUE(decodePng(folder / name).has_value());
    }
}

// Runs bash with the given arguments and returns its exit code, or -1 if it could not be started
// or was ended by a signal. The first argument is the program's own name, so callers pass "bash"
// before the script.
int runInstall(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the call. The cast is needed only
    // because posix_spawn takes non-const pointers; it does not write through them.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The argument list has to end with a null pointer, which is how its length is found.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, not -1, so anything other than 0 is a failure.
    if (posix_spawn(&pid, "/bin/bash", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Waiting collects the child and makes sure the script has finished before the caller looks at
    // the files.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceBundle, InstallLaysTheTreeIntoARootAndKeepsItsFiles)
{
    const TempDeviceRoot scratch({ .deviceRoot = false });
    const fs::path root = scratch.path();
    const fs::path preferences = root / "User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
    fs::create_directories(preferences.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the script starts.
    std::ofstream(preferences) << "keep";
    const std::string script = std::string(QV_SOURCE_DIR) + "/resources/install-into-root.sh";

    // The checks below would mean nothing after a failed install, so a non-zero code ends the test
    // here.
    ASSERT_EQ(runInstall({ "bash", script, QV_BINARY_DIR, root.string() }), 0);
    // Each staged path is made relative to kStage and looked up under the new root, so a file put
    // in the wrong folder counts as missing.
    for (const NamedPicture& entry : namedPictures())
        EXPECT_TRUE(fs::is_regular_file(root / fs::relative(entry.path, kStage))) << entry.path;
    EXPECT_TRUE(fs::is_regular_file(
        root / "Library/Application Support/Quillora8/Quillora8.bundle/en.lproj/Localizable.strings"));
    // Installing over a root already in use must leave the user's settings as they were.
    EXPECT_EQ(readFile(preferences), "keep");

    // A build folder that does not exist and a call without arguments must both end with a
    // non-zero code. The successful run above has shown that bash starts, so these codes come from
    // a script that was really asked to run.
    EXPECT_NE(runInstall({ "bash", script, (root / "no-build").string(), root.string() }), 0);
    EXPECT_NE(runInstall({ "bash", script }), 0);
}

} // namespace
