#pragma once

#include <memory>

class UIColor;
class UIView;

// White over a dark background, near-black over a light one: a text colour that reads on what lies behind a view,
// the first mostly opaque background colour of the view or an ancestor (white when there is none).
std::shared_ptr<UIColor> contrastingTextColor(const UIView& view);
