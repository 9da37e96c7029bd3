#pragma once

// Registers the controller layer's runtime classes (view controllers, bars, alerts, the application) and ties
// the device's orientation to the interface. Call after the toolkit's core classes.
void qvRegisterUIKitControllerClasses();
