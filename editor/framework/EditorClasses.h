#pragma once

// Registers the editor's classes with the runtime: the tool framework, the filter and effect roots and the tools,
// in the order that fixes discovery order. Idempotent; the library's load-time code calls it after the host has
// registered the platform's classes.
void qvRegisterEditorClasses();
