// The host's 32-bit control values and the continuous values they stand for, in both
// directions, and the number formatter that writes display texts. Pure arithmetic: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// v in [INT32_MIN, INT32_MAX] to lo + (hi - lo) * (v + 2^31) / (2^32 - 1).
double ControlValueToContinuous(std::int32_t value, double lo, double hi);
// The inverse, after clamping x into [lo, hi] (a value that is not a number reads as lo).
std::int32_t ContinuousToControlValue(double x, double lo, double hi);
// A two-state control's state (0 or 1) by rounding the same proportion, and back.
int ControlValueToState(std::int32_t value);
std::int32_t StateToControlValue(int state);

// Writes x with `precision` decimals, scaled by "" k M G T P E, followed by the unit, into a
// text of at most `capacity` bytes including the terminating zero. Drops decimals, then the
// blank, then the unit when the host allows less; "*" when not even the digits fit.
void FormatNumber(double x, int precision, const std::string& unit, char* text,
                  std::size_t capacity);
