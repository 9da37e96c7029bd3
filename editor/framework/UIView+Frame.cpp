/*
 * Reads and edits view frames through two helpers. Getters take their numbers from frameOf, which
 * gives a zero rectangle for a null view; setters pass a lambda to changeFrame, which edits a copy
 * of the frame and sets it back whole.
 */
#include "editor/framework/UIView+Frame.h"

#include "platform/uikit/UIView.h"

namespace {

CGRect frameOf(const std::shared_ptr<UIView>& view) { return view ? view->frame() : CGRect {}; }

template<class Change> void changeFrame(const std::shared_ptr<UIView>& view, Change change)
{
    if (!view)
        return;
    // The change works on a copy, so the view sees one setFrame call with the finished rectangle.
    CGRect frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

} // namespace

CGFloat top(const std::shared_ptr<UIView>& view) { return frameOf(view).origin.y; }
CGFloat left(const std::shared_ptr<UIView>& view) { return frameOf(view).origin.x; }
CGFloat bottom(const std::shared_ptr<UIView>& view)
{
    const CGRect frame = frameOf(view);
    return frame.origin.y + frame.size.height;
}
CGFloat right(const std::shared_ptr<UIView>& view)
{
    const CGRect frame = frameOf(view);
    return frame.origin.x + frame.size.width;
}
CGFloat width(const std::shared_ptr<UIView>& view) { return frameOf(view).size.width; }
CGFloat height(const std::shared_ptr<UIView>& view) { return frameOf(view).size.height; }

void setTop(const std::shared_ptr<UIView>& view, CGFloat value)
{
    changeFrame(view, [&](CGRect& f) { f.origin.y = value; });
}
void setLeft(const std::shared_ptr<UIView>& view, CGFloat value)
{
    changeFrame(view, [&](CGRect& f) { f.origin.x = value; });
}
void setBottom(const std::shared_ptr<UIView>& view, CGFloat value)
{
    // The height is kept and the origin moves: value 100 with height 40 gives y 60.
    changeFrame(view, [&](CGRect& f) { f.origin.y = value - f.size.height; });
}
void setRight(const std::shared_ptr<UIView>& view, CGFloat value)
{
    changeFrame(view, [&](CGRect& f) { f.origin.x = value - f.size.width; });
}
void setWidth(const std::shared_ptr<UIView>& view, CGFloat value)
{
    // The origin stays, so the right edge moves: x 10 and width 80 end at 90.
    changeFrame(view, [&](CGRect& f) { f.size.width = value; });
}
void setHeight(const std::shared_ptr<UIView>& view, CGFloat value)
{
    changeFrame(view, [&](CGRect& f) { f.size.height = value; });
}
