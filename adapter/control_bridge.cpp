/*
 * Builds one host control per effect parameter after the master bypass, and picks each control's
 * kind by trying values on the effect itself. autoDetect uses probe to set a parameter, read back
 * its display text, and compare the numbers and texts at 0, 0.49, 0.5 and 1. From that it builds a
 * linear control over the displayed range, an on/off control labelled with the effect's own texts,
 * or a learning control over 0..1. Probing changes the effect's parameter, so autoDetect puts the
 * clamped current value back before it decides.
 */
#include "adapter/control_bridge.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "adapter/framework/process.h"
#include "adapter/plugin_wrapper.h"
#include "adapter/vst_controls.h"

namespace {

// Every entry is the same AutoDetect entry (range 0..1, step 0.01, default 0.5, precision 2,
// automatable). The Linear, KytLearn and OnOff branches of CreateEffectControls read their range
// from this entry, but with this table only the default branch runs.
const std::array<ControlKindEntry, kControlKindTableSize> kKindTable = [] {
    std::array<ControlKindEntry, kControlKindTableSize> table{};
    table.fill({ControlKind::AutoDetect, 0.0, 1.0, 0.01, 0.5, 2.0, true});
    return table;
}();

// Leaves the parameter at `value`, so a caller must restore the earlier value afterwards.
std::string probe(CPluginWrapperInterface& wrapper, int index, float value) {
    char text[kParameterTextSize];
    wrapper.SetParameter(index, value);
    wrapper.GetParameterDisplay(index, text);
    return text;
}

std::unique_ptr<CPluginControl> autoDetect(CPluginWrapperInterface& wrapper, int index,
                                           const std::string& name) {
    float current = wrapper.GetParameter(index);
    if (!(current >= 0.0f)) current = 0.0f;  // also a value that is not a number
    if (current > 1.0f) current = 1.0f;
    char label[kParameterTextSize];
    wrapper.GetParameterLabel(index, label);

    // Three of the probed texts are cut to two decimals. The numeric test and the on/off labels
    // then see at most two decimals.
    const std::string atZero = CutToTwoDecimals(probe(wrapper, index, 0.0f));
    const std::string belowHalf = probe(wrapper, index, 0.49f);
    const std::string atHalf = CutToTwoDecimals(probe(wrapper, index, 0.5f));
    const std::string atOne = CutToTwoDecimals(probe(wrapper, index, 1.0f));
    // Restores the value read before probing. Without this the effect would keep the 1.0 of the
    // last probe.
    wrapper.SetParameter(index, current);

    const double a = LeadingNumber(atZero), m = LeadingNumber(atHalf), b = LeadingNumber(atOne);
    // Linear when the number shown at 0.5 lies exactly midway between those at 0 and 1. For
    // example, "0.00", "5.00" and "10.00" give a linear control from 0 to 10. Texts without a
    // leading number read as 0, so they never pass the a < b test.
    if (a < b && a + (b - a) * 0.5 == m) {
        auto control = std::make_unique<CPluginControl_VST_linear>(index, name, a, b, 0.01, current,
                                                                   true, label);
        control->SetPrecision(2);
        return control;
    }
    // Two-state when the upper half shows one text (at 0.5 and 1) and the lower half another (at 0
    // and 0.49). The state rounds current: 0.7 + 0.5 truncates to 1.
    if (atOne == atHalf && atZero == belowHalf)
        return std::make_unique<CPluginControl_OnOff>(
            name, static_cast<int>(static_cast<double>(current) + 0.5), true, atOne, atZero);
    // The fallback for every parameter that is neither evenly spaced nor two-state, on the
    // effect's own 0..1 scale.
    auto control =
        std::make_unique<CPluginControl_VST_Learn>(index, name, 0.0, 1.0, 0.01, current, true);
    control->SetPrecision(2);
    control->Learn(wrapper);
    return control;
}

}  // namespace

const ControlKindEntry& ControlKindOf(int parameterIndex) {
    // An out-of-range index reads entry 0, so an effect with more than 1024 parameters still gets
    // an entry.
    if (parameterIndex < 0 || parameterIndex >= kControlKindTableSize) return kKindTable[0];
    return kKindTable[static_cast<std::size_t>(parameterIndex)];
}

std::string ParameterControlName(int index, const std::string& parameterName) {
    return std::to_string(index) + ": " + parameterName + "\n" + parameterName.substr(0, 5) + "\n" +
           parameterName.substr(0, 3) + "\n";
}

std::string CutToTwoDecimals(const std::string& text) {
    const std::size_t point = text.find('.');
    // "12.3456 dB" becomes "12.34", which drops the unit as well. "1." stays "1." because substr
    // stops at the end. A text without a point is returned unchanged.
    return point == std::string::npos ? text : text.substr(0, point + 3);
}

double LeadingNumber(const std::string& text) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod skips leading blanks and stops at the first non-numeric character, so "-3.5dB" gives
    // -3.5. "Off" leaves `end` at the start and gives 0.
    return end == text.c_str() ? 0.0 : number;
}

void CreateEffectControls(CProcess& process, CPluginWrapperInterface& wrapper) {
    // The id AddControl returns is what marks this control as the master bypass.
    const std::int32_t bypass = process.AddControl(std::make_unique<CPluginControl_OnOff>(
        "Master Bypass\nMstr Byp\nMBYP", 0, true, "On", "Off"));
    process.SetMasterBypassControl(bypass);

    const int count = wrapper.GetNumParameters();
    for (int index = 0; index < count; ++index) {
        char parameterName[kParameterTextSize];
        wrapper.GetParameterName(index, parameterName);
        const std::string name = ParameterControlName(index, parameterName);
        const ControlKindEntry& entry = ControlKindOf(index);
        float current = wrapper.GetParameter(index);
        // Clamps to [0, 1], with a value that is not a number read as 0, as autoDetect does.
        if (!(current >= 0.0f)) current = 0.0f;
        if (current > 1.0f) current = 1.0f;
        std::unique_ptr<CPluginControl> control;
        switch (entry.kind) {
            case ControlKind::Linear: {
                auto linear = std::make_unique<CPluginControl_Linear>(
                    name, entry.minimum, entry.maximum, entry.step, entry.defaultValue,
                    entry.automatable, static_cast<int>(entry.precision));
                control = std::move(linear);
                break;
            }
            case ControlKind::KytLearn: {
                auto learn = std::make_unique<CKytPluginControl_Learn>(index, name, entry.minimum,
                                                                       entry.maximum, entry.step,
                                                                       current, entry.automatable);
                learn->SetPrecision(static_cast<int>(entry.precision));
                learn->Learn(wrapper);
                control = std::move(learn);
                break;
            }
            case ControlKind::OnOff:
                control = std::make_unique<CPluginControl_OnOff>(
                    name, static_cast<double>(current) >= 0.5 ? 1 : 0, entry.automatable);
                break;
            default:
                control = autoDetect(wrapper, index, name);
                break;
        }
        process.AddControl(std::move(control));
    }
}
