/*
 * Simulated fingers and direct sends show how a control turns touches into events and delivers
 * them to actions and targets. The touch tests attach an EventLog before the finger goes down and
 * compare the recorded names afterwards. The target tests call sendActionsForControlEvents without
 * a window and read what a Receiver recorded. Receiver's selectors live in a method table
 * registered once per process, so a test that replaces an entry has to put the old one back.
 */
#include "UIControlTestSupport.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIPanGestureRecognizer.h"

using namespace controls_test;

namespace {

class Receiver : public NSObject {
    QV_OBJECT_NAMED(Receiver, "QVControlTestReceiver", NSObject)
public:
    void pressed(UIControl* sender)
    {
        calls.push_back("pressed");
        lastSender = sender;
    }
    void plain() { calls.push_back("plain"); }
    std::vector<std::string> calls;
    UIControl* lastSender { nullptr };
};

Class receiverClass()
{
    // The static initialiser registers the class and adds its methods on the first call; later
    // calls return the same class. The "pressed:" entry passes the sender on, while "plain" takes
    // no argument.
    static Class cls = [] {
        Class c = ObjCRuntime::shared().registerClass<Receiver>();
        class_addMethod(c, "pressed:", IMP::method(&Receiver::pressed));
        class_addMethod(c, "plain", IMP::method(&Receiver::plain));
        return c;
    }();
    return cls;
}

std::shared_ptr<Receiver> makeReceiver()
{
    // Created through the registered class, not with make_shared, so that selector lookups find
    // the table filled in receiverClass.
    return std::static_pointer_cast<Receiver>(receiverClass()->createInstance());
}

} // namespace

TEST_F(UIKitTest, LiftWithinSeventyPointsOfTheBoundsIsInside)
{
    // Control at (100, 200, 50, 40): lifting the finger at these points.
    struct Case {
        CGPoint lift;
        const char* expected;
    };
    // The control covers x 100 to 150 and y 200 to 240, so the grown area runs from 30 to 220 and
    // from 130 to 310. The corner case (31, 309) lies one point inside both limits, which shows
    // that the area is a rectangle without rounded corners.
    const Case cases[] = {
        { { 120, 220 }, "up-inside" },
        { { 219, 220 }, "up-inside" }, // 69 points right of the right edge
        { { 221, 220 }, "up-outside" }, // 71 points right
        { { 125, 131 }, "up-inside" }, // 69 points above
        { { 125, 129 }, "up-outside" },
        { { 31, 309 }, "up-inside" }, // inside the grown corner
        { { 10, 10 }, "up-outside" },
    };
    for (auto& c : cases) {
        auto control = std::make_shared<UIControl>(CGRectMake(100, 200, 50, 40));
        window->addSubview(control);
        EventLog log;
        log.attach(*control);
        fingers->down(1, { 120, 220 });
        EXPECT_TRUE(control->isHighlighted());
        fingers->move(1, c.lift);
        fingers->up(1);
        // The move may log drag events first, so just the last entry tells how the touch ended.
        EXPECT_EQ(log.events.back(), c.expected) << c.lift.x << "," << c.lift.y;
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
        // Taken out while its log still exists, and so that the next case's control does not lie
        // on top of this one.
        control->removeFromSuperview();
    }
}

TEST_F(UIKitTest, DragEventsFollowTheFingerAcrossTheToleranceEdge)
{
    auto control = std::make_shared<UIControl>(CGRectMake(100, 200, 50, 40));
    window->addSubview(control);
    EventLog log;
    log.attach(*control);
    fingers->down(1, { 120, 220 });
    fingers->move(1, { 130, 220 });
    // The right limit is 150 + 70 = 220, so 300 is outside. The first move across the limit gives
    // "drag-exit" and ends the highlight; the next one, still outside, gives "drag-outside".
    // Coming back to 140 gives "drag-enter" without an extra "drag-inside".
    fingers->move(1, { 300, 220 });
    EXPECT_FALSE(control->isHighlighted());
    fingers->move(1, { 310, 220 });
    fingers->move(1, { 140, 220 });
    EXPECT_TRUE(control->isHighlighted());
    fingers->up(1);
    EXPECT_EQ(log.events,
        (std::vector<std::string> { "down", "drag-inside", "drag-exit", "drag-outside", "drag-enter", "up-inside" }));
}

