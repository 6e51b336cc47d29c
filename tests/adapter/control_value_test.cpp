// The framework's control-value encoding and number formatter against hand-worked values.
#include "adapter/framework/control_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

TEST(ControlValue, EndsAndMiddleOfTheRange) {
    EXPECT_EQ(ControlValueToContinuous(INT32_MIN, 0, 1), 0.0);
    EXPECT_EQ(ControlValueToContinuous(INT32_MAX, 0, 1), 1.0);
    EXPECT_EQ(ControlValueToContinuous(INT32_MAX, -12, 12), 12.0);
    EXPECT_EQ(ContinuousToControlValue(0.0, 0, 1), INT32_MIN);
    EXPECT_EQ(ContinuousToControlValue(1.0, 0, 1), INT32_MAX);
    // floor(0.5 * (2^32 - 1) - 2^31 + 0.5) = floor(0) = 0
    EXPECT_EQ(ContinuousToControlValue(0.5, 0, 1), 0);
    EXPECT_EQ(ContinuousToControlValue(0.0, -12, 12), 0);
}

TEST(ControlValue, OutOfRangeAndNonNumbersAreClamped) {
    EXPECT_EQ(ContinuousToControlValue(1.5, 0, 1), INT32_MAX);
    EXPECT_EQ(ContinuousToControlValue(-3, 0, 1), INT32_MIN);
    EXPECT_EQ(ContinuousToControlValue(NAN, 0, 1), INT32_MIN);
    EXPECT_EQ(ContinuousToControlValue(INFINITY, 0, 1), INT32_MAX);
}

// The 32-bit grid is 2.3e-10 wide: every float from 1/256 up survives the trip to a host
// value and back; below that a float is finer than the grid and may move by the grid's width.
TEST(ControlValue, RoundTripKeepsFloatsAboveTheGridWidth) {
    for (int step = 0; step <= 1000; ++step) {
        const float x = static_cast<float>(step) / 1000.0f;
        const auto back =
            static_cast<float>(ControlValueToContinuous(ContinuousToControlValue(x, 0, 1), 0, 1));
        if (x >= 1.0f / 256)
            EXPECT_EQ(back, x) << step;
        else
            EXPECT_NEAR(back, x, 2.4e-10) << step;
    }
}

TEST(ControlValue, TwoStateControlsRound) {
    EXPECT_EQ(ControlValueToState(INT32_MIN), 0);
    EXPECT_EQ(ControlValueToState(-1), 0);
    EXPECT_EQ(ControlValueToState(0), 1);
    EXPECT_EQ(ControlValueToState(INT32_MAX), 1);
}

TEST(NumberFormatter, ScalesPrecisionAndUnit) {
    struct Case {
        double x;
        const char* unit;
        std::size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {1500, "Hz", 64, "1.50 kHz"},
        {1000, "Hz", 64, "1000.00 Hz"},  // the scale is adopted
                                         // only above it
        {16000, "Hz", 64, "16.00 kHz"},
        {2.5e6, "", 64, "2.50M"},
        {-1500, "", 64, "-1.50k"},
        {0, "dB", 64, "0.00 dB"},
        {-0.004, "dB", 64, "0.00 dB"},  // never "-0.00"
        {-0.006, "dB", 64, "0.00 dB"},  // above -10^-2: still 0
        {-0.012, "dB", 64, "-0.01 dB"},
        {12.346, "dB", 8, "12.35dB"},  // the blank goes first
        {12.346, "dB", 6, "12.35"},    // then the unit
        {12.346, "dB", 5, "12.3"},     // then decimals, one by one
        {12.346, "dB", 3, "12"},
        {123456, "Hz", 5, "123k"},
        {123456, "Hz", 4, "*k"},
        {1234.0, "", 2, "*"},  // not even the digits fit
        {1234.0, "Hz", 5, "1.2k"},
    };
    for (const Case& c : cases) {
        char text[64];
        FormatNumber(c.x, 2, c.unit, text, c.capacity);
        EXPECT_STREQ(text, c.expected) << c.x << " " << c.unit << " in " << c.capacity;
    }
}

TEST(NumberFormatter, NeverWritesPastTheCapacity) {
    char text[8];
    std::memset(text, 'x', sizeof text);
    FormatNumber(1e30, 2, "units", text, 4);
    EXPECT_LT(std::strlen(text), 4u);
    EXPECT_EQ(text[5], 'x');
}
