#pragma once

// Registers the stock filters with the runtime, in menu order, under the filter root. Idempotent; call after the
// editor's own classes.
void qvRegisterFilterToolClasses();
