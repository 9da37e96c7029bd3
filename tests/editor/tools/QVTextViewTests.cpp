// Text boxes on a plain working view: the built box, text and font, fitting, the handle's turn and scale, moving,
// activation and its notifications, deletion, and touches in the margin.

#include "editor/tools/text/QVTextLabel.h"
#include "editor/tools/text/QVTextView.h"
#include "editor/views/QVCircleView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using State = UIGestureRecognizerState;
constexpr double kPi = std::numbers::pi;

// initWithTool has to come first: a box that skipped it has no font and can't become active, as
// the bare box further down shows.
std::shared_ptr<QVTextView> makeBox(const std::string& text = "")
{
    auto box = std::make_shared<QVTextView>();
    box->initWithTool(nullptr);
    box->setText(text);
    return box;
}

void expectRect(CGRect actual, CGRect expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// The active box is static in QVTextView, and notifications arrive only once the main queue runs,
// so both could carry over between tests. The fixture clears the one and drains the other before
// and after each test. Both notifications go into one list, so a test that expects exactly one
// note also proves that the other kind was not posted.
class TextBox : public ::testing::Test {
protected:
    struct Note {
        std::string name;
        std::shared_ptr<NSObject> object;
    };

    void SetUp() override
    {
        // Has to come before the observers are added, so that a change still queued for an earlier
        // active box doesn't land in this test's list.
        QVTextView::setActiveTextView(nullptr);
        qv::RunLoop::main().runUntilIdle();
        working = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
        for (const char* name :
            { QVTextView::kActiveViewDidChangeNotification, QVTextView::kActiveViewDidTapNotification })
            tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, nullptr, [this](const std::shared_ptr<NSNotification>& note) {
                    notes.push_back({ note->name(), note->object() });
                }));
    }
    void TearDown() override
    {
        // The queue must run while the fixture still exists, because the observers' callbacks
        // capture this.
        QVTextView::setActiveTextView(nullptr);
        qv::RunLoop::main().runUntilIdle();
        for (const auto& token : tokens)
            NSNotificationCenter::defaultCenter()->removeObserver(token);
    }

    // The notifications posted since the last call, after the main queue has run.
    std::vector<Note> takeNotes()
    {
        // Posting only queues the delivery, so without this run the list would still be empty.
        qv::RunLoop::main().runUntilIdle();
        return std::exchange(notes, {});
    }

    // A box with the text centred at (150, 200) in the working view, made active.
    std::shared_ptr<QVTextView> place(const std::string& text = "Hi", CGPoint centre = CGPointMake(150, 200))
    {
        auto box = makeBox(text);
        // Lays the text out at its natural size, as the wrap width is 1000 / 0.3, about 3333. It
        // also sets a scale that depends on the font, which setScale(1) then replaces.
        box->sizeToFitWithMaxWidth(1000, 1000);
        box->setScale(1);
        box->setCenter(centre);
        working->addSubview(box);
        QVTextView::setActiveTextView(box);
        takeNotes();
        return box;
    }

    std::shared_ptr<UIView> working;
    std::vector<std::shared_ptr<NSObject>> tokens;
    std::vector<Note> notes;
};

// The box is the label plus a margin of 16 on each side. A label of 110 x 60 would give a frame of
// 142 x 92, with the delete button centred at (16, 16) and the round handle at (126, 76), both on
// corners of the label.
TEST_F(TextBox, ANewBoxShowsThePlaceholderInTheSystemFontAtFifty)
{
    auto box = std::make_shared<QVTextView>();
    box->initWithTool(nullptr);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->label()->text(), "Text");
    EXPECT_EQ(box->font()->pointSize(), 50);
    EXPECT_EQ(box->font()->fontName(), UIFont::systemFontOfSize(50)->fontName());
    EXPECT_EQ(box->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(box->label()->numberOfLines(), 0);
    EXPECT_EQ(box->scale(), 1.0);
    EXPECT_EQ(box->arg(), 0.0);

    const CGSize size = box->label()->sizeThatFits(CGSizeMake(1e30, 1e30));
    ASSERT_GT(size.width, 0);
    expectRect(box->label()->frame(), CGRectMake(16, 16, size.width, size.height));
    expectRect(box->frame(), CGRectMake(0, 0, size.width + 32, size.height + 32));
    EXPECT_EQ(box->deleteButton()->center(), CGPointMake(16, 16));
    EXPECT_EQ(box->deleteButton()->bounds().size, CGSizeMake(32, 32));
    EXPECT_EQ(box->circleView()->center(), CGPointMake(16 + size.width, 16 + size.height));
    EXPECT_EQ(box->circleView()->radius(), 0.7);
    EXPECT_EQ(box->circleView()->borderWidth(), 5);
    // Handles show until the box is first made inactive.
    EXPECT_TRUE(box->active());
    EXPECT_EQ(box->label()->layer()->cornerRadius(), 3);
    EXPECT_EQ(box->borderColor(), nullptr);
    EXPECT_EQ(box->borderWidth(), 0);
}

