/*
 * Builds small view trees on a simulated 320 x 568 screen and checks how the driver finds views,
 * touches them, types into them and describes them as JSON. Each test takes its device, driver and
 * window from the fixture, adds views, then calls the driver and reads the outcome from counters,
 * recognisers or returned rectangles. Action callbacks write to locals of the test body, so those
 * locals must outlive the gestures that fire them. Expected rectangles are in screen points,
 * worked out from parent frames, bounds origins and transforms. Views added later to the same
 * parent lie in front, which several tests rely on.
 */
#include "support/DeviceTest.h"
#include "support/SyntheticImages.h"

#include "platform/graphics/UIImage+SourceFile.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Makes a label and attaches it to the parent before returning it, so a caller can still change it
// in place. The frame is in the parent's coordinates, not the screen's.
std::shared_ptr<UILabel> label(const std::string& text, CGRect frame, const std::shared_ptr<UIView>& parent)
{
    auto l = std::make_shared<UILabel>(frame);
    l->setText(text);
    parent->addSubview(l);
    return l;
}

// Takes the keyboard and records what it receives.
class TextSink : public UIView {
public:
    using UIView::UIView;
    std::string text;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override
    {
        // pop_back on an empty string is undefined, so a backspace with nothing typed is ignored.
        // It removes one byte, a whole character only for ASCII such as the b the typing test
        // deletes.
        if (!text.empty())
            text.pop_back();
    }
    bool hasText() const override { return !text.empty(); }
};

} // namespace

TEST_F(DeviceTest, FindsOnlyTextsThatAreVisible)
{
    auto root = window();
    label("plain", CGRectMake(10, 30, 100, 20), root);
    // Each of the following views differs from a visible one in a single way, so a wrong answer in
    // the table below points at one rule.
    label("hidden", CGRectMake(10, 60, 100, 20), root)->setHidden(true);
    auto hiddenParent = add(CGRectMake(0, 90, 320, 40));
    hiddenParent->setHidden(true);
    label("in hidden parent", CGRectMake(10, 0, 100, 20), hiddenParent);
    // The pair at 0.005 and 0.02 brackets the cut-off: a view need not be fully transparent to
    // count as invisible, and a barely visible one is still found.
    label("faint", CGRectMake(10, 140, 100, 20), root)->setAlpha(0.005);
    label("dim", CGRectMake(10, 170, 100, 20), root)->setAlpha(0.02);
    // The label inside keeps its own alpha of 1, so it is left out only if the search takes its
    // ancestors' alpha into account.
    auto clearParent = add(CGRectMake(0, 200, 320, 30));
    clearParent->setAlpha(0);
    label("in clear parent", CGRectMake(0, 0, 100, 20), clearParent);
    // Starts at x 330, past the right edge at 320. The next label starts at 300, so 20 of its 100
    // points remain on the screen.
    label("off screen", CGRectMake(330, 240, 100, 20), root);
    label("half on screen", CGRectMake(300, 270, 100, 20), root);
    label("below the screen", CGRectMake(10, 600, 100, 20), root);
    // The clip is 50 points wide and the label starts at x 60 inside it, so nothing of it
    // survives. The same layout under noClip stays visible, because a parent's bounds matter only
    // when it clips.
    auto clip = add(CGRectMake(0, 300, 50, 50));
    clip->setClipsToBounds(true);
    label("clipped away", CGRectMake(60, 0, 100, 20), clip);
    label("inside the clip", CGRectMake(10, 10, 100, 20), clip);
    auto noClip = add(CGRectMake(0, 360, 50, 50));
    label("overflowing", CGRectMake(60, 0, 100, 20), noClip);
    auto scrolled = add(CGRectMake(0, 420, 320, 100));
    // Moving the bounds origin scrolls the content: a child at y lands at 420 + y - 1000. The
    // child at 0 goes to -580, above the screen, and the one at 1010 goes to 430.
    scrolled->setBounds(CGRectMake(0, 1000, 320, 100));
    label("scrolled away", CGRectMake(0, 0, 100, 20), scrolled);
    label("scrolled into view", CGRectMake(0, 1010, 100, 20), scrolled);
    // Visible by its own properties but with no window above it, so the search from the windows
    // can't reach it.
    auto detached = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    detached->setText("not in a window");
    // A plain view draws no text; its accessibility label alone makes it findable.
    auto marked = add(CGRectMake(200, 30, 40, 40));
    marked->setAccessibilityLabel("Marked");

    // Besides the geometry, the table fixes how text is compared: spaces around the query are
    // ignored, a prefix such as "plai" does not match, and an empty query finds nothing.
    const struct {
        const char* text;
        bool visible;
    } cases[] = {
        { "plain", true },
        { "  plain ", true },
        { "plai", false },
        { "hidden", false },
        { "in hidden parent", false },
        { "faint", false },
        { "dim", true },
        { "in clear parent", false },
        { "off screen", false },
        { "half on screen", true },
        { "below the screen", false },
        { "clipped away", false },
        { "inside the clip", true },
        { "overflowing", true },
        { "scrolled away", false },
        { "scrolled into view", true },
        { "not in a window", false },
        { "Marked", true },
        { "", false },
    };
    // The text is printed on failure because all cases share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(driver->findFirstText(c.text).has_value(), c.visible) << c.text;

    // The visible part is what the tap aims at: clipped to the screen.
    auto half = driver->findFirstText("half on screen");
    ASSERT_TRUE(half);
    // The label is 100 points wide, but the screen ends at 320, so the width left is 320 - 300 =
    // 20.
    EXPECT_EQ(half->rect, CGRectMake(300, 270, 20, 20));
    auto scrolledIn = driver->findFirstText("scrolled into view");
    ASSERT_TRUE(scrolledIn);
    // 420 for the parent's top, plus 1010, minus the scroll offset of 1000, gives y 430.
    EXPECT_EQ(scrolledIn->rect, CGRectMake(0, 430, 100, 20));
}

