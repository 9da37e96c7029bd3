#pragma once

#include "platform/graphics/CGGeometry.h"

// Insets of a rectangle's edges; positive values shrink it.
struct UIEdgeInsets {
    CGFloat top { 0 };
    CGFloat left { 0 };
    CGFloat bottom { 0 };
    CGFloat right { 0 };
    bool operator==(const UIEdgeInsets&) const = default;
};

inline constexpr UIEdgeInsets UIEdgeInsetsZero {};

inline constexpr UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    return { top, left, bottom, right };
}

inline constexpr bool UIEdgeInsetsEqualToEdgeInsets(const UIEdgeInsets& a, const UIEdgeInsets& b) { return a == b; }

// Unlike CGRectInset, insets larger than the rectangle give a negative size rather than the null rectangle.
inline constexpr CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets)
{
    return { { rect.origin.x + insets.left, rect.origin.y + insets.top },
        { rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom } };
}
