#pragma once

// Registers the controls' runtime classes. Call after the toolkit's own (qvRegisterUIKitClasses).
void qvRegisterUIKitControlClasses();