TEST_F(DeviceTest, FrontmostMatchComesFirstAndTapsGoThroughIt)
{
    // The two labels overlap between y 120 and 140. The second is added later and so lies in
    // front, which is why it must be the first result.
    auto back = label("Same", CGRectMake(0, 100, 320, 40), window());
    auto front = label("Same", CGRectMake(0, 120, 320, 40), window());
    auto found = driver->findText("Same");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].view, front);
    EXPECT_EQ(found[1].view, back);

    // A tap on a label's text reaches the recogniser of the view under it (labels take no touches).
    auto zone = add(CGRectMake(0, 300, 320, 100));
    int taps = 0;
    auto recognizer = std::make_shared<UITapGestureRecognizer>();
    recognizer->addAction([&](UIGestureRecognizer&) { ++taps; });
    zone->addGestureRecognizer(recognizer);
    // A sibling of the zone, not its child, lying wholly within the zone's area. The touch has to
    // fall through the label to the view behind it.
    label("Tap here", CGRectMake(100, 330, 100, 30), window());
    EXPECT_TRUE(driver->tapText("Tap here"));
    EXPECT_EQ(taps, 1);
    // A failed search returns false, explains itself in the error string and sends no touch, so
    // the tap count stays at 1.
    std::string error;
    EXPECT_FALSE(driver->tapText("Tap there", &error));
    EXPECT_EQ(error, "no visible view shows \"Tap there\"");
    EXPECT_EQ(taps, 1);
}

