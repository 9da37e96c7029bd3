#pragma once

// Registers the services layer's classes with the runtime (the photo library's and the settings framework's classes).
void qvRegisterServicesClasses();
