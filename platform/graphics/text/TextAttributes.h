#pragma once

#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>

class UIColor;
class UIFont;

// The device's numbering: the editor stores and compares these values.
enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

enum class NSLineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

using NSStringDrawingOptions = uint32_t;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;
inline constexpr NSStringDrawingOptions NSStringDrawingTruncatesLastVisibleLine = 1 << 5;

// The attributes of a run of text, as an attributes dictionary would carry them.
struct TextAttributes {
    // Nil: the system font at 12 points.
    std::shared_ptr<UIFont> font;
    // Nil: black.
    std::shared_ptr<UIColor> foregroundColor;
    // Nil: the foreground colour.
    std::shared_ptr<UIColor> strokeColor;
    // Percent of the point size. Positive strokes only, negative strokes and fills, 0 leaves the context's text
    // drawing mode in charge.
    CGFloat strokeWidth { 0 };
    NSTextAlignment alignment { NSTextAlignment::Natural };
    NSLineBreakMode lineBreakMode { NSLineBreakMode::ByWordWrapping };
};
