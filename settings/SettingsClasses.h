#pragma once

// Registers the settings bundle's classes and their runtime methods; safe to call more than once.
void qvRegisterSettingsClasses();
