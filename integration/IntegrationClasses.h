#pragma once

// Registers the library's own runtime classes (the activities). Idempotent.
void qvRegisterIntegrationClasses();
