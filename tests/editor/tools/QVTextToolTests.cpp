// The text tool in the editor on the simulated phone: its menu, a new box and its placing, typing, the outline
// swatch, alignment, and OK painting the boxes at the photo's full size while Back discards them.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/text/QVTextLabel.h"
#include "editor/tools/text/QVTextSettingView.h"
#include "editor/tools/text/QVTextTool.h"
#include "editor/tools/text/QVTextView.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using testimages::RGBA;
using testimages::samePixels;

// A light grey photo, 900 x 1200, on which black text shows.
std::shared_ptr<UIImage> photo()
{
    // The static keeps one image for the whole run, so every call returns the same object and the
    // pixels are made only once.
    static auto image = testimages::solid(900, 1200, { 200, 200, 200, 255 });
    return image;
}

// Adds to the editor fixture the steps these tests repeat: opening the tool, reaching a menu tile
// the way a finger would, and fetching the single box on the working view.
class TextToolScreen : public EditorScreenFixture {
protected:
    // A derived fixture can pass its own options, which replace this default as a whole; a field
    // it leaves out falls back to the default in Options, not to the value given here.
    explicit TextToolScreen(Options options = { .photo = photo, .customStickers = true })
        : EditorScreenFixture(std::move(options))
    {
    }

    std::shared_ptr<QVTextTool> openText() { return openTool<QVTextTool>("Text"); }

    // Brings a tile into reach and taps it, waiting for the screen to settle after each tap. A
    // failed ASSERT leaves only this helper, so the calling test runs on with the failure
    // recorded.
    void tapTile(QVTextTool& tool, long tag)
    {
        auto tile = tool.menuItem(tag);
        ASSERT_TRUE(tile);
        // The keyboard covers the menu: a person puts it away first, then swipes the strip to the tile.
        if (tool.settingView()->isFirstResponder()) {
            // With the keyboard up, the first tap on the close button only dismisses the keyboard,
            // so the panel stays open for the tile that follows.
            ASSERT_TRUE(driver->tapView(*tool.closeButton()));
            settle();
        }
        // The strip can be wider than the screen, and a tap lands where the tile is shown. It
        // scrolls without animation so that the tile is in place before the tap.
        tool.menuScroll()->scrollRectToVisible(tile->frame(), false);
        device->runUntilIdle();
        ASSERT_TRUE(driver->tapView(*tile));
        settle();
    }

    // Returns null when there is no box or the subview is of another type, so callers assert the
    // result before use. With several boxes it records a failure and still returns the first.
    std::shared_ptr<QVTextView> onlyBox(QVTextTool& tool)
    {
        auto boxes = tool.workingView()->subviews();
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? nullptr : std::dynamic_pointer_cast<QVTextView>(boxes[0]);
    }
};

