#pragma once

#include "platform/graphics/CGContext.h"

// How text drawn into a context is painted. Saved and restored with the context's graphics state.
enum class CGTextDrawingMode { Fill = 0, Stroke = 1, FillStroke = 2, Invisible = 3 };

void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode);
// Fill for a null context or one whose mode was never set.
CGTextDrawingMode CGContextGetTextDrawingMode(const CGContextRef& c);
