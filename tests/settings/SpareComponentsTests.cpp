// The bundle's spare components, which no screen of the pane makes: two version cells and the swatch grid.
#include "SettingsTestSupport.h"

#include "platform/graphics/UIColor.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UILabel.h"
#include "settings/CHColorPickerView.h"
#include "settings/OVTInfoCell.h"
#include "settings/Quillora8PrefsListController.h"
#include "settings/VersionTextCell.h"

#include <cmath>
#include <limits>

namespace {

// A missing first colour compares unequal, so a check on an unset colour fails instead of
// dereferencing null.
bool sameColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) { return a && a->isEqual(b); }

class SpareComponentsTest : public SettingsScreenTest {
protected:
    // Writes a package database with a single installed entry. The version is fixed at 8.0-1, the
    // text the cell tests then look for.
    void installVersion(const std::string& package)
    {
        ASSERT_TRUE(m_root.put("/var/lib/dpkg/status",
            "Package: " + package + "\nStatus: install ok installed\nArchitecture: iphoneos-arm\nVersion: 8.0-1\n\n"));
    }
    // Creates the cell through the runtime's lookup by name instead of its constructor, so the
    // registration done in set-up is exercised too. The cast then checks that the name leads to
    // the expected class.
    template<class Cell> std::shared_ptr<Cell> make(const char* className)
    {
        auto cell = qv_cast<Cell>(NSClassFromString(className)->createInstance());
        EXPECT_TRUE(cell);
        return cell;
    }
    // Shows a view on the phone's screen on a plain background.
    void place(const std::shared_ptr<UIView>& view, CGRect frame, const std::shared_ptr<UIColor>& background)
    {
        // Each call makes a new stage, so a test that places views in a loop takes the former
        // stage off its superview at the end of each round.
        stage = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
        stage->setBackgroundColor(background);
        root->view()->addSubview(stage);
        view->setFrame(frame);
        stage->addSubview(view);
        device->window()->layoutAndDisplayIfNeeded();
        device->runUntilIdle();
    }
    // Both rectangles are optional, and a view that is not visible counts as not inside. The width
    // check turns away a label squeezed to nothing, whose sliver of a rectangle could still lie
    // within the cell.
    bool inside(const UIView& view, const UIView& cell) const
    {
        auto shown = driver->visibleRect(view);
        auto within = driver->visibleRect(cell);
        return shown && within && CGRectContainsRect(*within, *shown) && shown->size.width > 1;
    }

    std::shared_ptr<UIView> stage;
};

