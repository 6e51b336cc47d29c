/*
 * Maps the whole int32 range linearly onto [lo, hi], with INT32_MIN giving lo and INT32_MAX giving
 * hi. The inverse rounds to the nearest step and pins both ends. FormatNumber chooses a decimal
 * prefix, then gives up decimals, the blank, the unit, and finally the digits until the text fits.
 */
#include "adapter/framework/control_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kOffset = 2147483648.0;
constexpr double kSpan = 4294967295.0;

struct Scale {
    const char* prefix;
    double divisor;
};
constexpr Scale kScales[] = {{"", 1.0},   {"k", 1e3},  {"M", 1e6}, {"G", 1e9},
                             {"T", 1e12}, {"P", 1e15}, {"E", 1e18}};

bool fits(const std::string& text, std::size_t capacity) { return text.size() < capacity; }

}  // namespace

double ControlValueToContinuous(std::int32_t value, double lo, double hi) {
    // With lo 0 and hi 1, value 0 gives 2^31 / (2^32 - 1), slightly above 0.5.
    return lo + (hi - lo) * (static_cast<double>(value) + kOffset) / kSpan;
}

std::int32_t ContinuousToControlValue(double x, double lo, double hi) {
    // An empty or inverted range gives INT32_MIN.
    if (!(hi > lo)) return INT32_MIN;
    if (!(x >= lo)) x = lo;  // also a value that is not a number
    if (x > hi) x = hi;
    // Adding 0.5 and flooring rounds to nearest. x = hi gives 4294967295 - 2147483648 =
    // 2147483647.
    const double scaled = std::floor((x - lo) / (hi - lo) * kSpan - kOffset + 0.5);
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -kOffset) return INT32_MIN;
    return static_cast<std::int32_t>(scaled);
}

int ControlValueToState(std::int32_t value) {
    // Value 0 is state 1; value -1 maps to 0.49999999988 and is state 0.
    return ControlValueToContinuous(value, 0.0, 1.0) >= 0.5 ? 1 : 0;
}

std::int32_t StateToControlValue(int state) { return state != 0 ? INT32_MAX : INT32_MIN; }

void FormatNumber(double x, int precision, const std::string& unit, char* text,
                  std::size_t capacity) {
    if (text == nullptr || capacity == 0) return;
    if (!std::isfinite(x)) x = 0;
    Scale scale = kScales[0];
    if (x != 0) {
        // Keeps the last scale whose divisor is below |x|. 1500 gives "k" (1.5k), but 1000 stays
        // unscaled because its own divisor is not below it.
        for (const Scale& candidate : kScales) {
            if (candidate.divisor >= std::fabs(x)) break;
            scale = candidate;
        }
    }
    if (precision < 0) precision = 0;
    if (precision > 15) precision = 15;
    // With precision 2, x = -0.004 becomes 0.
    if (x < 0 && x > -std::pow(10.0, -precision)) x = 0;  // never "-0.00"

    const std::string prefix = scale.prefix;
    auto digitsWith = [&](int decimals) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.*f", decimals, x / scale.divisor);
        return std::string(digits);
    };
    std::string digits = digitsWith(precision);
    while (!fits(digits + prefix, capacity) && precision > 0) digits = digitsWith(--precision);

    std::string composed;
    const std::string candidates[] = {unit.empty() ? std::string() : digits + " " + prefix + unit,
                                      digits + prefix + unit, digits + prefix};
    for (const std::string& candidate : candidates)
        if (!candidate.empty() && fits(candidate, capacity)) {
            composed = candidate;
            break;
        }
    // At capacity 1 no star fits either, so the result is an empty text.
    if (composed.empty()) {
        const std::string stars[] = {"* " + prefix + unit, "*" + prefix + unit, "*" + prefix, "*"};
        for (const std::string& candidate : stars)
            if (fits(candidate, capacity)) {
                composed = candidate;
                break;
            }
    }
    const std::size_t length = std::min(composed.size(), capacity - 1);
    std::memcpy(text, composed.data(), length);
    text[length] = 0;
}
