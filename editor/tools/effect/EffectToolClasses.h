#pragma once

// Registers the seven effects and the spot's outline view with the runtime, in menu order, under the effect root.
// Idempotent; call after the editor's own classes.
void qvRegisterEffectToolClasses();