// The cases run in order on one box, so the second empty text is a repeat only because of the row
// above it. A repeat shows in the label's layer not asking to be redrawn.
TEST_F(TextBox, TextShowsAsTypedOrAsThePlaceholderAndTheSameTextChangesNothing)
{
    auto box = place("Hello");
    const CGRect frame = box->frame();
    // Clears the redraw left pending by place(); otherwise the first case could find needsDisplay
    // already set.
    box->label()->layer()->displayIfNeeded();
    struct Case {
        const char* text;
        const char* shown;
        bool redraws;
    };
    const Case cases[] = {
        { "Hello", "Hello", false },
        { "", "Text", true },
        { "", "Text", false },
        { "two\nlines", "two\nlines", true },
    };
    for (const auto& c : cases) {
        box->setText(c.text);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->label()->text(), c.shown) << c.text;
        EXPECT_EQ(box->label()->layer()->needsDisplay(), c.redraws) << c.text;
        box->label()->layer()->displayIfNeeded();
    }
    // Text alone never resizes the box, and posts nothing.
    EXPECT_EQ(box->frame(), frame);
    EXPECT_TRUE(takeNotes().empty());
}

// The box keeps the face and drops the size: 1, 12 and 300 come out as 50, because the scale
// decides how large the text looks.
TEST_F(TextBox, AFontOfAnySizeComesOutAtFifty)
{
    auto box = place();
    const auto face = UIFont::boldSystemFontOfSize(12);
    for (CGFloat size : { 1.0, 12.0, 50.0, 300.0 }) {
        box->setFont(face->fontWithSize(size));
        EXPECT_EQ(box->font()->pointSize(), 50) << size;
        EXPECT_EQ(box->font()->fontName(), face->fontName()) << size;
    }
    box->setFont(nullptr);
    EXPECT_EQ(box->font()->pointSize(), 50);
}

