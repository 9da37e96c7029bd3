#include "UIControlTestSupport.h"

#include "platform/uikit/UISwitch.h"

using namespace controls_test;

TEST_F(UIKitTest, SwitchTogglesOnTapAndReportsOnce)
{
    auto toggle = std::make_shared<UISwitch>(CGRectMake(20, 40, 200, 200));
    EXPECT_EQ(toggle->frame(), CGRectMake(20, 40, 51, 31));
    window->addSubview(toggle);
    EventLog log;
    log.attach(*toggle);
    fingers->tap({ 30, 50 });
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(log.count("changed"), 1u);
    fingers->tap({ 30, 50 });
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(log.count("changed"), 2u);

    // Set by code: no event.
    toggle->setOn(true);
    toggle->setOn(false, true);
    EXPECT_EQ(log.count("changed"), 2u);

    // A drag ends on the side where the finger lifts; a drag to the side it already shows changes nothing.
    fingers->down(1, { 25, 55 });
    fingers->move(1, { 65, 55 });
    fingers->up(1);
    EXPECT_TRUE(toggle->isOn());
    fingers->down(1, { 45, 55 });
    fingers->move(1, { 68, 55 });
    fingers->up(1);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(log.count("changed"), 3u);

    // A touch that lifts far away without dragging across is not a tap.
    fingers->down(1, { 45, 55 });
    fingers->move(1, { 45, 300 });
    fingers->up(1);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UIKitTest, SwitchDrawsItsOnTint)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto toggle = std::make_shared<UISwitch>(CGRectMake(0, 0, 0, 0));
    window->addSubview(toggle);
    toggle->setOnTintColor(UIColor::redColor());
    Screen off(*window, 60, 40);
    expectPixel(off.at(40, 15), { 255, 255, 255, 255 }, "off body");
    toggle->setOn(true);
    Screen on(*window, 60, 40);
    expectPixel(on.at(10, 15), { 255, 0, 0, 255 }, "on body, round end");
    expectPixel(on.at(18, 15), { 255, 0, 0, 255 }, "on body, straight part");
    expectPixel(on.at(36, 15), { 255, 255, 255, 255 }, "knob on the right");
}