TEST_F(TextToolScreen, AfterSetupOnlyTheNewTileRespondsAndThePanelIsHiddenAboveTheMenu)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    const char* titles[] = { "New", "Text", "Color", "Font", " ", " ", " " };
    // The tag is also the tile's place in the strip, 70 points each. Only tag 0 responds at first,
    // since the other tiles act on a selected box and there is none yet.
    for (long tag = 0; tag < 7; ++tag) {
        auto tile = tool->menuItem(tag);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->tag(), tag);
        EXPECT_EQ(tile->frame().origin.x, 70.0 * tag);
        EXPECT_EQ(tile->title(), titles[tag]);
        EXPECT_EQ(tile->isUserInteractionEnabled(), tag == 0) << tag;
        EXPECT_FALSE(tile->selected());
    }
    // Seven tiles of 70 points make 490. On a wider strip the content is one point wider than the
    // view, so it still exceeds the visible width.
    EXPECT_EQ(
        tool->menuScroll()->contentSize().width, std::max<CGFloat>(490, tool->menuScroll()->bounds().size.width + 1));
    auto panel = tool->settingView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->frame().size.height, 180);
    // The panel's lower edge meets the menu's upper edge, so the two do not overlap.
    EXPECT_EQ(CGRectGetMaxY(panel->frame()), tool->menuScroll()->frame().origin.y);
    EXPECT_EQ(tool->closeButton()->frame(), CGRectMake(panel->bounds().size.width - 32, 0, 32, 32));
    // The working view must cover the photo exactly. The image view's frame is in its superview's
    // coordinates, so it is converted to the editor's view before the comparison.
    EXPECT_EQ(tool->workingView()->frame(),
        editor->view()->convertRectFromView(editor->imageView()->frame(), editor->imageView()->superview().get()));

    // A settings tile that is dimmed does nothing.
    driver->tapView(*tool->menuItem(QVTextTool::kColorTag));
    settle();
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(TextToolScreen, ANewBoxFitsTheWorkingViewAtTheTopAndOpensTheKeyboard)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    // A second box, built without a tool, gives the size before scaling. The frame of the box on
    // screen is already scaled and could not be used to work out the expected scale.
    auto reference = std::make_shared<QVTextView>();
    reference->initWithTool(nullptr);
    const CGSize built = reference->frame().size;
    const CGSize working = tool->workingView()->bounds().size;

    tapTile(*tool, QVTextTool::kNewTag);
    auto box = onlyBox(*tool);
    ASSERT_TRUE(box);
    // The tighter limit wins, so the proportions are kept. A 120 x 50 box in a 300 x 400 working
    // view, for instance, would get min(240 / 120, 80 / 50) = 1.6.
    EXPECT_NEAR(box->scale(), std::min(0.8 * working.width / built.width, 0.2 * working.height / built.height), 1e-9);
    EXPECT_NEAR(box->frame().origin.y, 10, 1e-6);
    EXPECT_NEAR(box->center().x, working.width / 2, 1e-6);
    EXPECT_EQ(tool->selectedTextView(), box);
    EXPECT_FALSE(tool->settingView()->isHidden());
    EXPECT_EQ(tool->settingView()->scrollView()->contentOffset().x, 0);
    EXPECT_TRUE(tool->settingView()->isFirstResponder());
    for (long tag = 1; tag < 7; ++tag)
        EXPECT_TRUE(tool->menuItem(tag)->isUserInteractionEnabled()) << tag;
    // The tile of the new box's alignment is the one selected.
    const long shown = QVTextTool::kAlignLeftTag + static_cast<long>(box->textAlignment());
    for (long tag = QVTextTool::kAlignLeftTag; tag <= QVTextTool::kAlignRightTag; ++tag)
        EXPECT_EQ(tool->menuItem(tag)->selected(), tag == shown) << tag;

    // Typing reaches the box, which stays within 0.8 of the width and 0.2 of the height per line.
    ASSERT_TRUE(driver->type("Hello there, a rather long line of words"));
    settle();
    EXPECT_EQ(box->text(), "Hello there, a rather long line of words");
    // The frame may exceed the 0.8 limit by 32 points, and the last term only absorbs rounding.
    EXPECT_LE(box->frame().size.width, 0.8 * working.width + 32 + 1e-6);

    // The close button first puts the keyboard away, then hides the panel.
    ASSERT_TRUE(driver->tapView(*tool->closeButton()));
    settle();
    EXPECT_FALSE(tool->settingView()->isFirstResponder());
    EXPECT_FALSE(tool->settingView()->isHidden());
    ASSERT_TRUE(driver->tapView(*tool->closeButton()));
    settle();
    EXPECT_TRUE(tool->settingView()->isHidden());
}

TEST_F(TextToolScreen, TheOutlineWidthSetsTheSwatchBorderAtLeastTwoPoints)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    auto box = onlyBox(*tool);
    ASSERT_TRUE(box);
    // tapTile also puts away the keyboard that the new box opened, so the colour page is reached
    // with the menu uncovered.
    tapTile(*tool, QVTextTool::kColorTag);
    EXPECT_EQ(tool->settingView()->scrollView()->contentOffset().x, tool->settingView()->bounds().size.width);
    struct Case {
        float width;
        CGFloat swatch;
    };
    auto slider = tool->settingView()->pathSlider();
    auto swatch = tool->menuItem(QVTextTool::kColorTag)->iconView();
    // The swatch border is ten times the width but no less than 2: 0.15 would give 1.5 and becomes
    // 2, 0.5 gives 5, 0 still shows 2 and 1 gives 10.
    for (const Case& c : { Case { 0.15f, 2 }, Case { 0.5f, 5 }, Case { 0, 2 }, Case { 1, 10 } }) {
        slider->setValue(c.width);
        slider->sendActionsForControlEvents(UIControlEventValueChanged);
        EXPECT_NEAR(swatch->layer()->borderWidth(), c.swatch, 1e-6) << c.width;
        // The box receives the slider's own value; the lower limit and the factor of ten belong to
        // the swatch alone.
        EXPECT_NEAR(box->borderWidth(), c.width, 1e-6);
    }
}

