#pragma once

// Registers the drum picker, the picker view and the font picker with the runtime. Idempotent.
void qvRegisterFontPickerClasses();