TEST_F(TextBox, StyleSettersReachTheLabelAndNeverResize)
{
    auto box = place();
    const CGRect frame = box->frame();
    auto red = UIColor::redColor();
    auto green = UIColor::greenColor();
    box->setFillColor(red);
    box->setBorderColor(green);
    box->setBorderWidth(0.4);
    box->setTextAlignment(NSTextAlignment::Right);
    EXPECT_EQ(box->label()->textColor(), red);
    EXPECT_EQ(box->label()->outlineColor(), green);
    EXPECT_EQ(box->label()->outlineWidth(), 0.4);
    EXPECT_EQ(box->label()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(box->fillColor(), red);
    EXPECT_EQ(box->borderColor(), green);
    EXPECT_EQ(box->borderWidth(), 0.4);
    EXPECT_EQ(box->frame(), frame);
}

// The fit takes the smaller of two factors. With a label 118 wide, a font line height of 60 and
// limits of 300 and 60, they are 300 / 150 = 2 and 60 / 60 = 1, so the scale is 1. The minimum of
// 0.3 that stops the handle does not apply to a fit.
TEST_F(TextBox, FittingBoundsTheWidthAndTheLineHeight)
{
    struct Case {
        double maxWidth;
        double lineHeight;
    };
    const Case cases[] = { { 100, 1000 }, { 1000, 20 }, { 300, 60 }, { 40, 5 } };
    for (const auto& c : cases) {
        auto box = place("Hello");
        box->sizeToFitWithMaxWidth(c.maxWidth, c.lineHeight);
        // Read after the fit, which may have wrapped the text and changed the width. The bounds
        // are unscaled, and 32 is the margin of both sides.
        const double width = box->label()->bounds().size.width + 32;
        const double expected = std::min(c.maxWidth / width, c.lineHeight / box->font()->lineHeight());
        EXPECT_NEAR(box->scale(), expected, 1e-9) << c.maxWidth << " x " << c.lineHeight;
        EXPECT_LE(box->label()->frame().size.width * box->scale() + 32 * box->scale(), c.maxWidth + 1e-6);
        EXPECT_LE(box->font()->lineHeight() * box->scale(), c.lineHeight + 1e-6);
        EXPECT_NEAR(box->center().x, 150, 1e-6);
        EXPECT_NEAR(box->center().y, 200, 1e-6);
        box->removeFromSuperview();
    }
}

// The text may run as wide as it could at the smallest handle scale, 0.3, before it wraps, so the
// layout width is maxWidth / 0.3.
TEST_F(TextBox, TextWrapsOnlyBeyondTheFittingWidthOverThePointThree)
{
    auto box = place("wide words wide words wide words");
    box->sizeToFitWithMaxWidth(1e6, 1e6);
    const double oneLine = box->label()->bounds().size.height;
    // An unscaled width of 3000 holds the line; 90 / 0.3 = 300 does not.
    box->sizeToFitWithMaxWidth(900, 1e6);
    EXPECT_EQ(box->label()->bounds().size.height, oneLine);
    box->sizeToFitWithMaxWidth(90, 1e6);
    EXPECT_GT(box->label()->bounds().size.height, oneLine * 1.5);
    EXPECT_LE(box->label()->bounds().size.width, 300 + 1e-6);
}

// Each bad value is paired with a usable one, so both arguments have to be checked. NaN compares
// false with any number, so a check for values at or below zero would not catch it.
TEST_F(TextBox, UnusableFitsAndScalesKeepTheLastGoodScale)
{
    auto box = place();
    box->setScale(2);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const CGRect frame = box->frame();
    const CGRect labelFrame = box->label()->frame();
    for (auto [w, l] : { std::pair { 0.0, 50.0 }, { -10.0, 50.0 }, { 100.0, 0.0 }, { 100.0, -1.0 }, { nan, 50.0 },
             { 100.0, nan }, { inf, 50.0 }, { 100.0, inf } }) {
        box->sizeToFitWithMaxWidth(w, l);
        EXPECT_EQ(box->scale(), 2) << w << " x " << l;
        EXPECT_EQ(box->frame(), frame) << w << " x " << l;
        // A refused fit must return before it lays out the text again, or the label would change
        // while the scale stayed.
        EXPECT_EQ(box->label()->frame(), labelFrame) << w << " x " << l;
    }
    for (double bad : { nan, inf, -1.0 }) {
        box->setScale(bad);
        EXPECT_EQ(box->scale(), 2) << bad;
    }
    // Zero is accepted, unlike negative values: the label shrinks to nothing and the margins
    // remain, 16 + 16 each way.
    box->setScale(0);
    EXPECT_EQ(box->bounds().size, CGSizeMake(32, 32));
    EXPECT_EQ(box->label()->layer()->borderWidth(), 0) << "no infinite frame line";
}

// The label grows while margins and handles keep their size. A label of 100 x 60 at 1.5 gives a
// box of 182 x 122 with the round handle at (166, 106).
TEST_F(TextBox, ScalingKeepsTheCentreAndTheHandlesOnTheLabelCorners)
{
    auto box = place();
    const CGSize label = box->label()->bounds().size;
    box->setScale(1.5);
    const CGSize size = box->bounds().size;
    EXPECT_NEAR(size.width, label.width * 1.5 + 32, 1e-9);
    EXPECT_NEAR(size.height, label.height * 1.5 + 32, 1e-9);
    EXPECT_NEAR(box->center().x, 150, 1e-9);
    EXPECT_NEAR(box->center().y, 200, 1e-9);
    EXPECT_EQ(box->deleteButton()->center(), CGPointMake(16, 16));
    EXPECT_NEAR(box->circleView()->center().x, size.width - 16, 1e-9);
    EXPECT_NEAR(box->circleView()->center().y, size.height - 16, 1e-9);
    EXPECT_EQ(box->circleView()->bounds().size, CGSizeMake(32, 32));
    // Line and radius are divided by the scale to look the same at any size: 1 / 1.5 and 3 / 1.5,
    // enlarged 1.5 times, measure 1 and 3 again.
    EXPECT_NEAR(box->label()->layer()->borderWidth(), 1 / 1.5, 1e-9);
    EXPECT_NEAR(box->label()->layer()->cornerRadius(), 2, 1e-9);
}

// The handle starts at v from the centre and a translation t takes it to v + t. The scale changes
// by |v + t| / |v|, the turn by the angle between the two. With v = (30, 40) the quarter turn has
// t = (-70, -10): the handle lands at (-40, 30), still 50 from the centre.
TEST_F(TextBox, TheHandleTurnsAndScalesAroundTheCentre)
{
    // A throwaway box supplies the handle's offset, which depends on the measured text. The boxes
    // in the loop have the same text and centre, so v holds for them too.
    auto probe = place();
    const CGPoint handle = probe->convertPointToView(probe->circleView()->center(), working.get());
    const CGPoint v = CGPointMake(handle.x - 150, handle.y - 200);
    probe->removeFromSuperview();
    const double vAngle = std::atan2(v.y, v.x);
    struct Case {
        const char* name;
        CGPoint translation;
        double scale;
        double arg;
    };
    // Four fifths of the way in leaves 0.2, which is raised to 0.3. On the centre itself the
    // vector is (0, 0), for which atan2 gives 0, so the turn is 0 - vAngle. Nine more distances
    // outward make 1 + 9 = 10.
    const Case cases[] = {
        { "still", { 0, 0 }, 1, 0 },
        { "outward to twice the distance", { v.x, v.y }, 2, 0 },
        { "a quarter turn around the centre", { -v.y - v.x, v.x - v.y }, 1, kPi / 2 },
        { "halfway in", { -v.x / 2, -v.y / 2 }, 0.5, 0 },
        { "towards the centre stops at the minimum", { -v.x * 0.8, -v.y * 0.8 }, 0.3, 0 },
        { "exactly onto the centre", { -v.x, -v.y }, 0.3, -vAngle },
        { "far out has no upper bound", { v.x * 9, v.y * 9 }, 10, 0 },
    };
    for (const auto& c : cases) {
        auto box = place();
        // A drag has to open with Began, which records the distance that later steps are compared
        // with. That radius is static, shared between boxes.
        box->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
        EXPECT_NEAR(QVTextView::referenceRadius(), std::hypot(v.x, v.y), 1e-9);
        box->rotateAndScaleWithPan(State::Changed, c.translation);
        EXPECT_NEAR(box->scale(), c.scale, 1e-9) << c.name;
        EXPECT_NEAR(box->arg(), c.arg, 1e-9) << c.name;
        EXPECT_NEAR(box->center().x, 150, 1e-9) << c.name;
        EXPECT_NEAR(box->center().y, 200, 1e-9) << c.name;
        // The transform holds the turn alone: in the case onto the centre the scale is 0.3, yet b
        // is the plain sine.
        EXPECT_NEAR(box->transform().b, std::sin(c.arg), 1e-9) << c.name;
        box->removeFromSuperview();
    }
}

// The second drag must measure from the turned handle. With v = (30, 40) it now lies at (-40, 30),
// and moving it by that much again doubles the distance. Measured from the unturned v, it would
// end at (-10, 70), a scale of about 1.41.
TEST_F(TextBox, ASecondHandleDragStartsFromTheTurnedBox)
{
    auto box = place();
    const CGPoint handle = box->convertPointToView(box->circleView()->center(), working.get());
    const CGPoint v = CGPointMake(handle.x - 150, handle.y - 200);
    box->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
    box->rotateAndScaleWithPan(State::Ended, CGPointMake(-v.y - v.x, v.x - v.y));
    ASSERT_NEAR(box->arg(), kPi / 2, 1e-9);
    // Where the handle now lies, turned: (-v.y, v.x) from the centre. Out to twice that keeps the turn.
    box->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
    box->rotateAndScaleWithPan(State::Changed, CGPointMake(-v.y, v.x));
    EXPECT_NEAR(box->scale(), 2, 1e-6);
    EXPECT_NEAR(box->arg(), kPi / 2, 1e-6);
}

// Translations count from the start of the drag, not from the last step: the second call gives 100
// - 500 and 100 + 900, whatever the first one did.
TEST_F(TextBox, MovingFollowsTheFingerAndActivates)
{
    auto a = place("a", CGPointMake(100, 100));
    auto b = place("b", CGPointMake(200, 300));
    a->moveWithPan(State::Began, CGPointMake(5, -5));
    EXPECT_EQ(a->center(), CGPointMake(105, 95));
    a->moveWithPan(State::Changed, CGPointMake(-500, 900));
    EXPECT_EQ(a->center(), CGPointMake(-400, 1000)) << "anywhere, also off the view";
    EXPECT_EQ(QVTextView::activeTextView(), a);
    EXPECT_FALSE(b->active());
    EXPECT_EQ(working->subviews().back(), a);
    const auto posted = takeNotes();
    ASSERT_EQ(posted.size(), 1u) << "one change, not one per move";
    EXPECT_EQ(posted[0].object, a);
}

// What a tap does depends on the state. b was placed last and is active, so the first tap on a
// only activates it; the second finds a active and posts the tap notification instead.
TEST_F(TextBox, TappingActivatesThenAsksForEditing)
{
    auto a = place("a", CGPointMake(100, 100));
    auto b = place("b", CGPointMake(200, 300));
    const std::string change = QVTextView::kActiveViewDidChangeNotification;
    const std::string tap = QVTextView::kActiveViewDidTapNotification;

    a->viewDidTap(nullptr);
    // Not yet: observers run after the event.
    EXPECT_TRUE(notes.empty());
    auto posted = takeNotes();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, change);
    EXPECT_EQ(posted[0].object, a);
    EXPECT_TRUE(a->active());
    EXPECT_FALSE(b->active());
    EXPECT_EQ(b->label()->layer()->borderWidth(), 0);
    EXPECT_TRUE(b->circleView()->isHidden());
    EXPECT_TRUE(b->deleteButton()->isHidden());

    a->viewDidTap(nullptr);
    posted = takeNotes();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, tap);
    EXPECT_EQ(posted[0].object, a);
}

