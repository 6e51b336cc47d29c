// One preset slot: a name of at most 24 characters and the 42 normalized preset values.
// setParameter and selectPreset write slots from any thread: the name and the values are
// relaxed atomics, free of data races (two threads selecting at once may mix their names).
#pragma once

#include <array>
#include <atomic>

#include "effect/model/param_index.h"

class CProgram {
public:
    static constexpr int kNameLength = 24;

    // A copy of the name, usable where a C string is.
    struct Name {
        std::array<char, kNameLength + 1> bytes{};
        operator const char*() const { return bytes.data(); }
    };

    CProgram();
    virtual ~CProgram() = default;

    // Clears the name, then keeps the first 24 characters of `text`.
    virtual void setName(const char* text);
    // Copies the name and its terminating zero (at most 25 bytes).
    virtual void getName(char* buffer) const;
    // Ignored outside 0..41; the value is stored clamped to [0, 1] (non-finite as 0).
    virtual void setParameter(int index, float value);
    // The stored value, or -1 outside 0..41.
    virtual float getParameter(int index) const;

    Name name() const;

private:
    std::array<std::atomic<char>, kNameLength + 1> nameBytes{};
    std::array<std::atomic<float>, Param::PresetCount> values{};
};
