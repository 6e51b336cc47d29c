// Builds the host controls of an adapter process: the master bypass first, then one control
// per effect parameter, of a kind chosen by the kind table or, for every parameter of this
// build, by probing the effect's own display texts. Main thread, during construction.
#pragma once

#include <cstdint>
#include <string>

class CProcess;
class CPluginWrapperInterface;

enum class ControlKind : std::int32_t { Linear = 0, KytLearn = 2, OnOff = 3, AutoDetect = 99 };

struct ControlKindEntry {
    ControlKind kind;
    double minimum, maximum, step, defaultValue, precision;
    bool automatable;
};

constexpr int kControlKindTableSize = 1024;
// Every entry auto-detects; nothing changes the table.
const ControlKindEntry& ControlKindOf(int parameterIndex);

// "4:  Drive \n Driv\n Dr\n" for parameter 4 named " Drive ".
std::string ParameterControlName(int index, const std::string& parameterName);

// Adds control 1 (master bypass) and controls 2.. (parameters) to `process`.
void CreateEffectControls(CProcess& process, CPluginWrapperInterface& wrapper);

// Cuts a display text two characters after its first "." (at most two decimals).
std::string CutToTwoDecimals(const std::string& text);
// The leading decimal number of a text; 0 when it has none.
double LeadingNumber(const std::string& text);
