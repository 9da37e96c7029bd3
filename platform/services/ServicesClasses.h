#pragma once

// Registers the services layer's classes with the runtime (the photo library's classes).
void qvRegisterServicesClasses();