TEST_F(UIKitTest, ARecogniserThatTakesTheTouchCancelsTheControl)
{
    auto panel = addView(CGRectMake(0, 0, 320, 400));
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    panel->addGestureRecognizer(pan);
    auto control = std::make_shared<UIControl>(CGRectMake(100, 100, 100, 100));
    panel->addSubview(control);
    EventLog log;
    log.attach(*control);
    fingers->down(1, { 120, 120 });
    // This 40 point move is enough for the pan to claim the touch. The control then gets "cancel"
    // in place of a drag event, and the lift that follows adds nothing to the log.
    fingers->move(1, { 160, 120 });
    fingers->up(1);
    EXPECT_EQ(log.events, (std::vector<std::string> { "down", "cancel" }));
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(UIKitTest, DisabledControlSendsNothing)
{
    auto control = std::make_shared<UIControl>(CGRectMake(0, 0, 100, 100));
    window->addSubview(control);
    EventLog log;
    log.attach(*control);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), uint32_t(UIControlStateDisabled));
    fingers->tap({ 50, 50 });
    EXPECT_TRUE(log.events.empty());
}

TEST(UIControlTargetAction, TargetsAreWeakAndRegistrationsMerge)
{
    auto control = std::make_shared<UIControl>();
    auto receiver = makeReceiver();
    control->addTarget(receiver, &Receiver::pressed, UIControlEventTouchUpInside);
    control->addTarget(receiver, &Receiver::pressed, UIControlEventValueChanged);
    // Both event bits go out in a single send. Had the second addTarget made a separate entry, the
    // receiver would be called twice here.
    control->sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventValueChanged);
    // One registration for both events: one call per send.
    EXPECT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->lastSender, control.get());
    EXPECT_EQ(control->allControlEvents(), uint32_t(UIControlEventTouchUpInside | UIControlEventValueChanged));

    // Removal takes one event off the merged registration. The send below therefore leaves the
    // count at 1, while the touch-up event stays registered.
    control->removeTarget(receiver.get(), &Receiver::pressed, UIControlEventValueChanged);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(receiver->calls.size(), 1u);

    std::weak_ptr<Receiver> weak = receiver;
    // This drops the last strong reference. If the control retained its targets, the weak pointer
    // would not expire; sending to the dead target must do nothing, and allTargets must leave it
    // out.
    receiver.reset();
    EXPECT_TRUE(weak.expired());
    control->sendActionsForControlEvents(UIControlEventAllEvents);
    EXPECT_TRUE(control->allTargets().empty());
}

TEST(UIControlTargetAction, SelectorsGoThroughTheMethodTable)
{
    auto control = std::make_shared<UIControl>();
    auto receiver = makeReceiver();
    control->addTarget(receiver, "pressed:", UIControlEventTouchUpInside);
    control->addTarget(receiver, "plain", UIControlEventTouchUpInside);
    // A selector without a method is accepted and listed like the others. It is looked up when the
    // event is sent, and is then passed over without stopping the rest.
    control->addTarget(receiver, "unknownSelector:", UIControlEventTouchUpInside);
    EXPECT_EQ(control->actionsForTarget(receiver.get(), UIControlEventTouchUpInside),
        (std::vector<SEL> { "pressed:", "plain", "unknownSelector:" }));
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(receiver->calls, (std::vector<std::string> { "pressed", "plain" }));
    EXPECT_EQ(receiver->lastSender, control.get());

    // A named member function yields to a replacement installed in the method table.
    auto other = std::make_shared<UIControl>();
    // The fourth argument gives the member function a selector name, which lets the send find a
    // replacement in the method table instead of calling the member directly.
    other->addTarget(receiver, &Receiver::pressed, UIControlEventValueChanged, "pressed:");
    IMP previous
        = class_replaceMethod(receiverClass(), "pressed:", IMP::make<void, UIControl*>([](NSObject* self, UIControl*) {
              static_cast<Receiver*>(self)->calls.push_back("hook");
          }));
    other->sendActionsForControlEvents(UIControlEventValueChanged);
    // The table is shared by every Receiver, so the old method goes back before the expectation is
    // checked.
    class_replaceMethod(receiverClass(), "pressed:", previous);
    EXPECT_EQ(receiver->calls.back(), "hook");

    // A null target and an empty action match any registration, so this clears the whole list.
    control->removeTarget(nullptr, {}, UIControlEventAllEvents);
    EXPECT_TRUE(control->allTargets().empty());
}

TEST(UIControlTargetAction, ActionsMayRemoveThemselvesWhileSending)
{
    auto control = std::make_shared<UIControl>();
    int first = 0, second = 0;
    // Captured by reference, because the id is known only after addAction returns, while the
    // action needs it later when it runs.
    std::string id;
    id = control->addAction(
        [&](UIControl& sender, UIEvent*) {
            ++first;
            sender.removeAction(id);
        },
        UIControlEventValueChanged);
    control->addAction([&](UIControl&, UIEvent*) { ++second; }, UIControlEventValueChanged);
    // The first action removes itself during this send, and the second must still run in the same
    // pass. After two sends the counts are therefore 1 and 2.
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}
