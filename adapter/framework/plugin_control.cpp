/*
 * Gives the concrete controls their default values and display text. The continuous control maps
 * host values to and from its range [lo, hi] through the shared control-value conversions and
 * formats them with its precision and unit. The on/off control chooses between its two texts. Both
 * write into the host's fixed-size buffer through CopyHostText.
 */
#include "adapter/framework/plugin_control.h"

#include <algorithm>
#include <cstring>

#include "adapter/framework/control_value.h"

void CopyHostText(const std::string& source, char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) return;
    // capacity - 1 leaves room for the terminating zero: "Gain" with capacity 4 becomes "Gai".
    const std::size_t length = std::min(source.size(), capacity - 1);
    std::memcpy(text, source.data(), length);
    text[length] = 0;
}

// A range whose hi is not above lo becomes [lo, lo + 1], so lo = 5, hi = 2 gives [5, 6]. The
// default is converted in the body, after lo and hi are set, because ConvertToControlValue reads
// them.
CPluginControl_Continuous::CPluginControl_Continuous(const std::string& name, double lo, double hi,
                                                     double defaultValue, bool automatable,
                                                     int precision, const std::string& unit)
    : CPluginControl(name, automatable),
      lo(lo),
      hi(hi > lo ? hi : lo + 1.0),
      precision(precision),
      unit(unit) {
    SetDefaultValue(ConvertToControlValue(defaultValue));
}

double CPluginControl_Continuous::ConvertToContinuous(std::int32_t controlValue) const {
    return ControlValueToContinuous(controlValue, lo, hi);
}

std::int32_t CPluginControl_Continuous::ConvertToControlValue(double x) const {
    return ContinuousToControlValue(x, lo, hi);
}

void CPluginControl_Continuous::GetValueString(std::int32_t controlValue, char* text,
                                               std::size_t capacity) const {
    FormatNumber(ConvertToContinuous(controlValue), precision, unit, text, capacity);
}

CPluginControl_OnOff::CPluginControl_OnOff(const std::string& name, int defaultState,
                                           bool automatable, const std::string& onText,
                                           const std::string& offText)
    : CPluginControl(name, automatable), onText(onText), offText(offText) {
    SetDefaultValue(StateToControlValue(defaultState));
}

void CPluginControl_OnOff::GetValueString(std::int32_t controlValue, char* text,
                                          std::size_t capacity) const {
    CopyHostText(ControlValueToState(controlValue) != 0 ? onText : offText, text, capacity);
}
