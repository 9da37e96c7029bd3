/*
 * Checks a spinner's size and hidden state per style on its own, then draws one in a window and
 * compares pixels as the test clock moves. The drawn test takes two pictures of a single running
 * animation, so the start, the first picture, the clock step and the second picture must keep
 * their order.
 */
#include "UIControlTestSupport.h"

#include "platform/uikit/UIActivityIndicatorView.h"

using namespace controls_test;

TEST(UIActivityIndicatorViewModel, StylesAndVisibility)
{
    struct Case {
        UIActivityIndicatorViewStyle style;
        CGFloat side;
    };
    for (auto c : { Case { UIActivityIndicatorViewStyle::WhiteLarge, 37 },
             Case { UIActivityIndicatorViewStyle::White, 20 }, Case { UIActivityIndicatorViewStyle::Gray, 20 } }) {
        auto indicator = std::make_shared<UIActivityIndicatorView>(c.style);
        EXPECT_EQ(indicator->frame().size, CGSizeMake(c.side, c.side));
        EXPECT_TRUE(indicator->hidesWhenStopped());
        EXPECT_TRUE(indicator->isHidden());
        EXPECT_FALSE(indicator->isAnimating());
    }
    // The theme's indicator: an 80 x 80 frame keeps its size.
    auto busy = std::make_shared<UIActivityIndicatorView>(CGRectMake(0, 0, 80, 80));
    busy->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(busy->frame().size, CGSizeMake(80, 80));
    busy->startAnimating();
    EXPECT_FALSE(busy->isHidden());
    busy->stopAnimating();
    EXPECT_TRUE(busy->isHidden());
    // The flag acts at once: clearing it on a stopped spinner shows it again, without another
    // start or stop.
    busy->setHidesWhenStopped(false);
    EXPECT_FALSE(busy->isHidden());
    EXPECT_TRUE(UIColor::grayColor()->isEqual(UIActivityIndicatorView(UIActivityIndicatorViewStyle::Gray).color()));
}

TEST_F(UIKitTest, SpokesTurnWithTheClock)
{
    window->setBackgroundColor(UIColor::blackColor());
    auto indicator = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    indicator->setFrame(CGRectMake(0, 0, 37, 37));
    window->addSubview(indicator);
    indicator->startAnimating();
    EXPECT_EQ(indicator->leadingSpoke(), 0);
    Screen first(*window, 40, 40);
    // Spoke 0 points up and is brightest; spoke 3 (to the right) is the dimmest behind it.
    int up = first.at(18, 4).r;
    int right = first.at(33, 18).r;
    EXPECT_GT(up, 200);
    EXPECT_GT(up, right + 50);
    // Spokes step at twelve a second, so 3/12 s moves the lead from 0 to 3. The extra millisecond
    // keeps rounding from leaving it on spoke 2.
    advance(3.0 / 12 + 0.001);
    EXPECT_EQ(indicator->leadingSpoke(), 3);
    Screen later(*window, 40, 40);
    EXPECT_GT(later.at(33, 18).r, later.at(18, 4).r + 50);
    indicator->stopAnimating();
    advance(1);
    EXPECT_TRUE(indicator->isHidden());
}
