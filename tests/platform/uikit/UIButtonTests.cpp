/*
 * Tests buttons from their stored values up to real taps. Titles and images are looked up by
 * state, then laid out by insets and alignment, then drawn and read back as pixels, including the
 * darkening during a press. Further tests settle who gets a tap when an ancestor has a recogniser,
 * and which tint a system button's title takes as it moves between trees. Layout tests need
 * layoutIfNeeded after each change before they read frames, while drawing and touch tests need the
 * button in a window.
 */
#include "UIControlTestSupport.h"
#include "support/SyntheticImages.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <array>
#include <cmath>
#include <functional>

using namespace controls_test;

TEST(UIButtonState, ValuesFallBackToTheNormalState)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    auto off = testimages::filled({ 10, 10 }, UIColor::redColor());
    auto on = testimages::filled({ 10, 10 }, UIColor::greenColor());
    button->setImage(off, UIControlStateNormal);
    button->setImage(on, UIControlStateSelected);
    button->setTitle("Plain", UIControlStateNormal);
    button->setTitle("Pressed", UIControlStateHighlighted);
    struct Case {
        bool selected, highlighted, enabled;
        std::shared_ptr<UIImage> image;
        const char* title;
    };
    // A value must match the exact state to be used. With selected and highlighted both set,
    // neither the "on" image nor "Pressed" matches, so both fall back to the normal values. The
    // disabled row has no value of its own either and falls back the same way.
    const Case cases[] = {
        { false, false, true, off, "Plain" },
        { true, false, true, on, "Plain" },
        { false, true, true, off, "Pressed" },
        // Selected and highlighted together has no value of its own: the normal one shows, as on the device.
        { true, true, true, off, "Plain" },
        { false, false, false, off, "Plain" },
    };
    for (auto& c : cases) {
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->currentImage(), c.image) << button->state();
        EXPECT_EQ(button->currentTitle(), c.title) << button->state();
    }
    // Clearing the normal title removes only that entry: the current title becomes empty because
    // there is nothing left to fall back to, while the highlighted one stays stored.
    button->setTitle(std::nullopt, UIControlStateNormal);
    button->setHighlighted(false);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted), "Pressed");
}

TEST(UIButtonLayout, ImageLeftOfTitleCentredInTheContentRect)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(0, 0, 200, 60));
    button->setImage(testimages::filled({ 20, 20 }, UIColor::redColor()), UIControlStateNormal);
    button->setTitle("Go", UIControlStateNormal);
    button->layoutIfNeeded();
    CGRect image = button->imageView()->frame();
    CGRect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, CGSizeMake(20, 20));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(image), title.origin.x);
    // Image and title are centred as one block: the middle between the image's left edge and the
    // title's right edge is 100, half the width of 200. The title's width depends on the font, so
    // the test never names it.
    EXPECT_NEAR((image.origin.x + CGRectGetMaxX(title)) / 2, 100, 1e-9);
    EXPECT_DOUBLE_EQ(CGRectGetMidY(image), 30);
    EXPECT_NEAR(CGRectGetMidY(title), 30, 1e-9);
    EXPECT_EQ(button->titleLabel()->text(), "Go");

    // Insets move the parts; content insets shrink the room; left alignment starts at the content edge.
    button->setContentEdgeInsets(UIEdgeInsetsMake(0, 10, 0, 0));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    button->setImageEdgeInsets(UIEdgeInsetsMake(0, 5, 0, 0));
    button->layoutIfNeeded();
    // The content inset of 10 plus the image's own 5 puts the image at 15.
    EXPECT_DOUBLE_EQ(button->imageView()->frame().origin.x, 15);
    // The image's inset moves only the image. The title still starts at the content edge plus the
    // image's width, 10 + 20 = 30, so the two now overlap by 5 points.
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().origin.x, 30);

    // An image larger than the button shrinks to fit it.
    auto small = UIButton::buttonWithType(UIButtonType::Custom);
    small->setFrame(CGRectMake(0, 0, 30, 30));
    small->setImage(testimages::filled({ 60, 40 }, UIColor::redColor()), UIControlStateNormal);
    small->layoutIfNeeded();
    // The 60 x 40 image is scaled by 30 / 60 = 0.5 to 30 x 20, keeping its proportions, and
    // centred at y = (30 - 20) / 2 = 5.
    EXPECT_EQ(small->imageView()->frame(), CGRectMake(0, 5, 30, 20));
}

TEST(UIButtonLayout, SizeThatFitsTheImageAndTitle)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setImage(testimages::filled({ 32, 24 }, UIColor::redColor()), UIControlStateNormal);
    EXPECT_EQ(button->sizeThatFits(CGSizeZero), CGSizeMake(32, 24));
    button->setContentEdgeInsets(UIEdgeInsetsMake(1, 2, 3, 4));
    // Insets are given as top, left, bottom, right, so the width grows by 2 + 4 to 38 and the
    // height by 1 + 3 to 28.
    EXPECT_EQ(button->sizeThatFits(CGSizeZero), CGSizeMake(38, 28));
    button->setTitle("Title", UIControlStateNormal);
    EXPECT_GT(button->sizeThatFits(CGSizeZero).width, 38);
}

TEST(UIButtonGestures, OwnSingleTapWinsOverAnAncestorsSingleTap)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    auto single = std::make_shared<UITapGestureRecognizer>();
    auto doubleTap = std::make_shared<UITapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    auto twoFingers = std::make_shared<UITapGestureRecognizer>();
    twoFingers->setNumberOfTouchesRequired(2);
    // Only the plain case, one tap with one finger, is refused, because that is the gesture the
    // button handles itself. Double taps and two-finger taps do not compete with it and may begin.
    EXPECT_FALSE(button->allowsGestureRecognizerToBegin(*single));
    EXPECT_TRUE(button->allowsGestureRecognizerToBegin(*doubleTap));
    EXPECT_TRUE(button->allowsGestureRecognizerToBegin(*twoFingers));
}

