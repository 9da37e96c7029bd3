/*
 * Defines the interface orientations, the bit masks that hold sets of them, and the conversions
 * from an orientation to its mask and from a device orientation to an interface one. A set is an
 * unsigned integer with one bit per orientation, so an orientation belongs to a set when its own
 * mask and the set share a bit.
 */
#pragma once

#include "platform/uikit/UIDevice.h"

#include <cstdint>

// The device's numbering: masks are 1 << orientation.
enum class UIInterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

using UIInterfaceOrientationMask = uint32_t;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscape
    = UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
// The four bits together: 2 + 4 + 8 + 16 = 30.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll = 30;
// The same sum without the upside-down bit 4: 2 + 8 + 16 = 26.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown = 26;

// Unknown gives the empty mask, because shifting by 0 would set bit 0, which stands for no
// orientation. LandscapeRight gives 1 << 3 = 8.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskFor(UIInterfaceOrientation orientation)
{
    return orientation == UIInterfaceOrientation::Unknown ? 0 : 1u << static_cast<int>(orientation);
}

// Unknown is neither landscape nor portrait, so false here does not mean portrait.
inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o)
{
    return o == UIInterfaceOrientation::LandscapeLeft || o == UIInterfaceOrientation::LandscapeRight;
}
inline bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o)
{
    return o == UIInterfaceOrientation::Portrait || o == UIInterfaceOrientation::PortraitUpsideDown;
}

// Turning the device left turns the interface right: the interface keeps its top up. Face up, face down and
// unknown have no interface orientation (Unknown).
inline UIInterfaceOrientation UIInterfaceOrientationForDeviceOrientation(UIDeviceOrientation o)
{
    switch (o) {
    case UIDeviceOrientation::Portrait:
        return UIInterfaceOrientation::Portrait;
    case UIDeviceOrientation::PortraitUpsideDown:
        return UIInterfaceOrientation::PortraitUpsideDown;
    case UIDeviceOrientation::LandscapeLeft:
        return UIInterfaceOrientation::LandscapeRight;
    case UIDeviceOrientation::LandscapeRight:
        return UIInterfaceOrientation::LandscapeLeft;
    default:
        return UIInterfaceOrientation::Unknown;
    }
}
