#pragma once

// The running system version as a number: the float reading of the version text ("8.1.2" is 8.1), widened to
// double, so it compares with the tools' minimum versions exactly as on the device (8.1f, not 8.1).
double iosVersionQuillora();