TEST_F(DeviceTest, ButtonsAreFoundByTitleOrImageNameAndTapped)
{
    auto save = add<UIButton>(CGRectMake(20, 100, 120, 44));
    save->setTitle("Save", UIControlStateNormal);
    int saves = 0;
    save->addAction([&](UIControl&, UIEvent*) { ++saves; }, UIControlEventTouchUpInside);

    auto crop = add<UIButton>(CGRectMake(200, 100, 44, 44));
    auto icon = testimages::filled(CGSizeMake(22, 22), UIColor::redColor(), 2);
    qvSetImageSourcePath(icon, "/Library/Application Support/Quillora8/Crop@2x.png");
    crop->setImage(icon, UIControlStateNormal);
    int crops = 0;
    crop->addAction([&](UIControl&, UIEvent*) { ++crops; }, UIControlEventTouchUpInside);

    // An image that was not loaded from a file gives no name.
    auto anonymous = add<UIButton>(CGRectMake(260, 100, 44, 44));
    anonymous->setImage(testimages::filled(CGSizeMake(10, 10), UIColor::blueColor()), UIControlStateNormal);

    // Both taps come before the buttons are hidden further down, since text search passes over
    // hidden views. The separate counters show that each tap reached its own button.
    EXPECT_TRUE(driver->tapText("Save"));
    EXPECT_TRUE(driver->tapText("Crop"));
    EXPECT_FALSE(driver->findFirstText("Crop@2x"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(crops, 1);

    EXPECT_EQ(driver->findViews<UIButton>().size(), 3u);
    EXPECT_EQ(driver->findClass("UIButton").size(), 3u);
    // Asking for the base class finds the same three buttons, so the class name also matches
    // subclasses. An unknown name gives an empty list, not an error.
    EXPECT_EQ(driver->findClass("UIControl").size(), 3u);
    EXPECT_TRUE(driver->findClass("NoSuchClass").empty());
    crop->setHidden(true);
    EXPECT_EQ(driver->findClass("UIButton").size(), 2u);
    // Passing false as the second argument includes hidden views, which the default leaves out.
    // The identifier lookup below follows the same rule, answering nullptr when nothing qualifies.
    EXPECT_EQ(driver->findClass("UIButton", false).size(), 3u);

    save->setAccessibilityIdentifier("save-button");
    EXPECT_EQ(driver->findAccessibilityIdentifier("save-button"), save);
    EXPECT_EQ(driver->findAccessibilityIdentifier("missing"), nullptr);
    save->setHidden(true);
    EXPECT_EQ(driver->findAccessibilityIdentifier("save-button"), nullptr);
    EXPECT_EQ(driver->findAccessibilityIdentifier("save-button", false), save);
}

TEST_F(DeviceTest, SegmentsAreFoundByTheirOwnTitlesAndPlaces)
{
    auto segments = add<UISegmentedControl>(CGRectMake(20, 100, 280, 29));
    segments->insertSegmentWithTitle("Crop", 0);
    segments->insertSegmentWithTitle("Rotate", 1);
    auto rotate = driver->findFirstText("Rotate");
    ASSERT_TRUE(rotate);
    // The match names the whole control as its view, while its rectangle covers just the segment.
    // A tap aimed at the control's frame instead would not choose between titles.
    EXPECT_EQ(rotate->view, segments);
    // The control spans x 20 to 300, so with two equal segments the second one starts near 160.
    EXPECT_GT(rotate->rect.origin.x, 150);
    // Rotate is tapped before Crop so that the selection has to move to 1 and then back to 0;
    // neither result can be left over from the step before.
    EXPECT_TRUE(driver->tapText("Rotate"));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_TRUE(driver->tapText("Crop"));
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    auto json = nlohmann::json::parse(driver->dumpTree());
    // A view showing several strings lists them under "texts" in segment order, unlike a label,
    // which has a single "text".
    EXPECT_EQ(json["windows"][0]["children"][0]["texts"], nlohmann::json({ "Crop", "Rotate" }));
}

TEST_F(DeviceTest, DragMovesAPanWithVelocity)
{
    auto pad = add(CGRectMake(0, 100, 320, 300));
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    std::vector<UIGestureRecognizerState> states;
    // Overwritten at every callback, so after the drag they hold the values reported with the last
    // state.
    CGPoint translation {}, velocity {};
    // Captures by reference, so the recogniser's own action holds no owning pointer back to it.
    pan->addAction([&](UIGestureRecognizer& g) {
        states.push_back(g.state());
        translation = pan->translationInView(pad.get());
        velocity = pan->velocityInView(pad.get());
    });
    pad->addGestureRecognizer(pan);
    double before = device->now();
    driver->drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.5);
    // The driver moves the manual clock itself, so the drag takes exactly its stated duration and
    // the test needs no real waiting.
    EXPECT_NEAR(device->now() - before, 0.5, 1e-9);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), UIGestureRecognizerState::Began);
    EXPECT_EQ(states.back(), UIGestureRecognizerState::Ended);
    // The translation counts from where the pan began, once past its hysteresis.
    EXPECT_GT(translation.x, 200 - UIPanGestureRecognizer::kHysteresis - 10);
    // The finger travels 250 - 50 = 200 points, which the translation can't exceed. The lower
    // bound allows for the hysteresis and 10 points more.
    EXPECT_LE(translation.x, 200);
    EXPECT_NEAR(translation.y, 0, 1e-6);
    // 200 points in half a second, steadily.
    EXPECT_NEAR(velocity.x, 400, 40);
}

