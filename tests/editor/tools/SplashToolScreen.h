// The editor on the simulated phone with a colourful photo, for the painting tools' screen tests.
#pragma once

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"

#include <cstdlib>

namespace painttest {

using testimages::RGBA;

// Red over blue, 900 x 1200: every part has a colour that greys visibly.
inline std::shared_ptr<UIImage> colourfulPhoto()
{
    static auto image = testimages::make(900, 1200, [](size_t, size_t y) {
        return y < 600 ? RGBA { 220, 40, 40, 255 } : RGBA { 40, 60, 220, 255 };
    });
    return image;
}

inline bool isGrey(const RGBA& p) { return std::abs(p[0] - p[2]) <= 2 && std::abs(p[0] - p[1]) <= 2; }

class PaintScreen : public EditorScreenFixture {
protected:
    PaintScreen()
        : EditorScreenFixture({ .photo = colourfulPhoto })
    {
    }

    // The screen point at a fraction of the drawing layer's visible rectangle.
    CGPoint onLayer(const UIView& layer, CGFloat fx, CGFloat fy) const
    {
        auto area = driver->visibleRect(layer);
        if (!area)
            return CGPointZero;
        return CGPointMake(area->origin.x + area->size.width * fx, area->origin.y + area->size.height * fy);
    }
};

} // namespace painttest
