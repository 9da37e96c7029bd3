#pragma once

// Registers the toolkit's runtime classes. Call after the graphics layer's.
void qvRegisterUIKitClasses();
