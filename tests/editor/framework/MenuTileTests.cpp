/*
 * Checks the shared editor theme, the toolbar tiles it makes and the tool node that can be
 * attached to a view. The tile tests write preferences or an icon below a temporary device root,
 * then build a tile and look at its frames, colours and texts. Preferences have to be written
 * before the tile is built, because the title colour is read at that moment. A node, by contrast,
 * can be exchanged on a living tile. The theme is one instance for the whole process, so a test
 * that changes it has to put it back.
 */
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

// Holds colour components for comparison. Equality is exact, so the expected numbers must be the
// very values the colour was made with.
struct RGBA {
    CGFloat r, g, b, a;
    bool operator==(const RGBA&) const = default;
};

// A null colour gives four zeros, the same as transparent black. Where the difference matters, the
// pointer has to be checked as well.
RGBA components(const std::shared_ptr<UIColor>& color)
{
    RGBA c {};
    if (color)
        color->getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

class MenuTile : public ::testing::Test {
protected:
    // Replaces the whole preferences file; a null tint leaves that key out. It can be called
    // repeatedly in one test, as creating a folder that exists counts as success. A failed
    // assertion only leaves this helper, not the calling test.
    static void setPreferences(bool enableColors, const char* tint)
    {
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        Value preferences = Value::dictionary();
        preferences.set(QVPreferences::kEnableColors, enableColors);
        if (tint)
            preferences.set(QVPreferences::kImageTint, tint);
        ASSERT_TRUE(qv::writeToFile(preferences, QVPreferences::kPath));
    }
    // Makes a node with a fixed tool name. Passing no icon path is different from passing an empty
    // one: it stands for a node that has no path at all.
    static std::shared_ptr<QVImageToolInfo> node(const std::string& title, std::optional<std::string> iconPath)
    {
        auto info = std::make_shared<QVImageToolInfo>();
        info->setToolName("SomeTool");
        info->setTitle(title);
        info->setIconImagePath(std::move(iconPath));
        return info;
    }

    // Created afresh for each test, so preferences and icons written by one are not seen by the
    // next.
    TempDeviceRoot m_root;
};

TEST(EditorTheme, OneSharedInstanceAndNoSecond)
{
    auto theme = QVImageEditorTheme::theme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(QVImageEditorTheme::theme(), theme);
    // Copying returns the instance itself, and allocation below gives null, so neither route leads
    // to a second theme.
    EXPECT_EQ(theme->copy(), theme);
    EXPECT_FALSE(QVImageEditorTheme::alloc());
    EXPECT_FALSE(QVImageEditorTheme::staticClass()->createInstance()) << "the runtime cannot make a second one";

    EXPECT_EQ(theme->bundleName(), "Quillora8");
    EXPECT_EQ(components(theme->backgroundColor()), (RGBA { 1, 1, 1, 1 }));
    EXPECT_EQ(components(theme->toolbarColor()), (RGBA { 1, 1, 1, 0.8 }));
    EXPECT_EQ(theme->toolIconColor(), "black");
    EXPECT_EQ(components(theme->toolbarTextColor()), (RGBA { 0, 0, 0, 1 }));
    EXPECT_EQ(components(theme->toolbarSelectedButtonColor()), (RGBA { 0, 1, 1, 0.2 }));
    ASSERT_TRUE(theme->toolbarTextFont());
    EXPECT_EQ(theme->toolbarTextFont()->pointSize(), 10);
}

TEST(EditorTheme, IndicatorIsADarkRoundedSquareOrTheDelegates)
{
    auto indicator = QVImageEditorTheme::indicatorView();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->frame(), CGRectMake(0, 0, 80, 80));
    EXPECT_EQ(components(indicator->backgroundColor()), (RGBA { 0, 0, 0, 0.6 }));
    EXPECT_EQ(indicator->layer()->cornerRadius(), 5);
    EXPECT_EQ(indicator->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::WhiteLarge);
    // The indicator comes stopped and without a parent; whoever asks for it has to add it to a
    // view and start it.
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_FALSE(indicator->superview());
    EXPECT_NE(QVImageEditorTheme::indicatorView(), indicator) << "a new one each time";

    // Returns the same view on each call, so a pointer comparison can tell the delegate's
    // indicator from one the theme made.
    struct Supplier : QVImageEditorThemeDelegate {
        std::shared_ptr<UIActivityIndicatorView> view = std::make_shared<UIActivityIndicatorView>();
        std::shared_ptr<UIActivityIndicatorView> imageEditorThemeActivityIndicatorView() override { return view; }
    };
    auto supplier = std::make_shared<Supplier>();
    QVImageEditorTheme::theme()->setDelegate(supplier);
    EXPECT_EQ(QVImageEditorTheme::indicatorView(), supplier->view);
    // Drops the last strong reference. The theme must not keep the delegate alive, and from here
    // on it falls back to its own indicator.
    supplier.reset();
    EXPECT_TRUE(QVImageEditorTheme::indicatorView()) << "a delegate that went away is not asked";
    // The theme outlives this test, so the delegate is cleared for the tests that follow.
    QVImageEditorTheme::theme()->setDelegate({});
}

