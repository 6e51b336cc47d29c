/*
 * Stores one slot's name and 42 values as separate relaxed atomics, so threads reading and writing
 * a slot never race on a single byte or value. A new slot starts as "init" with the factory values
 * of kDefaultPresetSlot. setName builds the full name in a local buffer before storing it; name()
 * loads a snapshot, which getName copies out with its terminating zero.
 */
#include "effect/presets/program.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/presets/factory_presets.h"

CProgram::CProgram() {
    setName("init");
    const std::array<float, Param::PresetCount> defaults = factoryPresetValues(kDefaultPresetSlot);
    for (std::size_t i = 0; i < values.size(); ++i) values[i].store(defaults[i], std::memory_order_relaxed);
}

void CProgram::setName(const char* text) {
    // `text` may be this slot's own name (slot 0 selecting itself): copy before clearing.
    std::array<char, kNameLength + 1> copy{};
    // A null text stores an empty name; index 24 of the copy is never written, so the stored name
    // always ends in a zero.
    if (text != nullptr)
        for (std::size_t i = 0; i < kNameLength && text[i] != 0; ++i) copy[i] = text[i];
    for (std::size_t i = 0; i < copy.size(); ++i) nameBytes[i].store(copy[i], std::memory_order_relaxed);
}

CProgram::Name CProgram::name() const {
    Name copy;
    for (std::size_t i = 0; i < kNameLength; ++i) copy.bytes[i] = nameBytes[i].load(std::memory_order_relaxed);
    return copy;
}

void CProgram::getName(char* buffer) const {
    if (buffer == nullptr) return;
    const Name copy = name();
    std::memcpy(buffer, copy.bytes.data(), std::strlen(copy.bytes.data()) + 1);
}

void CProgram::setParameter(int index, float value) {
    if (index < 0 || index >= Param::PresetCount) return;
    // For example 1.5 is stored as 1, -0.2 as 0, and NaN or infinity as 0.
    values[static_cast<std::size_t>(index)].store(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f,
                                                  std::memory_order_relaxed);
}

float CProgram::getParameter(int index) const {
    if (index < 0 || index >= Param::PresetCount) return -1;
    return values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}
