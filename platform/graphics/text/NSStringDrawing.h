#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/text/TextAttributes.h"

#include <string>

// Measuring and drawing strings with attributes, as the string drawing additions of the device's UI framework do.
// Strings are UTF-8; invalid bytes draw as the replacement character. Sizes are unrounded; an empty string
// measures (0, 0). Drawing goes to the current UIGraphics context, or to the one given; a null context draws
// nothing.

// One line per paragraph, no width limit.
CGSize sizeWithAttributes(const std::string& text, const TextAttributes& attributes);

// With NSStringDrawingUsesLineFragmentOrigin the text wraps at size.width and the rectangle starts at the top of
// the first line; with NSStringDrawingTruncatesLastVisibleLine as well, lines that do not fit size.height go and
// the last kept line is truncated by the line break mode. Without the first option the text is one line per
// paragraph and the rectangle's origin is relative to the first baseline.
CGRect boundingRectWithSize(
    const std::string& text, CGSize size, NSStringDrawingOptions options, const TextAttributes& attributes);

// The first line's top left at `point`, one line per paragraph.
void drawAtPoint(const std::string& text, CGPoint point, const TextAttributes& attributes);
void drawAtPoint(const CGContextRef& context, const std::string& text, CGPoint point, const TextAttributes& attributes);

// Wrapped at the rectangle's width, aligned inside it, lines that do not fit its height left out and the last
// one kept truncated by the line break mode.
void drawInRect(const std::string& text, CGRect rect, const TextAttributes& attributes);
void drawInRect(const CGContextRef& context, const std::string& text, CGRect rect, const TextAttributes& attributes);
