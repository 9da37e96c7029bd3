#pragma once

// Registers the classes of the device layer (and the shape layer, which the device helper brought to the
// toolkit) with the runtime. Called after the toolkit's registration.
void qvRegisterDeviceClasses();