TEST_F(TextBox, DeletingPrefersTheNearestBoxAbove)
{
    // Stacking from the bottom: a, a plain view, b, c. Deleting b goes up to c; deleting c goes down past the
    // plain view to a; deleting a, the last, leaves none.
    auto a = place("a");
    working->addSubview(std::make_shared<UIView>(CGRectMake(0, 0, 10, 10)));
    auto b = place("b");
    auto c = place("c");
    working->bringSubviewToFront(c);

    struct Step {
        std::shared_ptr<QVTextView> deleted;
        std::shared_ptr<QVTextView> next;
    };
    const Step steps[] = { { b, c }, { c, a }, { a, nullptr } };
    for (const auto& step : steps) {
        // Only the active box shows its delete button.
        QVTextView::setActiveTextView(step.deleted);
        // Drops any change posted by the activation, so the one counted below belongs to the
        // deletion.
        takeNotes();
        step.deleted->pushedDeleteBtn(nullptr);
        EXPECT_EQ(step.deleted->superview(), nullptr);
        EXPECT_EQ(QVTextView::activeTextView(), step.next);
        const auto posted = takeNotes();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, QVTextView::kActiveViewDidChangeNotification);
        EXPECT_EQ(posted[0].object, step.next) << "no object when none is left";
    }
    EXPECT_EQ(working->subviews().size(), 1u);
}