TEST_F(TextToolScreen, AnAlignmentTileAlignsTheBoxAndIsTheOnlyOneSelected)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    auto box = onlyBox(*tool);
    ASSERT_TRUE(box);
    struct Case {
        long tag;
        NSTextAlignment alignment;
    };
    // Each step picks another alignment than the one before, so from the second on a tile that did
    // nothing would be noticed.
    for (const Case& c : { Case { QVTextTool::kAlignRightTag, NSTextAlignment::Right },
             Case { QVTextTool::kAlignCenterTag, NSTextAlignment::Center },
             Case { QVTextTool::kAlignLeftTag, NSTextAlignment::Left } }) {
        tapTile(*tool, c.tag);
        EXPECT_EQ(box->textAlignment(), c.alignment);
        for (long tag = QVTextTool::kAlignLeftTag; tag <= QVTextTool::kAlignRightTag; ++tag)
            EXPECT_EQ(tool->menuItem(tag)->selected(), tag == c.tag) << c.tag << " " << tag;
    }
    // 7 matches none of the alignments, so no tile may stay selected from the step before.
    tool->setTextAlignment(7);
    for (long tag = QVTextTool::kAlignLeftTag; tag <= QVTextTool::kAlignRightTag; ++tag)
        EXPECT_FALSE(tool->menuItem(tag)->selected());
}

TEST_F(TextToolScreen, TheColourPageEditsTheSelectedBoxAndANewBoxStartsWithTheLastSettings)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    auto first = onlyBox(*tool);
    ASSERT_TRUE(first);
    tapTile(*tool, QVTextTool::kColorTag);
    auto panel = tool->settingView();
    // The panel starts in fill mode, so a colour set on the picker goes to the box's fill. From
    // there it must also reach the icon of the colour tile, checked below.
    panel->colorPickerView()->setColor(UIColor::colorWithRed(1, 0, 0, 1));
    panel->pathSlider()->setValue(0.3f);
    panel->pathSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(first->fillColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r, 1, 1e-3);
    EXPECT_NEAR(g, 0, 1e-3);
    ASSERT_TRUE(tool->menuItem(QVTextTool::kColorTag)->iconView()->backgroundColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r, 1, 1e-3);

    tapTile(*tool, QVTextTool::kNewTag);
    auto boxes = tool->workingView()->subviews();
    ASSERT_EQ(boxes.size(), 2u);
    // The newest box is added on top, so it is the last of the subviews.
    auto second = std::dynamic_pointer_cast<QVTextView>(boxes.back());
    ASSERT_TRUE(second);
    EXPECT_EQ(tool->selectedTextView(), second);
    // The second box was never edited, so its red fill and 0.3 outline can only come from the
    // settings left by the first.
    ASSERT_TRUE(second->fillColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r, 1, 1e-3);
    EXPECT_NEAR(second->borderWidth(), 0.3, 1e-6);

    // The font page turns to the third page; a tap on the selected label reopens the text page with the keyboard.
    tapTile(*tool, QVTextTool::kFontTag);
    EXPECT_EQ(panel->scrollView()->contentOffset().x, 2 * panel->bounds().size.width);
    // The tap goes to the box that is already selected, which is what reopens the text page; the
    // panel is standing on the font page at this point.
    ASSERT_TRUE(driver->tapView(*second->label()));
    settle();
    EXPECT_EQ(panel->scrollView()->contentOffset().x, 0);
    EXPECT_TRUE(panel->isFirstResponder());
}

