/*
 * Turns a --set assignment into a host index and a normalized value in 0..1, using the effect's
 * parameter table. The name is matched through nameKey to a settable row. The value is read by the
 * row's unit: switch or choice words, one of four FineTune factors, or a number with an optional
 * unit suffix, checked against the display range and mapped back through the row's fromDisplay.
 * The same rows feed acceptedParameters and the error messages, so help text, suggestions and
 * parsing agree on names and ranges. hostNameMatches and setNameAt go the other way, from a host
 * index in a variant's layout back to a table row.
 */
#include "tools/render/parameter_values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/model/param_index.h"
#include "effect/model/parameter_table.h"
#include "tools/common/name_suggestion.h"

namespace {

using model::ParameterRow;
using model::Unit;

// The rows --set takes: the host parameters (the machine-wide settings are not a render's).
bool settable(const ParameterRow& row) { return row.id <= Param::LR; }

// Lower-cases byte by byte; the unsigned char cast keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips spaces and tabs only; a string made entirely of these gives "".
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The position of `word` in "a|b|c", or -1.
int wordPosition(const char* words, const std::string& word) {
    // Walks the '|'-separated list, comparing each word exactly, so callers lower-case first.
    // wordPosition("a|b|c", "c") returns 2.
    int position = 0;
    std::string current;
    for (const char* c = words;; ++c) {
        if (*c == '|' || *c == 0) {
            if (current == word) return position;
            ++position;
            current.clear();
            // Stopping only after the comparison lets the last word, which has no '|' after it,
            // still match.
            if (*c == 0) return -1;
        } else {
            current += *c;
        }
    }
}

// The suffixes are lower-case because parseNumber lowers the text before comparing. FineTune
// shares "%".
const char* unitSuffix(Unit unit) {
    switch (unit) {
        case Unit::Decibel: return "db";
        case Unit::Percent: return "%";
        case Unit::Hertz: return "hz";
        case Unit::Multiplier: return "x";
        case Unit::FineTune: return "%";
        default: return "";
    }
}

// A number, with the unit's suffix allowed after it ("6dB", "100 Hz", "x1.5" or "1.5x").
std::optional<double> parseNumber(std::string text, Unit unit) {
    // "100 Hz" becomes "100 hz", loses "hz" and is trimmed to "100". For a multiplier, "1.5x"
    // loses its suffix here, and "x1.5" loses its leading x on the next step.
    text = lower(trim(text));
    const std::string suffix = unitSuffix(unit);
    // The text must be longer than the suffix, so a bare "db" is left whole and then fails strtod.
    if (!suffix.empty() && text.size() > suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text = trim(text.substr(0, text.size() - suffix.size()));
    if (unit == Unit::Multiplier && !text.empty() && text[0] == 'x') text = text.substr(1);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must use up the whole rest of the text, so "6 dbs" is refused; "inf" parses but fails
    // isfinite.
    if (end == text.c_str() || *end != 0 || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Builds the help and error line for one row. The numeric ranges come from displayBounds at a
// scale of 1, not at the FineTune factor in force.
std::string describe(const ParameterRow& row, const model::EffectVariant& variant) {
    // Large enough for a range line; snprintf truncates rather than overrunning.
    char range[96];
    const model::DisplayBounds bounds = model::displayBounds(row, variant.displayScale(1));
    switch (row.unit) {
        case Unit::Switch:
        case Unit::Choice:
            return std::string(row.key) + ": " + row.words + " (or 0..1)";
        case Unit::FineTune:
            return std::string(row.key) + ": 13|25|50|100 %";
        case Unit::Decibel:
            std::snprintf(range, sizeof range, ": %g..%g dB", bounds.minimum, bounds.maximum);
            break;
        case Unit::Percent:
            std::snprintf(range, sizeof range, ": %g..%g %%", bounds.minimum, bounds.maximum);
            break;
        case Unit::Hertz:
            std::snprintf(range, sizeof range, ": %g..%g Hz", bounds.minimum, bounds.maximum);
            break;
        case Unit::Multiplier:
            std::snprintf(range, sizeof range, ": x%g..x%g", bounds.minimum, bounds.maximum);
            break;
        default:
            return std::string(row.key) + ": 0..1";
    }
    return std::string(row.key) + range;
}

// Linear search: the first settable row whose key equals the name once nameKey is applied to both
// sides, else nullptr.
const ParameterRow* rowByName(const std::string& name) {
    const std::string wanted = nameKey(name);
    for (const ParameterRow& row : model::parameterRows())
        if (settable(row) && nameKey(row.key) == wanted) return &row;
    return nullptr;
}

// A switch or choice by its word ("multi", "post"), or a normalized value 0..1.
std::optional<double> choiceValue(const ParameterRow& row, const std::string& valueText) {
    const std::string word = lower(valueText);
    // A switch has positions 0 and 1. A choice divides its position by 2, so its second word gives
    // 0.5 and its third gives 1.
    const int steps = row.unit == Unit::Switch ? 1 : 2;
    int position = wordPosition(row.words, word);
    // The on/off synonyms are tried only when the row's own words did not match.
    if (position < 0 && row.unit == Unit::Switch) {
        if (word == "on" || word == "true" || word == "yes") position = 1;
        if (word == "off" || word == "false" || word == "no") position = 0;
    }
    if (position >= 0) return static_cast<double>(position) / steps;
    // If no word matches, a plain number in 0..1 with no unit, such as "0.5", is taken as the
    // normalized value.
    const auto number = parseNumber(valueText, Unit::None);
    if (!number || *number < 0 || *number > 1) return std::nullopt;
    return number;
}

// 12.5 % shows as 13, so each factor is matched within a little more than half a percent.
std::optional<double> fineTuneValue(const std::string& valueText) {
    // Step k maps to k/3: 12.5 gives 0, 25 gives 1/3, 50 gives 2/3, and 100 gives 1. "13" is 0.5
    // away from 12.5, inside the 0.6 tolerance, so it takes step 0.
    const auto number = parseNumber(valueText, Unit::FineTune);
    if (!number) return std::nullopt;
    const double factors[] = {12.5, 25, 50, 100};
    for (int step = 0; step < 4; ++step)
        if (std::fabs(*number - factors[step]) < 0.6) return step / 3.0;
    return std::nullopt;
}

}  // namespace

// Returns the row's Param id, which is not a host index; use hostIndexOf to get the host index.
int parameterIndexByName(const std::string& name) {
    const ParameterRow* row = rowByName(name);
    return row != nullptr ? row->id : -1;
}

// An index with no settable row matches when the host says "-" or when the index holds anything
// other than the placeholder.
bool hostNameMatches(int index, const std::string& hostName, const model::EffectVariant& variant) {
    const int parameter = model::parameterAt(variant, index);
    const ParameterRow* row = model::parameterRow(parameter);
    if (row == nullptr || !settable(*row)) return hostName == "-" || parameter != model::kPlaceholder;
    // The meter delay has no host name; neither has a parameter the build lacks.
    if (parameter == Param::MeterDelay || !model::hasParameter(variant, parameter))
        return hostName == "-";
    // Otherwise the host's name must equal the row's key once nameKey is applied to both.
    return nameKey(row->key) == nameKey(hostName);
}

// Gives an empty string for indices without a row and for rows --set may not change.
std::string setNameAt(int index, const model::EffectVariant& variant) {
    const ParameterRow* row = model::parameterRow(model::parameterAt(variant, index));
    return row != nullptr && settable(*row) ? std::string(row->key) : std::string();
}

// One line per settable row that this variant has, in table order.
std::vector<std::string> acceptedParameters(const model::EffectVariant& variant) {
    std::vector<std::string> lines;
    for (const ParameterRow& row : model::parameterRows())
        if (settable(row) && model::hasParameter(variant, row.id))
            lines.push_back(describe(row, variant));
    return lines;
}

std::optional<ParameterSetting> parseParameterSetting(const std::string& assignment, double fineScale,
                                                      std::string* error, const model::EffectVariant& variant) {
    // The split is at the first '=', so the value may itself contain '='.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) {
        *error = "--set takes NAME=VALUE, got \"" + assignment + "\"";
        return std::nullopt;
    }
    const std::string name = trim(assignment.substr(0, equals));
    const std::string valueText = trim(assignment.substr(equals + 1));
    const ParameterRow* row = rowByName(name);
    if (row == nullptr) {
        std::vector<std::string> names;
        for (const ParameterRow& known : model::parameterRows())
            if (settable(known)) names.emplace_back(known.key);
        // A close name is offered when there is one; otherwise every accepted parameter follows,
        // one per line.
        const std::string suggestion = didYouMean(name, names);
        *error = "unknown parameter \"" + name + "\"" + (suggestion.empty() ? "; accepted:" : "." + suggestion);
        if (suggestion.empty())
            for (const std::string& line : acceptedParameters(variant)) *error += "\n  " + line;
        return std::nullopt;
    }
    // The name is in the table but not in this variant's layout.
    if (!model::hasParameter(variant, row->id)) {
        *error = std::string(variant.effectName) + " has no " + row->key + " (it needs oversampling): it cannot be set";
        return std::nullopt;
    }
    // Returns nullopt itself, so each branch can just return refuse().
    const auto refuse = [&] {
        *error = "bad value \"" + valueText + "\" for " + describe(*row, variant);
        return std::nullopt;
    };

    std::optional<double> normalized;
    if (row->unit == Unit::Switch || row->unit == Unit::Choice) {
        normalized = choiceValue(*row, valueText);
    } else if (row->unit == Unit::FineTune) {
        normalized = fineTuneValue(valueText);
    } else if (row->fromDisplay == nullptr) {
        // Rows with no fromDisplay take a normalized number directly, with no unit suffix.
        normalized = parseNumber(valueText, Unit::None);  // the meter delay: normalized only
    } else {
        const auto number = parseNumber(valueText, row->unit);
        if (!number) return refuse();
        // The range in force: FineTune narrows the dB ranges.
        const model::DisplayScale scale = variant.displayScale(fineScale);
        const double low = row->toDisplay(0, scale);
        const double high = row->toDisplay(1, scale);
        // The 1e-9 slack lets a value typed at an endpoint pass even when toDisplay's result is
        // off by a rounding error.
        if (*number < low - 1e-9 || *number > high + 1e-9) {
            char range[128];
            std::snprintf(range, sizeof range, "%s: %s is outside %g..%g", row->key, valueText.c_str(), low, high);
            *error = range;
            return std::nullopt;
        }
        normalized = row->fromDisplay(*number, scale);
    }
    // Every path ends here. The value is allowed 1e-9 of slack, then clamped, so -1e-10 is stored
    // as 0.
    if (!normalized || *normalized < -1e-9 || *normalized > 1 + 1e-9) return refuse();
    // The index is the host index in this variant, which can differ from row->id. The text keeps
    // the trimmed name and value as the user typed them.
    return ParameterSetting{model::hostIndexOf(variant, row->id), static_cast<float>(std::fmin(1.0, std::fmax(0.0, *normalized))),
                            name + "=" + valueText};
}
