// What the editor's value entry types and reads back: the display value of a knob in its own
// units, and the normalized value a typed number means.
#pragma once

#include <optional>

namespace model {

// Decimals of the text the value entry opens with; nullopt for parameters that take no typed
// value (only the front panel's knobs from Drive to Output do).
std::optional<int> entryDecimals(int parameter);

// The normalized value (0..1) for `displayValue` typed in the parameter's display units.
// `fineTuneScale` is the FineTune factor the dB knobs are scaled by. Out-of-range and
// meaningless values (a logarithm of zero or less) are clamped, never NaN.
// Nullopt for parameters that take no typed value.
std::optional<float> normalizedFromDisplay(int parameter, double displayValue, double fineTuneScale);

}  // namespace model