TEST_F(DeviceTest, PinchAndRotateUseTwoFingersAroundTheCentre)
{
    // The pad spans y 100 to 400, so the gestures' centre (160, 250) is its middle and both
    // fingers have room to land on it.
    auto pad = add(CGRectMake(0, 100, 320, 300));
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    CGFloat scale = 0, angle = 0;
    pinch->addAction([&](UIGestureRecognizer&) { scale = pinch->scale(); });
    rotation->addAction([&](UIGestureRecognizer&) { angle = rotation->rotation(); });
    pad->addGestureRecognizer(pinch);
    pad->addGestureRecognizer(rotation);

    driver->pinch(CGPointMake(160, 250), 2);
    EXPECT_NEAR(scale, 2, 0.05);
    // A straight pinch must not turn. The angle is either reported as zero or still at its initial
    // 0.
    EXPECT_NEAR(angle, 0, 1e-6);
    driver->rotate(CGPointMake(160, 250), 0.6);
    EXPECT_NEAR(angle, 0.6, 0.05);
}

TEST_F(DeviceTest, TypingGoesToTheFirstResponder)
{
    std::string error;
    // Nothing has taken the keyboard yet, so typing must fail with a message that names the cause.
    EXPECT_FALSE(driver->type("abc", &error));
    EXPECT_NE(error.find("first responder"), std::string::npos);

    auto field = add<TextSink>(CGRectMake(10, 100, 300, 40));
    ASSERT_TRUE(field->becomeFirstResponder());
    // The \b calls deleteBackward: "ab" becomes "a", then "c é" and the newline follow, which
    // leaves "ac é\n". The é checks that a multi-byte character arrives whole.
    EXPECT_TRUE(driver->type("ab\bc é\n"));
    EXPECT_EQ(field->text, "ac é\n");
    field->resignFirstResponder();
}