TEST_F(TextBox, DeletingABoxOutsideAnyViewOnlyClearsItsActivity)
{
    auto box = makeBox("x");
    QVTextView::setActiveTextView(box);
    box->pushedDeleteBtn(nullptr);
    EXPECT_EQ(QVTextView::activeTextView(), nullptr);
    // A box never built answers every call harmlessly.
    auto bare = std::make_shared<QVTextView>();
    // Without initWithTool there is no font, and activating the box has no effect, so these calls
    // must return without relying on built parts.
    bare->setText("y");
    bare->setScale(2);
    bare->sizeToFitWithMaxWidth(100, 100);
    bare->setFont(UIFont::systemFontOfSize(10));
    bare->setAvtive(true);
    EXPECT_FALSE(bare->active());
    EXPECT_EQ(bare->font(), nullptr);
}

// The box gives up touches on its own surface to whatever lies behind, and keeps those on its
// label and visible handles.
TEST_F(TextBox, TouchesInTheMarginFallThrough)
{
    auto below = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
    working->addSubview(below);
    auto box = place();
    const CGRect frame = box->frame();
    // Inside the box's frame, in the margin between the label's edge and the handles.
    const CGPoint margin = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + 4);
    EXPECT_EQ(working->hitTest(margin, nullptr), below);
    const CGPoint onLabel = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    EXPECT_EQ(working->hitTest(onLabel, nullptr), box->label());
    // This point is both the label's top left corner and the button's centre, and the button has
    // to win.
    EXPECT_EQ(working->hitTest(CGPointMake(frame.origin.x + 16, frame.origin.y + 16), nullptr), box->deleteButton());
    // An inactive box's hidden handles take nothing either.
    box->setAvtive(false);
    // This lies within the button's 32 x 32 area, so the touch falls through only because the
    // button is hidden.
    EXPECT_EQ(working->hitTest(CGPointMake(frame.origin.x + 4, frame.origin.y + 4), nullptr), below);
}

} // namespace
