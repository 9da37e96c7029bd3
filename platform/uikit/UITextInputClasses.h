#pragma once

// Registers the text input classes (text field, text view, keyboard view) with the runtime. Needs the controls
// and the scrolling classes registered first.
void qvRegisterUIKitTextInputClasses();