TEST_F(TextToolScreen, ThePanelsTextFieldStaysOnTheKeyboardWhenTheKeyboardShowsAgain)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    auto field = tool->settingView()->textView();
    ASSERT_TRUE(field && field->isFirstResponder());
    // Converting to a null view gives window coordinates, which can be compared with the
    // keyboard's frame. It is a lambda so that the position is measured anew after the keyboard
    // shows again.
    auto fieldBottom = [&] { return CGRectGetMaxY(field->superview()->convertRectToView(field->frame(), nullptr)); };
    const CGFloat keyboardTop = qv::UIKeyboard::shownFrame().origin.y;
    // The panel has risen just far enough for the field's lower edge to rest on the keyboard.
    EXPECT_NEAR(fieldBottom(), keyboardTop, 1e-6);

    // Shown again over the same responder (as when the keyboard changes), the panel keeps its place.
    qv::UIKeyboard::shared().showForResponder(field, *field);
    settle();
    EXPECT_NEAR(fieldBottom(), keyboardTop, 1e-6);
    screenshot("text-panel-keyboard-again.png");
}

TEST_F(TextToolScreen, OKPaintsTheTextAtFullSizeWithoutHandles)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    ASSERT_TRUE(driver->type("Quill"));
    settle();
    auto box = onlyBox(*tool);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Quill");
    screenshot("text-tool-typed.png");

    auto working = tool->workingView();
    // The box's frame and the scale are read before OK, because the tool is gone afterwards. The
    // shared pointer keeps the working view alive for the last check.
    const CGRect boxFrame = box->frame();
    // Photo pixels per point of the working view. With a view 300 points wide it is 3, so pixel
    // (450, 90) is looked up at point (150, 30).
    const CGFloat ratio = 900 / working->bounds().size.width;
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_FALSE(QVTextView::activeTextView());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);

    // Dark glyph pixels lie inside the box; nothing changes outside it.
    size_t dark = 0, changedOutside = 0;
    // Every third pixel in both directions gives 300 x 400 = 120,000 samples, which is enough to
    // meet the glyphs' strokes without reading all 1,080,000 pixels.
    for (size_t y = 0; y < 1200; y += 3)
        for (size_t x = 0; x < 900; x += 3) {
            const RGBA pixel = testimages::at(result, x, y);
            const bool inside = CGRectContainsPoint(boxFrame, CGPointMake(x / ratio, y / ratio));
            // The photo is 200 in each channel, so a value under 60 can only come from the black
            // text and not from its softened edges alone.
            if (inside && pixel[0] < 60 && pixel[1] < 60 && pixel[2] < 60)
                ++dark;
            // Any difference from the original outside the box counts, so handles or a slight
            // shift in the grey background would both show up.
            if (!inside && !(pixel == testimages::at(original, x, y)))
                ++changedOutside;
        }
    EXPECT_GT(dark, 50u);
    EXPECT_EQ(changedOutside, 0u);
    EXPECT_FALSE(working->superview()) << "the working view went with the tool";
}

// A light grey photo of 12 megapixels, 4000 x 3000: each point of the screen is some 13 of its pixels.
std::shared_ptr<UIImage> largePhoto()
{
    static auto image = testimages::solid(4000, 3000, { 200, 200, 200, 255 });
    return image;
}

// Runs the same tool on a photo much finer than the screen, where text painted at screen
// resolution and then enlarged would look visibly blurred.
class TextToolOnALargePhoto : public TextToolScreen {
protected:
    TextToolOnALargePhoto()
        : TextToolScreen({ .photo = largePhoto })
    {
    }
};

// `text` drawn in black straight onto light grey at `font`'s size, one pixel per point; the row through the middle
// of its line.
std::pair<std::shared_ptr<UIImage>, size_t> drawnDirectly(const std::string& text, const std::shared_ptr<UIFont>& font)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = UIColor::blackColor();
    const CGSize size = sizeWithAttributes(text, attributes);
    // The image is opaque at scale 1, so a point is a pixel. The extra 40 leaves 20 of grey on
    // each side, so the outermost edges have background next to them.
    UIGraphicsBeginImageContextWithOptions(
        CGSizeMake(std::ceil(size.width) + 40, std::ceil(size.height) + 40), true, 1);
    auto context = UIGraphicsGetCurrentContext();
    // The same grey as the photo, so both sets of edges run between the same two levels and their
    // widths can be compared.
    UIColor::colorWithWhite(200 / 255.0, 1)->setFill();
    CGContextFillRect(context, CGRectMake(0, 0, size.width + 40, size.height + 40));
    drawAtPoint(context, text, CGPointMake(20, 20), attributes);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The text starts 20 down, so half its height further on is the middle of the line: a height
    // of 50 gives row 45, which cuts straight through the stems of the letters.
    return { image, size_t(20 + size.height / 2) };
}

