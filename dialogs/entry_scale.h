// The scale's pieces that need no window: where the slider starts and the
// whole number that OK prints.
#pragma once

namespace vyn::dialogs {

// The slider's value as the answer prints it: truncated toward zero, the
// nearest int limit beyond them, 0 for NaN.
int sliderInteger(double value);

// Where the slider starts for --value inside the range minimum to maximum
// (in order): on the whole number that OK prints for it.
double sliderStart(double value, double minimum, double maximum);

} // namespace vyn::dialogs
