#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIView;

// The edges and sides of a view's frame. Each setter builds a new frame from the current one: top/left move the
// origin, bottom/right move the origin so that edge lands on the value (size kept), width/height resize in place.
// A null view reads as 0 and ignores sets.
CGFloat top(const std::shared_ptr<UIView>& view);
CGFloat left(const std::shared_ptr<UIView>& view);
CGFloat bottom(const std::shared_ptr<UIView>& view);
CGFloat right(const std::shared_ptr<UIView>& view);
CGFloat width(const std::shared_ptr<UIView>& view);
CGFloat height(const std::shared_ptr<UIView>& view);
void setTop(const std::shared_ptr<UIView>& view, CGFloat value);
void setLeft(const std::shared_ptr<UIView>& view, CGFloat value);
void setBottom(const std::shared_ptr<UIView>& view, CGFloat value);
void setRight(const std::shared_ptr<UIView>& view, CGFloat value);
void setWidth(const std::shared_ptr<UIView>& view, CGFloat value);
void setHeight(const std::shared_ptr<UIView>& view, CGFloat value);
