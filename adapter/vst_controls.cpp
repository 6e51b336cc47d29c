/*
 * Turns host control values into the display text of effect parameters. The linear kind computes
 * its text from a display range alone. The learned kinds call Learn once, which drives the effect
 * through the wrapper at evenly spaced normalised values and stores its display text per step;
 * each GetValueString then maps the control value to a step and reads the stored text. Until Learn
 * runs, every step holds "0".
 */
#include "adapter/vst_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "adapter/framework/control_value.h"
#include "adapter/plugin_wrapper.h"

namespace {

constexpr std::size_t kLearnedCharacters = 8;

// Returns 2 for a non-positive step or an empty or reversed range, NaN included. Otherwise it
// counts both ends: range 0 to 1 with step 0.25 gives trunc(4 + 1) = 5.
int stepCountOf(double minimum, double maximum, double step) {
    if (!(step > 0) || !(maximum > minimum)) return 2;
    const double count = std::trunc((maximum - minimum) / step + 1);
    // More steps than the learned-text table holds are never created.
    if (!(count >= 2)) return 2;
    return count > CPluginControl_VST_Learn::kMaxSteps ? CPluginControl_VST_Learn::kMaxSteps
                                                       : static_cast<int>(count);
}

// True when the whole text is one decimal number.
bool readsAsNumber(const char* text, double* number) {
    if (*text == 0) return false;
    char* end = nullptr;
    *number = std::strtod(text, &end);
    // The whole text must be consumed, so "1.5 dB" is not a number, while "-3" and " 2.5" are.
    return end != text && *end == 0 && std::isfinite(*number);
}

}  // namespace

// A display range that is not increasing falls back to 0 to 1. The step count is the truncated
// reciprocal of the step: 0.01 gives 100, 0.3 gives 3.
CPluginControl_VST_linear::CPluginControl_VST_linear(int parameterIndex, const std::string& name,
                                                     double displayMinimum, double displayMaximum,
                                                     double step, double defaultValue,
                                                     bool automatable, const std::string& unit)
    : CPluginControl_Continuous(name, 0.0, 1.0, defaultValue, automatable, 2, unit),
      parameterIndex(parameterIndex),
      displayMinimum(displayMinimum < displayMaximum ? displayMinimum : 0.0),
      displayMaximum(displayMinimum < displayMaximum ? displayMaximum : 1.0),
      stepCount(step > 0 ? static_cast<int>(1.0 / step) : 100) {}

void CPluginControl_VST_linear::GetValueString(std::int32_t controlValue, char* text,
                                               std::size_t capacity) const {
    const double x = ConvertToContinuous(controlValue);
    // Maps the normalised value onto the display range: with -20 to 20, x = 0.25 shows -10.
    FormatNumber(displayMinimum + x * (displayMaximum - displayMinimum), GetPrecision(),
                 GetUnitString(), text, capacity);
}

CPluginControl_VST_Learn::CPluginControl_VST_Learn(int parameterIndex, const std::string& name,
                                                   double minimum, double maximum, double step,
                                                   double defaultValue, bool automatable)
    : CPluginControl_Continuous(name, minimum, maximum, defaultValue, automatable, 2),
      parameterIndex(parameterIndex),
      stepCount(stepCountOf(minimum, maximum, step)) {
    // Seeds each step with "0", so a step that was never learned reads as the number 0.
    for (auto& learned : learnedTexts) std::strcpy(learned.data(), "0");
}

void CPluginControl_VST_Learn::Learn(CPluginWrapperInterface& wrapper) {
    const float remembered = wrapper.GetParameter(parameterIndex);
    char display[kParameterTextSize];
    for (int step = 0; step < stepCount; ++step) {
        // With 5 steps the effect is set to 0, 0.25, 0.5, 0.75 and 1.
        wrapper.SetParameter(parameterIndex,
                             static_cast<float>(static_cast<double>(step) / (stepCount - 1)));
        wrapper.GetParameterDisplay(parameterIndex, display);
        auto& learned = learnedTexts[static_cast<std::size_t>(step)];
        const std::size_t length = std::min(std::strlen(display), kLearnedCharacters);
        std::memcpy(learned.data(), display, length);
        // Eight characters plus the terminator fit the 16-byte slot.
        learned[length] = 0;
    }
    // Puts back the value read before the sweep, so learning leaves the parameter where it was.
    wrapper.SetParameter(parameterIndex, remembered);
    char label[kParameterTextSize];
    wrapper.GetParameterLabel(parameterIndex, label);
    if (label[0] != 0) SetUnit(label);
}

const char* CPluginControl_VST_Learn::GetLearnedText(int step) const {
    if (step < 0 || step >= stepCount) return "";
    return learnedTexts[static_cast<std::size_t>(step)].data();
}

int CPluginControl_VST_Learn::StepOf(std::int32_t controlValue, double rounding) const {
    const double x = ConvertToContinuous(controlValue);
    const double position =
        (x - GetMinimum()) * (stepCount - 1) / (GetMaximum() - GetMinimum()) + rounding;
    // A negative or NaN position maps to step 0.
    if (!(position >= 0)) return 0;
    const int step = static_cast<int>(std::trunc(position));
    return step > stepCount - 1 ? stepCount - 1 : step;
}

void CPluginControl_VST_Learn::GetValueString(std::int32_t controlValue, char* text,
                                              std::size_t capacity) const {
    const char* learned = GetLearnedText(StepOf(controlValue, 0.0));
    double number = 0;
    // Numeric texts are reformatted with the control's precision and unit. Any other text is
    // copied as learned.
    if (readsAsNumber(learned, &number))
        FormatNumber(number, GetPrecision(), GetUnitString(), text, capacity);
    else
        CopyHostText(learned, text, capacity);
}

void CKytPluginControl_Learn::Learn(CPluginWrapperInterface& wrapper) {
    // The same texts; this kind keeps no unit.
    const std::string keep = GetUnitString();
    CPluginControl_VST_Learn::Learn(wrapper);
    SetUnit(keep);
}

void CKytPluginControl_Learn::GetValueString(std::int32_t controlValue, char* text,
                                             std::size_t capacity) const {
    CopyHostText(GetLearnedText(StepOf(controlValue, 0.5)), text, capacity);
}
