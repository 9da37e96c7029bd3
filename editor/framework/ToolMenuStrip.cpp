/*
 * Creates the scrolling strip that takes the place of the editor's menu, slides it in from below
 * and out again, and moves the highlight between its tiles. The strip is first added at the menu's
 * resting place, since its content width and its slides are measured from there. Slides change
 * only the transform, so centre and bounds keep recording where the strip belongs.
 */
#include "editor/framework/ToolMenuStrip.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

namespace qv {

namespace {

// Moves the strip's top edge to the view's bottom edge: a view 568 high and a strip at y 488 give
// 80. The frame includes a transform already set, so the strip must be untransformed when
// measured.
CGAffineTransform belowEditor(UIScrollView& strip, QVImageEditorViewController& editor)
{
    const CGFloat viewHeight = editor.isViewLoaded() ? editor.view()->frame().size.height : 0;
    return CGAffineTransformMakeTranslation(0, viewHeight - strip.frame().origin.y);
}

} // namespace

std::shared_ptr<UIScrollView> makeToolMenuStrip(QVImageEditorViewController& editor)
{
    auto menu = editor.menuView();
    if (!menu || !editor.isViewLoaded())
        return nullptr;
    // The menu may be on its way out already; its place is its untransformed frame.
    CGRect frame;
    frame.size = menu->bounds().size;
    // A centre of (160, 528) with bounds of 320 by 80 gives the origin (0, 488).
    frame.origin = CGPointMake(menu->center().x - frame.size.width / 2, menu->center().y - frame.size.height / 2);
    auto strip = std::make_shared<UIScrollView>(frame);
    strip->setBackgroundColor(menu->backgroundColor());
    strip->setShowsHorizontalScrollIndicator(false);
    editor.view()->addSubview(strip);
    return strip;
}

std::shared_ptr<UIColor> shownMenuBackground(QVImageEditorViewController& editor)
{
    auto menu = editor.menuView();
    auto color = menu ? menu->backgroundColor() : nullptr;
    // A missing or fully transparent menu colour falls back to the view's background, which may
    // itself be null.
    if (color && color->alpha() > 0)
        return color;
    return editor.isViewLoaded() ? editor.view()->backgroundColor() : nullptr;
}

void setToolMenuStripContentWidth(UIScrollView& strip, CGFloat tilesWidth)
{
    // The extra point keeps a short strip scrollable: 210 points of tiles in a 320 wide strip give
    // 321, while 560 stays 560. The zero height rules out vertical scrolling.
    strip.setContentSize(CGSizeMake(std::max(tilesWidth, strip.frame().size.width + 1), 0));
}

void slideToolMenuStripIn(UIScrollView& strip, QVImageEditorViewController& editor)
{
    // Set outside the animation, so that the strip starts below the editor and the block has a
    // distance to cover.
    strip.setTransform(belowEditor(strip, editor));
    std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(strip.sharedAs<UIScrollView>());
    UIView::animateWithDuration(0.3, [weak] {
        if (auto strong = weak.lock())
            strong->setTransform(CGAffineTransformIdentity);
    });
}

void slideToolMenuStripOutAndRemove(
    const std::shared_ptr<UIScrollView>& strip, const std::shared_ptr<QVImageEditorViewController>& editor)
{
    if (!strip)
        return;
    if (!editor) {
        strip->removeFromSuperview();
        return;
    }
    // Measured from the strip's own place, whatever transform it shows now.
    const CGFloat viewHeight = editor->isViewLoaded() ? editor->view()->frame().size.height : 0;
    // Using the frame of a strip half way out, at 528 and not 488, would give 40 instead of 80,
    // and as the new transform replaces the old one the strip would stop there.
    const CGFloat top = strip->center().y - strip->bounds().size.height / 2;
    const CGAffineTransform away = CGAffineTransformMakeTranslation(0, viewHeight - top);
    UIView::animateWithDuration(
        0.3, [strip, away] { strip->setTransform(away); }, [strip](bool) { strip->removeFromSuperview(); });
}

bool selectToolMenuTile(std::shared_ptr<UIView>& selected, const std::shared_ptr<UIView>& tile)
{
    // False tells the caller that the selection did not change, as when the selected tile is
    // tapped again.
    if (!tile || tile == selected)
        return false;
    // The cast also gives null when nothing was selected, hence the second test before a plain
    // view is cleared.
    if (auto previous = std::dynamic_pointer_cast<QVToolbarMenuItem>(selected))
        previous->setSelected(false);
    else if (selected)
        selected->setBackgroundColor(UIColor::clearColor());
    selected = tile;
    if (auto item = std::dynamic_pointer_cast<QVToolbarMenuItem>(tile))
        item->setSelected(true);
    else
        tile->setBackgroundColor(QVImageEditorTheme::sharedToolbarSelectedButtonColor());
    return true;
}

} // namespace qv