TEST_F(MenuTile, LaysOutIconOverTitleFromTheWidth)
{
    // The icon is a square of the width less 10 points on each side, placed 5 from the top, and
    // the title starts 5 below it. For a width of 70 the side is 50 and the title begins at 5 + 50
    // + 5 = 60; for 100 they are 80 and 90.
    struct Case {
        CGFloat width;
        CGRect icon;
        CGRect title;
    } cases[] = {
        { 70, CGRectMake(10, 5, 50, 50), CGRectMake(0, 60, 70, 15) },
        { 100, CGRectMake(10, 5, 80, 80), CGRectMake(0, 90, 100, 15) },
    };
    for (const auto& c : cases) {
        // The height of 3 is far too small for the contents, which shows that the layout does not
        // depend on it.
        auto tile = std::make_shared<QVToolbarMenuItem>(CGRectMake(0, 0, c.width, 3));
        EXPECT_EQ(tile->iconView()->frame(), c.icon) << c.width;
        EXPECT_EQ(tile->titleLabel()->frame(), c.title) << c.width;
        EXPECT_EQ(tile->iconView()->superview(), tile);
        EXPECT_EQ(tile->titleLabel()->superview(), tile);
        EXPECT_TRUE(tile->iconView()->clipsToBounds());
        EXPECT_EQ(tile->iconView()->layer()->cornerRadius(), 5);
        EXPECT_EQ(tile->iconView()->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_EQ(tile->titleLabel()->textAlignment(), NSTextAlignment::Center);
        EXPECT_EQ(tile->titleLabel()->font(), QVImageEditorTheme::sharedToolbarTextFont());
    }
}

TEST_F(MenuTile, SelectionAndTheDisabledLook)
{
    auto tile = std::make_shared<QVToolbarMenuItem>(CGRectMake(0, 0, 70, 80));
    EXPECT_FALSE(tile->selected());
    tile->setSelected(true);
    EXPECT_EQ(tile->backgroundColor(), QVImageEditorTheme::sharedToolbarSelectedButtonColor());
    // Red serves as a marker: if selecting an already selected tile painted it again, the marker
    // would be lost.
    tile->setBackgroundColor(UIColor::redColor());
    tile->setSelected(true);
    EXPECT_EQ(components(tile->backgroundColor()), (RGBA { 1, 0, 0, 1 })) << "the same value changes nothing";
    tile->setSelected(false);
    // Deselecting clears the background and does not bring back the red set above.
    EXPECT_EQ(components(tile->backgroundColor()).a, 0);

    tile->setUserInteractionEnabled(false);
    EXPECT_FALSE(tile->isUserInteractionEnabled());
    // Compared as floats, because 0.3f and the double 0.3 are not the same number.
    EXPECT_FLOAT_EQ(tile->alpha(), 0.3f);
    tile->setUserInteractionEnabled(true);
    EXPECT_FLOAT_EQ(tile->alpha(), 1.0f);
}

TEST_F(MenuTile, TitleColourIsReadFromThePreferencesWhenTheTileIsMade)
{
    auto black = RGBA { 0, 0, 0, 1 };
    EXPECT_EQ(
        components(std::make_shared<QVToolbarMenuItem>(CGRectMake(0, 0, 70, 80))->titleLabel()->textColor()), black)
        << "no preferences file: the theme's text colour";
    // The tint is stored but colours are switched off, so the tile must ignore it and stay black.
    setPreferences(false, "#FF0000");
    auto before = std::make_shared<QVToolbarMenuItem>(CGRectMake(0, 0, 70, 80));
    EXPECT_EQ(components(before->titleLabel()->textColor()), black);
    setPreferences(true, "#FF0000");
    auto red = std::make_shared<QVToolbarMenuItem>(CGRectMake(0, 0, 70, 80));
    EXPECT_EQ(components(red->titleLabel()->textColor()), (RGBA { 1, 0, 0, 1 }));
    // Rewriting the file does not reach this tile, since it took its colour when it was made.
    EXPECT_EQ(components(before->titleLabel()->textColor()), black) << "tiles made earlier keep their colour";
}

TEST_F(MenuTile, NodeGivesTitleAndIconOnlyWithAnIconPath)
{
    const std::string icon = "/Library/icon.png";
    // Shows that nothing can be loaded from the path yet, so the icon found later must come from
    // the file written below.
    auto picture = UIImage::imageWithContentsOfFile(icon);
    EXPECT_FALSE(picture);
    // A one-pixel PNG written through the platform's codec.
    std::vector<uint8_t> pixel { 0, 0, 255, 255 };
    // One row of one RGBA pixel, hence a row length of 4 bytes.
    auto image = CGImage::createWithPixels(1, 1, qv::PixelFormat::RGBA, 4, pixel);
    ASSERT_TRUE(image);
    auto png = qv::encodePNG(*image);
    ASSERT_TRUE(png);
    ASSERT_TRUE(qv::createDirectory("/Library", true));
    ASSERT_TRUE(qv::writeFileAtomically(icon, *png));

    auto withIcon = node("Filter", icon);
    // The target is an empty weak pointer, and the tile still gets its one gesture recogniser.
    auto tile = QVImageEditorTheme::menuItemWithFrame(
        CGRectMake(0, 0, 70, 80), std::weak_ptr<NSObject>(), [](UIGestureRecognizer&) {}, withIcon);
    EXPECT_EQ(tile->title(), "Filter");
    EXPECT_EQ(tile->titleLabel()->text(), "Filter");
    EXPECT_TRUE(tile->iconImage());
    EXPECT_EQ(tile->toolInfo(), withIcon);
    // The tile's own getter and the function for plain views must give the same node.
    EXPECT_EQ(toolInfo(*tile), withIcon);
    EXPECT_EQ(tile->gestureRecognizers().size(), 1u);

    // The node could make an icon from its path, but without a path the tile asks for none.
    auto noPath = node("Crop", std::nullopt);
    tile->setToolInfo(noPath);
    EXPECT_EQ(tile->title(), "Crop");
    // The icon of the earlier node must go as well; otherwise the tile would show the new title
    // under the old picture.
    EXPECT_FALSE(tile->iconImage());

    // A null node empties the tile: the title becomes an empty string and the icon is dropped.
    tile->setToolInfo(nullptr);
    EXPECT_EQ(tile->title(), "");
    EXPECT_FALSE(tile->iconImage());
    EXPECT_FALSE(tile->toolInfo());
}

TEST(ViewToolInfo, AnyViewCarriesANodeAndADictionary)
{
    auto view = std::make_shared<UIView>();
    EXPECT_FALSE(toolInfo(*view));
    EXPECT_TRUE(userInfo(*view).isNull());

    std::weak_ptr<QVImageToolInfo> weakNode;
    {
        // The scope ends the local reference, so afterwards only the view can be keeping the node
        // alive.
        auto info = std::make_shared<QVImageToolInfo>();
        weakNode = info;
        setToolInfo(*view, info);
    }
    EXPECT_TRUE(weakNode.lock()) << "held strongly by the view";
    EXPECT_EQ(toolInfo(*view), weakNode.lock());

    Value info = Value::dictionary();
    info.set("filePath", "/Library/sticker.png");
    setUserInfo(*view, info);
    EXPECT_EQ(userInfo(*view)["filePath"].asString(), "/Library/sticker.png");

    setToolInfo(*view, nullptr);
    setUserInfo(*view, Value());
    // Clearing the node releases it at once, which shows that the view held the last reference.
    EXPECT_FALSE(weakNode.lock());
    EXPECT_TRUE(userInfo(*view).isNull());
}

} // namespace
