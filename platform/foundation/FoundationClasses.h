#pragma once

// Registers the foundation layer's classes (NSBundle, NSNotification, NSNotificationCenter, NSTimer) with the
// runtime. Needs the runtime's own classes first.
void qvRegisterFoundationClasses();
