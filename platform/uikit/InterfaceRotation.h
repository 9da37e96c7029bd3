#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIInterfaceOrientation.h"

#include <memory>

class UIView;
class UIWindow;

namespace qv {

// Ties the simulated device's orientation to the interface: a change posts
// UIDeviceOrientationDidChangeNotification (while notifications are being generated) and rotates the windows'
// controllers when the top controller allows it. Installed by the controller layer's registration.
void installDeviceOrientationHandling();

// Rotates the interface of every window that has a root view controller: willRotate, the full-screen views turn
// and swap their bounds over the rotation's duration, then didRotateFromInterfaceOrientation. Answers false when
// the key window's top controller refuses the orientation (nothing changes then).
bool rotateInterfaceToOrientation(UIInterfaceOrientation orientation);

// Seconds a rotation takes: a quarter turn, or twice that for a half turn.
double rotationDuration(UIInterfaceOrientation from, UIInterfaceOrientation to);

// Gives a view that covers the window the interface orientation: bounds with the interface's width and height,
// centred, turned so its top is the interface's top.
void placeFullScreenView(UIView& view, const UIWindow& window, UIInterfaceOrientation orientation);
// The same with a size of its own (sheets and panels), centred in the window.
void placeCenteredView(UIView& view, const UIWindow& window, UIInterfaceOrientation orientation, CGSize size);
// The window's size as the interface sees it.
CGSize interfaceSizeOfWindow(const UIWindow& window, UIInterfaceOrientation orientation);

} // namespace qv
