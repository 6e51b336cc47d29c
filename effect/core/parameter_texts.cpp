// The parameter model's reading side: values, names, labels, display texts and properties,
// all read from the parameter table.
#include <cmath>

#include "effect/core/calorvane.h"
#include "effect/core/formatters.h"
#include "effect/model/parameter_table.h"

namespace {

using model::ParameterRow;

bool isSpare(VstInt32 index) { return index >= Param::FirstSpare && index <= Param::LastSpare; }

// Spare indices answer "-" for name and label; indices above the settings answer nothing.
const char* nameOf(VstInt32 index, const char* ParameterRow::*field) {
    if (const ParameterRow* row = model::parameterRow(index)) return row->*field;
    return isSpare(index) ? "-" : "";
}

}  // namespace

double Calorvane::fineTuneScale() const {
    return model::fineTuneScaleOf(normalized(Param::FineTune));
}

float Calorvane::normalized(int index) const {
    if (index < 0 || index >= Param::IndexCount) return 0;
    return params[static_cast<std::size_t>(index)];
}

float Calorvane::getParameter(VstInt32 index) {
    if (index == Param::StereoMode) {
        const float monoStereo = params[Param::MonoStereo];
        const float leftRight = params[Param::LR];
        if (leftRight < 0.333f) return monoStereo < 0.5f ? 0.0f : 1.0f;
        return leftRight < 0.66f ? 0.333f : 0.667f;
    }
    if (index < 0 || index > Param::KnobMode || isSpare(index)) return 0;
    return params[static_cast<std::size_t>(index)];
}

void Calorvane::getParameterName(VstInt32 index, char* text) {
    copyText(text, nameOf(index, &ParameterRow::name), 12);
}

void Calorvane::getParameterLabel(VstInt32 index, char* label) {
    copyText(label, nameOf(index, &ParameterRow::label), 9);
}

void Calorvane::getParameterDisplay(VstInt32 index, char* text) {
    char display[kFormattedTextSize] = "";
    const ParameterRow* row = model::parameterRow(index);
    const float x = normalized(index);
    if (row == nullptr || index == Param::MeterDelay) {
        // Spares and unknown indices show nothing; the meter delay has no text of its own.
        copyText(text, index == Param::MeterDelay ? "-" : "", 11);
        return;
    }
    if (index == Param::MonoStereo && normalized(Param::LR) >= 0.333f) {
        copyText(display, " L-R ", 11);  // one channel processed: the switch means nothing
    } else if (row->texts != nullptr) {
        copyText(display, row->texts[model::choiceOf(*row, x)], 11);
    } else {
        const double value = row->toDisplay(x, fineTuneScale());
        switch (row->unit) {
            case model::Unit::Milliseconds: formatMilliseconds(static_cast<float>(value), display); break;
            case model::Unit::DecibelFS: formatDecibelFS(static_cast<float>(value), display); break;
            case model::Unit::Count: formatInteger(static_cast<float>(value), display); break;
            default: formatFixed(value, row->textDecimals, display); break;
        }
    }
    copyText(text, display, 11);
}

bool Calorvane::getParameterProperties(VstInt32 index, VstParameterProperties* properties) {
    const ParameterRow* row = model::parameterRow(index);
    if (row == nullptr || row->steps < 2) return false;
    properties->flags = kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
    if (row->steps == 2) properties->flags |= kVstParameterIsSwitch;
    properties->minInteger = 0;
    properties->maxInteger = row->steps - 1;
    properties->stepInteger = 1;
    properties->largeStepInteger = 1;
    return true;
}

float Calorvane::getParameterValue(VstInt32 index) {
    const ParameterRow* row = model::parameterRow(index);
    if (row == nullptr) return 0;
    const float x = normalized(index);
    double result = 0;
    switch (index) {
        // What the signal path really does: FAT is off above 100 kHz whatever the switch says.
        case Param::FAT: result = processingValues().oversample; break;
        // The editor reads the saturation as the factor the kernels use, not the host's dB.
        case Param::LowSat:
        case Param::MidSat:
        case Param::HighSat: result = 0.25 * std::pow(16.0, x); break;
        case Param::LR: result = 0.5 * model::choiceOf(*row, x); break;
        case Param::MeterDelay: result = meterDelayMs; break;
        case Param::FineTune: result = fineTuneScale(); break;
        case Param::KnobMode: result = knobModeForRegistry; break;
        default:
            if (row->toDisplay != nullptr)
                result = row->toDisplay(x, fineTuneScale());
            else if (row->unit == model::Unit::Switch && index != Param::MeterType && index != Param::MeterScale)
                result = model::switchOf(x);
            break;
    }
    return static_cast<float>(result);
}
