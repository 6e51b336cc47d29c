// The host controls that stand for effect parameters: continuous over [0, 1] so that the
// continuous value is the effect's normalised value, each showing its own display text.
// Built on the host's main thread; display texts are asked for on the host's user-interface
// thread and read only what learning stored at construction.
#pragma once

#include <array>
#include <string>

#include "adapter/framework/plugin_control.h"

class CPluginWrapperInterface;

// A parameter whose display is a straight line from `displayMinimum` to `displayMaximum`.
class CPluginControl_VST_linear : public CPluginControl_Continuous {
public:
    CPluginControl_VST_linear(int parameterIndex, const std::string& name, double displayMinimum,
                              double displayMaximum, double step, double defaultValue,
                              bool automatable, const std::string& unit);
    int GetParameterIndex() const { return parameterIndex; }
    const char* GetKindName() const override { return "linear"; }
    int GetStepCount() const { return stepCount; }
    void GetValueString(std::int32_t controlValue, char* text, std::size_t capacity) const override;

private:
    int parameterIndex;
    double displayMinimum, displayMaximum;
    int stepCount;
};

// A parameter shown through texts learned from the effect, one per step.
class CPluginControl_VST_Learn : public CPluginControl_Continuous {
public:
    static constexpr int kMaxSteps = 256;
    static constexpr std::size_t kLearnedTextSize = 16;

    CPluginControl_VST_Learn(int parameterIndex, const std::string& name, double minimum,
                             double maximum, double step, double defaultValue, bool automatable);
    // Sets the parameter to every step, keeps the first 8 characters of each display text,
    // restores the value; then takes the effect's label as unit when it has one.
    virtual void Learn(CPluginWrapperInterface& wrapper);
    int GetStepCount() const { return stepCount; }
    const char* GetKindName() const override { return "stepped"; }
    const char* GetLearnedText(int step) const;
    void GetValueString(std::int32_t controlValue, char* text, std::size_t capacity) const override;

protected:
    int StepOf(std::int32_t controlValue, double rounding) const;
    int parameterIndex;
    int stepCount;
    std::array<std::array<char, kLearnedTextSize>, kMaxSteps> learnedTexts{};
};

// The same learned texts, shown unchanged at the nearest step, without a unit.
class CKytPluginControl_Learn : public CPluginControl_VST_Learn {
public:
    using CPluginControl_VST_Learn::CPluginControl_VST_Learn;
    void Learn(CPluginWrapperInterface& wrapper) override;
    const char* GetKindName() const override { return "stepped, nearest"; }
    void GetValueString(std::int32_t controlValue, char* text, std::size_t capacity) const override;
};
