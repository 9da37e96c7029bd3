/*
 * Picks a text colour by walking up from a view to the first usable background and weighing its
 * luminance.
 */
#include "settings/UIColor+Contrast.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<UIColor> contrastingTextColor(const UIView& view)
{
    CGFloat red = 1, green = 1, blue = 1;
    for (const UIView* v = &view; v; v = v->superview().get()) {
        CGFloat r = 0, g = 0, b = 0, a = 0;
        if (auto background = v->backgroundColor(); background && background->getRed(&r, &g, &b, &a) && a > 0.5) {
            red = r, green = g, blue = b;
            break;
        }
    }
    // Green weighs heaviest: pure red gives 0.2126 and white text, pure green 0.7152 and
    // near-black.
    const CGFloat luminance = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
    return luminance < 0.5 ? UIColor::whiteColor() : UIColor::colorWithWhite(0.13, 1);
}
