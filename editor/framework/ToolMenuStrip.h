#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class QVImageEditorViewController;
class UIColor;
class UIScrollView;
class UIView;

namespace qv {

// A tool's own strip of tiles laid over the editor's menu: the menu's frame and background colour, no horizontal
// indicator, added to the editor's root view. Nullptr without a loaded editor view or menu.
std::shared_ptr<UIScrollView> makeToolMenuStrip(QVImageEditorViewController& editor);
// What a person sees behind the editor's menu: its colour, or with none (colours off) the editor view's background
// that shows through it. Panels laid over a strip's end take it, so tiles scrolled beneath them stay hidden.
std::shared_ptr<UIColor> shownMenuBackground(QVImageEditorViewController& editor);
// Content width: the tiles' total width, or the strip's width plus one when that is more, so it always scrolls.
void setToolMenuStripContentWidth(UIScrollView& strip, CGFloat tilesWidth);
// Starts the strip below the editor's view and slides it to its place in 0.3 seconds.
void slideToolMenuStripIn(UIScrollView& strip, QVImageEditorViewController& editor);
// Slides the strip below the editor's view in 0.3 seconds and removes it when the slide ends; without an editor it
// goes at once.
void slideToolMenuStripOutAndRemove(
    const std::shared_ptr<UIScrollView>& strip, const std::shared_ptr<QVImageEditorViewController>& editor);
// Moves the selection highlight from `selected` to `tile`, which becomes the selected one; false when `tile` is null
// or selected already.
bool selectToolMenuTile(std::shared_ptr<UIView>& selected, const std::shared_ptr<UIView>& tile);

} // namespace qv