TEST_F(UIKitTest, CustomButtonDrawsItsImageAndDarkensItWhileHighlighted)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(50, 100, 60, 40));
    button->setBackgroundImage(testimages::filled({ 4, 4 }, UIColor::blueColor()), UIControlStateNormal);
    button->setImage(testimages::filled({ 20, 20 }, UIColor::redColor(), 2), UIControlStateNormal);
    window->addSubview(button);
    Screen normal(*window, 200, 200);
    expectPixel(normal.at(80, 120), { 255, 0, 0, 255 }, "image centred");
    // This point lies 5 points in from the button's corner, where a 4 x 4 image would not reach
    // unless it were stretched.
    expectPixel(normal.at(55, 105), { 0, 0, 255, 255 }, "background image stretched");
    expectPixel(normal.at(45, 120), { 255, 255, 255, 255 }, "outside");

    fingers->down(1, { 80, 120 });
    Screen pressed(*window, 200, 200);
    // A press darkens the image to about 70 percent: 255 x 0.7 is roughly 178. The wider tolerance
    // of 8 leaves room for blending and rounding.
    expectPixel(pressed.at(80, 120), { 178, 0, 0, 255 }, "darkened image", 8);
    fingers->up(1);
    button->setAdjustsImageWhenHighlighted(false);
    fingers->down(1, { 80, 120 });
    Screen plain(*window, 200, 200);
    expectPixel(plain.at(80, 120), { 255, 0, 0, 255 }, "not darkened");
    fingers->up(1);
}

TEST_F(UIKitTest, ToggleButtonByItsOwnAction)
{
    auto chain = UIButton::buttonWithType(UIButtonType::Custom);
    chain->setFrame(CGRectMake(0, 0, 35, 35));
    chain->setSelected(true);
    window->addSubview(chain);
    // The action works on the sender it is handed. Capturing the shared pointer instead would make
    // the button own itself through its action list and never be freed.
    chain->addAction(
        [](UIControl& sender, UIEvent*) { sender.setSelected(!sender.isSelected()); }, UIControlEventTouchUpInside);
    fingers->tap({ 17, 17 });
    EXPECT_FALSE(chain->isSelected());
    fingers->tap({ 17, 17 });
    EXPECT_TRUE(chain->isSelected());
}

TEST_F(UIKitTest, ButtonInsideAViewWithATapRecogniserStillGetsItsTap)
{
    auto panel = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    window->addSubview(panel);
    // The recogniser gets only a weak pointer to its target, so this local must stay alive for the
    // panel's taps to be counted.
    auto target = std::make_shared<NSObject>();
    int panelTaps = 0, buttonTaps = 0;
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(std::weak_ptr<NSObject>(target), [&](UIGestureRecognizer&) { ++panelTaps; });
    panel->addGestureRecognizer(tap);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(20, 20, 60, 40));
    panel->addSubview(button);
    button->addAction([&](UIControl&, UIEvent*) { ++buttonTaps; }, UIControlEventTouchUpInside);

    // (50, 40) is the button's centre in window coordinates: 20 + 60 / 2 and 20 + 40 / 2. The
    // second tap at (150, 150) is on the panel but clear of the button.
    fingers->tap({ 50, 40 });
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 0);
    fingers->tap({ 150, 150 });
    EXPECT_EQ(panelTaps, 1) << "the panel's own area still takes its taps";
}

// A system button's title colour follows the tint it inherits now, whenever the tint came or went.
TEST(UIButtonTint, FollowsTheTintOfItsAncestorsAfterItWasMade)
{
    // Starting from -1 shows up a colour that was never written: it would read as -255, not pass
    // as black. Rounding to whole 0 to 255 steps lets the colours be compared exactly.
    auto hex = [](const UIButton& button) {
        CGFloat r = -1, g = -1, b = -1, a = -1;
        button.titleLabel()->textColor()->getRed(&r, &g, &b, &a);
        return std::array<long, 3> { std::lround(r * 255), std::lround(g * 255), std::lround(b * 255) };
    };
    const std::array<long, 3> systemBlue { 0, 122, 255 }, red { 255, 0, 0 }, green { 0, 255, 0 };
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
    auto holder = std::make_shared<UIView>(CGRectMake(0, 0, 100, 44));
    bar->addSubview(holder);
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("Done", UIControlStateNormal);
    auto own = UIButton::buttonWithType(UIButtonType::System);
    own->setTitle("Own", UIControlStateNormal);
    own->setTintColor(UIColor::greenColor());
    struct Step {
        const char* what;
        std::function<void()> act;
        std::array<long, 3> button, own;
    };
    // Each step builds on the tree the one before left behind, so they cannot be reordered. The
    // second button has its own green tint and must stay green throughout, whatever the bar does,
    // while the first goes back to system blue whenever no ancestor gives a tint.
    const Step steps[] = {
        { "made apart", [] {}, systemBlue, green },
        { "joined an untinted tree",
            [&] {
                holder->addSubview(button);
                holder->addSubview(own);
            },
            systemBlue, green },
        { "the bar took a tint", [&] { bar->setTintColor(UIColor::redColor()); }, red, green },
        { "left the tree", [&] { button->removeFromSuperview(); }, systemBlue, green },
        { "made, then added", [&] { holder->addSubview(button); }, red, green },
        { "the tint went", [&] { bar->setTintColor(nullptr); }, systemBlue, green },
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(hex(*button), step.button) << step.what;
        EXPECT_EQ(hex(*own), step.own) << step.what;
    }
}