TEST_F(DeviceTest, DumpShowsTheTreeInScreenCoordinates)
{
    auto panel = add(CGRectMake(10, 20, 200, 100));
    panel->setAlpha(0.5);
    label("Title", CGRectMake(5, 5, 100, 20), panel)->setAccessibilityIdentifier("title");
    auto gone = add(CGRectMake(0, 0, 10, 10), panel);
    gone->setHidden(true);
    auto grown = add(CGRectMake(30, 30, 40, 40), panel);
    // Scaling works about the centre: the 40-point square around (50, 50) grows to 80 points and
    // so starts at (10, 10) in the panel.
    grown->setTransform(CGAffineTransformMakeScale(2, 2));
    auto scroller = add(CGRectMake(0, 200, 320, 100));
    // Content moves up by 500, so the image view at y 0 appears at 200 - 500 = -300 on the screen.
    scroller->setBounds(CGRectMake(0, 500, 320, 100));
    auto image = add<UIImageView>(CGRectMake(0, 0, 30, 30), scroller);
    image->setImage(testimages::filled(CGSizeMake(20, 10), UIColor::redColor(), 2)); // 40 x 20 pixels

    auto json = nlohmann::json::parse(driver->dumpTree());
    EXPECT_EQ(json["screen"]["width"], 320);
    EXPECT_EQ(json["screen"]["height"], 568);
    EXPECT_EQ(json["screen"]["scale"], 2);
    ASSERT_EQ(json["windows"].size(), 1u);
    const auto& root = json["windows"][0];
    EXPECT_EQ(root["class"], "UIWindow");
    EXPECT_EQ(root["frame"], nlohmann::json({ 0, 0, 320, 568 }));
    // The label, the grown view and the image view are nested, so only the panel and the scroller
    // are direct children of the window.
    ASSERT_EQ(root["children"].size(), 2u);
    const auto& p = root["children"][0];
    EXPECT_EQ(p["alpha"], 0.5);
    ASSERT_EQ(p["children"].size(), 2u); // the hidden view is left out
    const auto& title = p["children"][0];
    EXPECT_EQ(title["class"], "UILabel");
    EXPECT_EQ(title["text"], "Title");
    EXPECT_EQ(title["accessibilityIdentifier"], "title");
    // Panel origin (10, 20) plus the label's (5, 5) gives (15, 25); localFrame keeps the parent's
    // coordinates.
    EXPECT_EQ(title["frame"], nlohmann::json({ 15, 25, 100, 20 }));
    EXPECT_EQ(title["localFrame"], nlohmann::json({ 5, 5, 100, 20 }));
    // Turned or scaled views show where they lie after the transform, in both.
    EXPECT_EQ(p["children"][1]["localFrame"], nlohmann::json({ 10, 10, 80, 80 }));
    // The scaled frame's (10, 10) moved by the panel's origin (10, 20).
    EXPECT_EQ(p["children"][1]["frame"], nlohmann::json({ 20, 30, 80, 80 }));
    EXPECT_TRUE(title["children"].empty());
    // Scrolled far off the screen, still in the tree, with its image size in points.
    const auto& shown = root["children"][1]["children"][0];
    EXPECT_EQ(shown["class"], "UIImageView");
    EXPECT_EQ(shown["frame"], nlohmann::json({ 0, -300, 30, 30 }));
    EXPECT_EQ(shown["localFrame"], nlohmann::json({ 0, 0, 30, 30 }));
    EXPECT_EQ(shown["image"], nlohmann::json({ 20, 10 }));
    EXPECT_FALSE(shown.contains("text"));
}

TEST_F(DeviceTest, TouchesGoToTheTopWindowThatTakesThem)
{
    auto overlay = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    // The level puts this window above the fixture's, so it is asked for the touch first.
    overlay->setWindowLevel(UIWindowLevelAlert);
    overlay->makeKeyAndVisible();
    auto box = std::make_shared<UIView>(CGRectMake(60, 200, 200, 100));
    overlay->addSubview(box);
    int boxTaps = 0, baseTaps = 0;
    auto boxTap = std::make_shared<UITapGestureRecognizer>();
    boxTap->addAction([&](UIGestureRecognizer&) { ++boxTaps; });
    box->addGestureRecognizer(boxTap);
    // Covers the whole screen in the lower window, so the tapped point lies in both this view and
    // the box. Which counter rises shows which window took the touch.
    auto base = add(CGRectMake(0, 0, 320, 568));
    auto baseTap = std::make_shared<UITapGestureRecognizer>();
    baseTap->addAction([&](UIGestureRecognizer&) { ++baseTaps; });
    base->addGestureRecognizer(baseTap);

    driver->tap(CGPointMake(160, 250));
    EXPECT_EQ(boxTaps, 1);
    EXPECT_EQ(baseTaps, 0);
    // Hiding the window takes it and its box out of touch handling, so the same tap now reaches
    // the view below.
    overlay->setHidden(true);
    driver->tap(CGPointMake(160, 250));
    EXPECT_EQ(boxTaps, 1);
    EXPECT_EQ(baseTaps, 1);
}
