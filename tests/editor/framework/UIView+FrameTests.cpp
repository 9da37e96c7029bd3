/*
 * Checks the helpers that read and move a view's edges, from known frames to exact results. A
 * setter for right or bottom moves the view and keeps its size, whereas one for width or height
 * keeps the origin; a null view reads as zero and ignores setters.
 */
#include "editor/framework/UIView+Frame.h"

#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

bool sameRect(CGRect a, CGRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width
        && a.size.height == b.size.height;
}

TEST(ViewFrame, GettersReadTheEdges)
{
    auto view = std::make_shared<UIView>(CGRectMake(10, 20, 30, 40));
    EXPECT_EQ(top(view), 20);
    EXPECT_EQ(left(view), 10);
    EXPECT_EQ(bottom(view), 60);
    EXPECT_EQ(right(view), 40);
    EXPECT_EQ(width(view), 30);
    EXPECT_EQ(height(view), 40);
}

TEST(ViewFrame, SettersKeepTheRest)
{
    // Every case starts from the same frame of 10, 10, 30, 30: right = 100 less the width of 30
    // gives x = 70.
    const struct {
        const char* name;
        std::function<void(const std::shared_ptr<UIView>&)> set;
        CGRect expected;
    } cases[] = {
        { "right", [](auto& v) { setRight(v, 100); }, CGRectMake(70, 10, 30, 30) },
        { "bottom", [](auto& v) { setBottom(v, 100); }, CGRectMake(10, 70, 30, 30) },
        { "top", [](auto& v) { setTop(v, -5); }, CGRectMake(10, -5, 30, 30) },
        { "left", [](auto& v) { setLeft(v, 7.5); }, CGRectMake(7.5, 10, 30, 30) },
        { "width", [](auto& v) { setWidth(v, 250); }, CGRectMake(10, 10, 250, 30) },
        { "height", [](auto& v) { setHeight(v, 0); }, CGRectMake(10, 10, 30, 0) },
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<UIView>(CGRectMake(10, 10, 30, 30));
        c.set(view);
        EXPECT_TRUE(sameRect(view->frame(), c.expected)) << c.name;
    }
}

TEST(ViewFrame, NullViewReadsZeroAndIgnoresSets)
{
    const std::shared_ptr<UIView> none;
    // Passes by returning normally; there is no view whose frame could be checked.
    setRight(none, 100);
    EXPECT_EQ(right(none), 0);
    EXPECT_EQ(height(none), 0);
}

} // namespace