// Runs the cell on a light and on a strong background, expecting near-black ink (white level 0.13)
// on the first and white ink on the second. The version arrives some time after the cell is
// placed, so the text, colour and position checks all follow a wait.
TEST_F(SpareComponentsTest, InfoCellShowsTheVersionInsideTheCellInAColourThatReads)
{
    installVersion("com.ovantrex.Quillora8");
    struct Case {
        const char* what;
        std::shared_ptr<UIColor> background;
        std::shared_ptr<UIColor> ink;
    };
    const Case cases[] = {
        { "white cell", UIColor::whiteColor(), UIColor::colorWithWhite(0.13, 1) },
        { "pane blue", Quillora8PrefsListController::paneBlue(), UIColor::whiteColor() },
    };
    for (const auto& c : cases) {
        auto cell = make<OVTInfoCell>("OVTInfoCell");
        ASSERT_TRUE(cell->initWithSpecifier(nullptr));
        EXPECT_EQ(cell->reuseIdentifier(), "");
        cell->setBackgroundColor(c.background);
        place(cell, CGRectMake(0, 100, 320, 44), UIColor::whiteColor());
        waitUntil([&] { return !cell->isReadingVersion(); });
        // The frames are compared below, so any layout made pending by the arrived text has to run
        // first.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->versionTextLabel()->text(), "8.0-1") << "the version itself";
        for (const auto& label : { cell->versionLabel(), cell->versionTextLabel() }) {
            EXPECT_TRUE(inside(*label, *cell)) << c.what << ": " << label->text();
            EXPECT_TRUE(sameColor(label->textColor(), c.ink)) << c.what << ": " << label->text();
        }
        EXPECT_TRUE(driver->findFirstText("Version:"));
        EXPECT_TRUE(driver->findFirstText("8.0-1"));
        // The caption must end before the version begins; labels that merely touch fail too, as
        // the comparison is strict.
        EXPECT_LT(CGRectGetMaxX(cell->versionLabel()->frame()), cell->versionTextLabel()->frame().origin.x);
        stage->removeFromSuperview();
    }
    // The height is 44 for every one of these widths, including zero, negative, huge and NaN, so
    // it cannot have been worked out from the width.
    for (CGFloat width : { 0.0, 320.0, -10.0, 1e9, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ(OVTInfoCell().preferredHeightForWidth(width), 44) << width;
}

// The constructor is given the Default style, yet the cell is expected to report Subtitle, which
// is also what provides the detail label checked here.
TEST_F(SpareComponentsTest, InfoCellMadeWithAStyleTakesTheSubtitleLook)
{
    OVTInfoCell cell(UITableViewCellStyle::Default, "info", nullptr);
    EXPECT_EQ(cell.style(), UITableViewCellStyle::Subtitle);
    ASSERT_TRUE(cell.detailTextLabel());
    EXPECT_TRUE(sameColor(cell.textLabel()->textColor(), UIColor::colorWithRed(1, 69 / 255.0, 0, 1)));
    EXPECT_TRUE(sameColor(cell.detailTextLabel()->textColor(), UIColor::darkGrayColor()));
    EXPECT_EQ(cell.accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
}

// Covers a database that holds the package and one that holds another package only. In the second
// case the query still ends, and the detail text is empty.
TEST_F(SpareComponentsTest, VersionTextCellAsksOnceAndShowsTheVersionWithoutAnImageView)
{
    struct Case {
        const char* package;
        std::string shown;
    };
    const Case cases[] = { { "com.ovantrex.Quillora8", "8.0-1" }, { "com.example.other", "" } };
    for (const auto& c : cases) {
        installVersion(c.package);
        auto cell = make<VersionTextCell>("VersionTextCell");
        EXPECT_FALSE(cell->imageView());
        ASSERT_TRUE(cell->detailTextLabel()) << "a detail label to show the version in";
        cell->textLabel()->setText("Version");
        cell->setBackgroundColor(Quillora8PrefsListController::paneBlue());
        place(cell, CGRectMake(0, 100, 320, 44), UIColor::whiteColor());
        // place() has already laid the cell out, so a query started by the first layout is under
        // way by now.
        ASSERT_TRUE(cell->isReadingVersion()) << "asked on the first layout";
        waitUntil([&] { return !cell->isReadingVersion(); });
        // Marking the cell forces a real second layout. Without it layoutIfNeeded() could have
        // nothing to do, and the check for no new query would prove nothing.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        EXPECT_FALSE(cell->isReadingVersion()) << "no new query on later layouts";
        EXPECT_EQ(cell->detailTextLabel()->text(), c.shown) << c.package;
        EXPECT_TRUE(sameColor(cell->detailTextLabel()->textColor(), UIColor::whiteColor()));
        // An empty text gives the label no width, and inside() asks for more than one point, so
        // the position is checked only when there is text.
        if (!c.shown.empty()) {
            EXPECT_TRUE(inside(*cell->detailTextLabel(), *cell));
        }
        stage->removeFromSuperview();
    }
}

// Goes through two ways of making the picker: by name, where the grid appears at the first layout,
// and through create(), where the grid and the default values are there at once.
TEST_F(SpareComponentsTest, SwatchGridSettersKeepTheirValuesInRangeEvenBeforeTheGridExists)
{
    // Made by name, as a list would: no grid until its first layout, and every setter still works.
    auto named = qv_cast<CHColorPickerView>(NSClassFromString("CHColorPickerView")->createInstance());
    ASSERT_TRUE(named);
    EXPECT_FALSE(named->colorView());
    struct PerRow {
        long asked, stored;
    };
    // At least one swatch per row is kept, so 0 and -3 are stored as 1 while 7 stays as it is.
    for (const PerRow c : { PerRow { 0, 1 }, PerRow { -3, 1 }, PerRow { 7, 7 } }) {
        named->setColorsPerRow(c.asked);
        EXPECT_EQ(named->colorsPerRow(), c.stored) << c.asked;
    }
    struct Padding {
        CGFloat asked, stored;
    };
    // Negative and NaN paddings are stored as 0. NaN needs its own case because every ordered
    // comparison with it is false, so a plain "less than zero" test would let it through.
    for (const Padding c :
        { Padding { -3, 0 }, Padding { std::numeric_limits<double>::quiet_NaN(), 0 }, Padding { 2.5, 2.5 } }) {
        named->setColorCellPadding(c.asked);
        EXPECT_EQ(named->colorCellPadding(), c.stored) << c.asked;
    }
    named->setHighlightSelection(false);
    named->setColors({ UIColor::redColor() });
    named->setFrame(CGRectMake(0, 0, 100, 100));
    named->layoutIfNeeded();
    ASSERT_TRUE(named->colorView());
    // The single colour was set before the grid existed, so finding one item shows that the layout
    // handed the stored colours on to the new grid.
    EXPECT_EQ(named->colorView()->numberOfItemsInSection(0), 1);

    auto picker = CHColorPickerView::create();
    EXPECT_EQ(picker->colorsPerRow(), 4);
    EXPECT_EQ(picker->colorCellPadding(), 2);
    EXPECT_TRUE(picker->highlightSelection());
    EXPECT_TRUE(sameColor(picker->selectionBorderColor(), UIColor::whiteColor()));
    // The top and bottom insets equal the default padding of 2; the left and right ones are zero.
    EXPECT_EQ(picker->colorView()->contentInset(), (UIEdgeInsets { 2, 0, 2, 0 }));
    struct Side {
        CGFloat width;
        long perRow;
        CGFloat padding;
        CGFloat side;
    };
    // The expected sides agree with width / perRow - padding, rounded to the nearest whole point
    // and held at 0 or more. So 320 / 4 - 2 gives 78, 100 / 3 - 0.6 is about 32.73 and gives 33,
    // and 10 / 8 - 5 is negative and gives 0.
    const Side sides[]
        = { { 320, 4, 2, 78 }, { 320, 1, 0, 320 }, { 100, 3, 0.6, 33 }, { 10, 8, 5, 0 }, { 0, 4, 2, 0 } };
    for (const auto& c : sides) {
        picker->setFrame(CGRectMake(0, 0, c.width, 200));
        picker->layoutIfNeeded();
        // Count and padding change after the layout and no further layout follows, so swatchSide()
        // has to reflect the new values straight away.
        picker->setColorsPerRow(c.perRow);
        picker->setColorCellPadding(c.padding);
        EXPECT_EQ(picker->swatchSide(), c.side) << c.width << " " << c.perRow << " " << c.padding;
    }
}

// Keeps every reported colour in order, so a test can check both how often the delegate was called
// and with what.
struct Chosen : CHColorPickerViewDelegate {
    void colorPickerViewDidSelectColor(CHColorPickerView&, const std::shared_ptr<UIColor>& color) override
    {
        colors.push_back(color);
    }
    std::vector<std::shared_ptr<UIColor>> colors;
};

// Follows three choices: a press held and lifted by hand, a tap that moves the border to another
// swatch, and a tap with highlighting off. Selection and delegate calls are expected to work with
// or without the border.
TEST_F(SpareComponentsTest, ATapChoosesASwatchWhichTakesTheBorderWhenSelectionIsHighlighted)
{
    auto picker = CHColorPickerView::create();
    auto chosen = std::make_shared<Chosen>();
    picker->setDelegate(chosen);
    const std::vector<std::shared_ptr<UIColor>> palette = { UIColor::redColor(), UIColor::greenColor(),
        UIColor::blueColor(), UIColor::yellowColor(), UIColor::cyanColor(), UIColor::magentaColor() };
    picker->setColors(palette);
    place(picker, CGRectMake(0, 80, 320, 300), UIColor::blackColor());
    auto grid = picker->colorView();
    auto cellAt = [&](long item) { return grid->cellForItemAtIndexPath(NSIndexPath::indexPathForRow(item, 0)); };
    // A collection view returns no cell for an item that is off screen. Six swatches at four per
    // row make two rows of 78 points, which fit in the height of 300, so even the last item has a
    // cell.
    ASSERT_TRUE(cellAt(5));
    EXPECT_EQ(cellAt(0)->frame().size, CGSizeMake(78, 78));
    EXPECT_TRUE(sameColor(cellAt(4)->backgroundColor(), UIColor::cyanColor()));

    // Pressed, the swatch dims; lifted, it is chosen.
    const CGPoint first
        = CGPointMake(CGRectGetMidX(*driver->visibleRect(*cellAt(0))), CGRectGetMidY(*driver->visibleRect(*cellAt(0))));
    device->touchDown(1, first);
    // The loop runs while the finger is still down; otherwise the dimmed state could not be seen
    // between press and lift.
    device->runUntilIdle();
    EXPECT_EQ(cellAt(0)->alpha(), 0.5);
    device->touchUp(1);
    device->runUntilIdle();
    EXPECT_EQ(cellAt(0)->alpha(), 1.0);
    ASSERT_EQ(chosen->colors.size(), 1u);
    EXPECT_TRUE(sameColor(chosen->colors[0], UIColor::redColor()));
    EXPECT_TRUE(sameColor(picker->selectedColor(), UIColor::redColor()));
    EXPECT_EQ(cellAt(0)->contentView()->layer()->borderWidth(), 5);
    EXPECT_TRUE(sameColor(cellAt(0)->contentView()->layer()->borderColor(), UIColor::whiteColor()));

    ASSERT_TRUE(driver->tapView(*cellAt(2)));
    EXPECT_EQ(cellAt(0)->contentView()->layer()->borderWidth(), 0) << "the earlier choice loses its border";
    EXPECT_EQ(cellAt(2)->contentView()->layer()->borderWidth(), 5);
    EXPECT_TRUE(sameColor(picker->selectedColor(), UIColor::blueColor()));

    picker->setHighlightSelection(false);
    device->runUntilIdle();
    ASSERT_TRUE(driver->tapView(*cellAt(3)));
    EXPECT_EQ(cellAt(3)->contentView()->layer()->borderWidth(), 0);
    // Items 0, 2 and 3 were chosen, so the third report is the one made while highlighting was
    // off.
    ASSERT_EQ(chosen->colors.size(), 3u) << "the delegate still hears of it";
    EXPECT_TRUE(sameColor(chosen->colors[2], UIColor::yellowColor()));
}

} // namespace
