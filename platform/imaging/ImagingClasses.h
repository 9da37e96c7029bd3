#pragma once

// Registers the image-filter classes (CIImage, CIFilter, CIVector, CIContext) with the runtime.
void qvRegisterImagingClasses();
