// The parameter model's reading side: values, names, labels, display texts and steps, all read
// from the parameter table.
#include <cmath>

#include "effect/core/calorvane_core.h"
#include "effect/model/formatters.h"
#include "effect/model/parameter_table.h"

namespace {

using model::ParameterRow;

bool isSpare(const model::EffectVariant& variant, int index) {
    return index >= 0 && index <= variant.lastSpareIndex && model::parameterAt(variant, index) == model::kPlaceholder;
}

// A build may keep an index for a parameter it lacks; nothing of that parameter shows.
bool isAbsent(const model::EffectVariant& variant, int parameter) {
    return model::parameterRow(parameter) != nullptr && !model::hasParameter(variant, parameter);
}

// Spare indices answer "-" for name and label; indices above the settings answer nothing.
const char* nameOf(const model::EffectVariant& variant, int index, const char* ParameterRow::*field) {
    const int parameter = model::parameterAt(variant, index);
    if (isAbsent(variant, parameter)) return field == &ParameterRow::name ? "-" : "";
    if (const ParameterRow* row = model::parameterRow(parameter)) return row->*field;
    return isSpare(variant, index) ? "-" : "";
}

}  // namespace

float CalorvaneCore::normalized(int parameter) const {
    if (parameter < 0 || parameter >= Param::IndexCount) return 0;
    return params[static_cast<std::size_t>(parameter)];
}

float CalorvaneCore::getParameter(int index) const {
    const int parameter = model::parameterAt(variant, index);
    if (parameter == Param::StereoMode) {
        const float monoStereo = params[Param::MonoStereo];
        const float leftRight = params[Param::LR];
        if (leftRight < 0.333f) return monoStereo < 0.5f ? 0.0f : 1.0f;
        return leftRight < 0.66f ? 0.333f : 0.667f;
    }
    if (parameter < 0 || parameter > Param::KnobMode) return 0;
    return params[static_cast<std::size_t>(parameter)];
}

const char* CalorvaneCore::parameterName(int index) const { return nameOf(variant, index, &ParameterRow::name); }

const char* CalorvaneCore::parameterLabel(int index) const { return nameOf(variant, index, &ParameterRow::label); }

void CalorvaneCore::parameterDisplay(int index, char* text) const {
    char display[kFormattedTextSize] = "";
    const int parameter = model::parameterAt(variant, index);
    const ParameterRow* row = model::parameterRow(parameter);
    const float x = normalized(parameter);
    if (row == nullptr || parameter == Param::MeterDelay || isAbsent(variant, parameter)) {
        // Spares and unknown indices show nothing; the meter delay has no text of its own.
        copyText(text, row != nullptr ? "-" : "", kDisplayLength);
        return;
    }
    if (parameter == Param::MonoStereo && normalized(Param::LR) >= 0.333f) {
        copyText(display, " L-R ", kDisplayLength);  // one channel processed: the switch means nothing
    } else if (row->texts != nullptr) {
        copyText(display, row->texts[model::choiceOf(*row, x)], kDisplayLength);
    } else {
        const double value = row->toDisplay(x, variant.displayScale(fineTuneScale()));
        switch (row->unit) {
            case model::Unit::Milliseconds: formatMilliseconds(static_cast<float>(value), display); break;
            case model::Unit::DecibelFS: formatDecibelFS(static_cast<float>(value), display); break;
            case model::Unit::Count: formatInteger(static_cast<float>(value), display); break;
            default: formatFixed(value, row->textDecimals, display); break;
        }
    }
    copyText(text, display, kDisplayLength);
}

int CalorvaneCore::parameterSteps(int index) const {
    const ParameterRow* row = model::parameterRow(model::parameterAt(variant, index));
    return row != nullptr && row->steps >= 2 ? row->steps : 0;
}

float CalorvaneCore::parameterValue(int index) const {
    const int parameter = model::parameterAt(variant, index);
    const ParameterRow* row = model::parameterRow(parameter);
    if (row == nullptr) return 0;
    const float x = normalized(parameter);
    double result = 0;
    switch (parameter) {
        // What the signal path really does: FAT is off above 100 kHz whatever the switch says.
        case Param::FAT: result = processingValues().oversample; break;
        // The editor reads the saturation as the factor the kernels use, not the host's dB.
        case Param::LowSat:
        case Param::MidSat:
        case Param::HighSat: result = row->toProcessing(x, variant.displayScale(fineTuneScale())); break;
        case Param::LR: result = 0.5 * model::choiceOf(*row, x); break;
        case Param::MeterDelay: result = meterDelayMs; break;
        case Param::FineTune: result = fineTuneScale(); break;
        case Param::KnobMode: result = knobModeForRegistry; break;
        default:
            if (row->toDisplay != nullptr)
                result = row->toDisplay(x, variant.displayScale(fineTuneScale()));
            else if (row->unit == model::Unit::Switch && parameter != Param::MeterType && parameter != Param::MeterScale)
                result = model::switchOf(x);
            break;
    }
    return static_cast<float>(result);
}
