/*
 * Looks up the parameter's table row to answer the value entry; an unknown index, or a row whose
 * entryDecimals is below zero, takes no typed value.
 */
#include "effect/model/value_entry.h"

#include "effect/model/parameter_table.h"

namespace model {

std::optional<int> entryDecimals(int parameter) {
    const ParameterRow* row = parameterRow(parameter);
    if (row == nullptr || row->entryDecimals < 0) return std::nullopt;
    return row->entryDecimals;
}

std::optional<float> normalizedFromDisplay(int parameter, double displayValue, double fineTuneScale) {
    const ParameterRow* row = parameterRow(parameter);
    if (row == nullptr || row->entryDecimals < 0) return std::nullopt;
    // The bare FineTune factor converts to a DisplayScale with the main build's band ranges.
    return clampNormalized(row->fromDisplay(displayValue, fineTuneScale));
}

}  // namespace model
