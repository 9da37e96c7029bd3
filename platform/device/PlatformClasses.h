#pragma once

// Registers every class of the platform with the runtime, layer by layer, in a fixed order. Idempotent; hosts
// call it first, before they register their own classes and load libraries.
void qvRegisterPlatformClasses();