TEST_F(TextToolOnALargePhoto, TextInTheResultIsAsSharpAsTextDrawnAtItsSize)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    // The letter l is a plain upright stem, so a row through the middle meets only clean vertical
    // edges, two for each letter.
    ASSERT_TRUE(driver->type("lll"));
    settle();
    auto box = onlyBox(*tool);
    ASSERT_TRUE(box);
    auto working = tool->workingView();
    const CGFloat ratio = 4000 / working->bounds().size.width;
    // The test needs this gap. One screen point spread over more than 12 pixels would give ramps
    // far wider than the single pixel allowed below.
    ASSERT_GT(ratio, 12) << "the photo's pixels are much finer than the screen's";
    auto label = box->label();
    // The label's frame goes first into the working view's coordinates and then into photo pixels.
    // This has to happen before OK takes the views away.
    const CGRect onPhoto = CGRectApplyAffineTransform(
        label->superview()->convertRectToView(label->frame(), working.get()), CGAffineTransformMakeScale(ratio, ratio));
    // The font's size in photo pixels is its point size, enlarged by the box's scale and then by
    // the photo's ratio; the reference is drawn at this size.
    const CGFloat fontPixels = label->font()->pointSize() * box->scale() * ratio;

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    ASSERT_EQ(testimages::pixelWidth(result), 4000u);
    const auto edges = testimages::edgeWidths(
        result, size_t(CGRectGetMidY(onPhoto)), size_t(CGRectGetMinX(onPhoto)), size_t(CGRectGetMaxX(onPhoto)));

    auto [direct, row] = drawnDirectly("lll", label->font()->fontWithSize(fontPixels));
    const auto reference = testimages::edgeWidths(direct, row, 0, testimages::pixelWidth(direct));
    // Both counts are checked before the widths. An empty reference would also leave max_element
    // with nothing to point at.
    ASSERT_EQ(edges.size(), 6u) << "both sides of three stems";
    ASSERT_EQ(reference.size(), 6u);
    // This is the widest of the reference edges, the softest that direct drawing produces. One
    // pixel more is allowed, since the stems may fall differently between pixels.
    const double sharpest = *std::max_element(reference.begin(), reference.end());
    for (double width : edges)
        EXPECT_LE(width, sharpest + 1) << "drawn directly, the widest edge ramps over " << sharpest << " pixels";
}

TEST_F(TextToolScreen, BackDiscardsEveryBoxAndLeavesNoActiveBox)
{
    auto tool = openText();
    ASSERT_TRUE(tool);
    tapTile(*tool, QVTextTool::kNewTag);
    ASSERT_TRUE(driver->type("Gone"));
    // The second box is added while the first is being typed into, so Back has to discard two
    // boxes, one of them with text.
    tapTile(*tool, QVTextTool::kNewTag);
    EXPECT_EQ(tool->workingView()->subviews().size(), 2u);
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    // Both the working image and the one on display are checked, so a preview left behind in the
    // image view would be noticed.
    EXPECT_TRUE(samePixels(editor->workingImage(), original));
    EXPECT_TRUE(samePixels(editor->imageView()->image(), original));
    EXPECT_FALSE(QVTextView::activeTextView()) << "no box outlives its tool";
}

TEST(TextToolBuild, WithoutBoxesOrWidthTheImageComesBack)
{
    auto image = testimages::solid(40, 30, { 1, 2, 3, 255 });
    // There is no working view in any round, so even the usable width of 300 has nothing to paint.
    // 0 and -5 cannot serve as a divisor for the scale, and the image must still come back.
    for (CGFloat width : { 0.0, -5.0, 300.0 }) {
        auto result = QVTextTool::buildImage(image, nullptr, width);
        ASSERT_TRUE(result);
        // The parentheses are needed: the preprocessor would otherwise split the macro's arguments
        // at the commas inside the braces.
        EXPECT_EQ(testimages::at(result, 20, 15), (RGBA { 1, 2, 3, 255 }));
    }
    // With no image there is nothing to return, so the result is null.
    EXPECT_FALSE(QVTextTool::buildImage(nullptr, nullptr, 300));
}

} // namespace
