#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <memory>

// The simulated screen: size and scale come from DeviceSettings.
class UIScreen : public NSObject {
    QV_OBJECT(UIScreen, NSObject)
public:
    static std::shared_ptr<UIScreen> mainScreen();

    // In points, portrait.
    CGRect bounds() const;
    CGFloat scale() const;
    // The bounds less the status bar.
    CGRect applicationFrame() const;
};
