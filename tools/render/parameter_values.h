// Turns "Name=Value" as a user writes it (host name without blanks, value in the units the
// effect shows: dB, Hz, %, multipliers, switch words) into a parameter index and its
// normalized value. Unknown names and values out of range come back as clear errors.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "effect/model/variant.h"

struct ParameterSetting {
    int index;  // the host index in the plug-in's layout
    float normalized;
    std::string text;  // as the user wrote it, for the summary
};

// `fineScale` is the FineTune range factor in force (0.125, 0.25, 0.5 or 1): it scales the dB
// ranges of Drive, HighAdjust and LowAdjust, and of Ceiling and Output by its square root.
// `variant` is the plug-in's layout: where each parameter sits and its band ranges.
std::optional<ParameterSetting> parseParameterSetting(const std::string& assignment, double fineScale,
                                                      std::string* error,
                                                      const model::EffectVariant& variant = model::kMainVariant);

// Names that --set accepts in a layout, with what each takes, one per line.
std::vector<std::string> acceptedParameters(const model::EffectVariant& variant = model::kMainVariant);

// The name --set takes for host index `index`, or "" when --set cannot change it.
std::string setNameAt(int index, const model::EffectVariant& variant = model::kMainVariant);

// The parameter (Param::) a host name names (case and blanks do not matter), or -1.
int parameterIndexByName(const std::string& name);

// Whether a plug-in that calls host index `index` `hostName` has the layout `variant`.
// Indices the table does not set match.
bool hostNameMatches(int index, const std::string& hostName,
                     const model::EffectVariant& variant = model::kMainVariant);
