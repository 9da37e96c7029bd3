#pragma once

// Registers the graphics layer's runtime classes (UIColor, UIImage). Call after the runtime's.
void qvRegisterGraphicsClasses();
