#pragma once

#include "platform/uikit/UIBarButtonItem.h"

#include <memory>

class UIImage;

namespace qv {

// The drawn glyphs of the system bar items that show no text (compose, action, refresh, add, stop, ...): black
// shapes on clear, 22 points square at the screen scale, for buttons to tint. Nullptr for items with a title and
// for spaces.
std::shared_ptr<UIImage> barGlyphImage(UIBarButtonSystemItem item);
// The chevron of back buttons.
std::shared_ptr<UIImage> backChevronImage();

} // namespace qv
