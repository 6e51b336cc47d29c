/*
 * Tests the parameter table, which holds one row per host parameter. Each row has a key, display
 * mappings and a display range. The tests cover lookup by id and by key, and show that typed
 * display values map back to normalized values. A round trip through a row's toDisplay and
 * fromDisplay must return the starting value at every FineTune setting. The value-entry helpers
 * are tested too: which parameters accept typed values and how many decimals their entry opens
 * with.
 */
#include "effect/model/parameter_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "effect/core/param_index.h"
#include "effect/model/value_entry.h"

namespace {

using model::parameterRow;
using model::ParameterRow;

// Ids must be unique, and parameterRow(id) must return the very row in the table, not a copy.
TEST(ParameterTable, OneRowPerHostParameterAndSettingNoneForSpares) {
    std::set<int> ids;
    for (const ParameterRow& row : model::parameterRows()) {
        EXPECT_TRUE(ids.insert(row.id).second) << row.key;
        EXPECT_EQ(parameterRow(row.id), &row);
    }
    // Every index up to KnobMode has a row except the spare range FirstSpare..LastSpare, which has
    // none.
    for (int index = 0; index <= Param::KnobMode; ++index) {
        const bool spare = index >= Param::FirstSpare && index <= Param::LastSpare;
        EXPECT_EQ(parameterRow(index) == nullptr, spare) << index;
    }
    // StereoMode and negative ids are outside the table.
    EXPECT_EQ(parameterRow(Param::StereoMode), nullptr);
    EXPECT_EQ(parameterRow(-1), nullptr);
}

// Every number a row shows maps back to the normalized value it came from, at every FineTune.
TEST(ParameterTable, DisplayMappingsInvertAtEveryFineTune) {
    for (const ParameterRow& row : model::parameterRows()) {
        if (row.toDisplay == nullptr || row.fromDisplay == nullptr) continue;
        for (double fine : {0.125, 0.25, 0.5, 1.0}) {
            // A step of 0.0625 is exact in binary, so x lands on exactly 1.0 and all 17 points
            // from 0 to 1 are tested.
            for (double x = 0; x <= 1.0; x += 0.0625) {
                // FineTune snaps to steps, so its round trip yields the quantized value rather
                // than x itself.
                const double expected = row.id == Param::FineTune ? model::quantizedFineTune(static_cast<float>(x)) : x;
                EXPECT_NEAR(row.fromDisplay(row.toDisplay(x, fine), fine), expected, 1e-12)
                    << row.key << " x=" << x << " fine=" << fine;
            }
        }
    }
}

TEST(ParameterTable, DisplayRangeIsTheMappingOfZeroAndOne) {
    for (const ParameterRow& row : model::parameterRows()) {
        if (row.toDisplay == nullptr) continue;
        // The display range is measured at fine = 1, the unscaled setting.
        EXPECT_NEAR(row.toDisplay(0, 1), row.displayMinimum, 1e-9) << row.key;
        EXPECT_NEAR(row.toDisplay(1, 1), row.displayMaximum, 1e-9) << row.key;
    }
}

// The value entry: typed display units back to normalized values, Drive to Output only.
TEST(ValueEntry, TypedValuesMapToNormalizedValues) {
    const struct {
        int parameter;
        double typed, fine;
        float expected;
    } cases[] = {
        {Param::Drive, 12, 1, 0.75f},        {Param::Drive, 1.5, 0.125, 0.75f},
        {Param::Drive, 100, 1, 1.0f},         {Param::Release, 1, 1, 0.5f},
        {Param::Release, 0, 1, 0.0f},         {Param::Release, -3, 1, 0.0f},  // log of <= 0
        {Param::HighAdjust, -6, 1, 0.25f},   {Param::LowAdjust, 3, 0.5, 0.75f},
        {Param::HighFreq, 4000, 1, 0.5f},    {Param::LowFreq, 100, 1, 0.5f},
        {Param::LowFreq, 0, 1, 0.0f},         {Param::Ceiling, 6, 1, 0.75f},
        {Param::Output, -3, 0.25, 0.25f},    {Param::Knee, 25, 1, 0.25f},
        {Param::Speed, 250, 1, 1.0f},         {Param::Mix, 50, 1, 0.5f},
        {Param::Mix, std::numeric_limits<double>::quiet_NaN(), 1, 0.0f},
    };
    for (const auto& c : cases) {
        const auto normalized = model::normalizedFromDisplay(c.parameter, c.typed, c.fine);
        ASSERT_TRUE(normalized.has_value()) << c.parameter;
        EXPECT_NEAR(*normalized, c.expected, 1e-6) << c.parameter << " typed " << c.typed;
    }
    // Parameters outside Drive..Output, and an unknown id such as 99, accept no typed value.
    for (int parameter : {Param::Process, Param::LowSat, Param::LowRel, Param::FineTune, Param::VuIntegr, 99})
        EXPECT_FALSE(model::normalizedFromDisplay(parameter, 1, 1).has_value()) << parameter;
}

TEST(ValueEntry, OpensWithTwoDecimalsForDriveAndReleaseOneForTheRest) {
    // Drive and Release open with two decimals; every other parameter from Drive through Output
    // opens with one.
    for (int parameter = Param::Drive; parameter <= Param::Output; ++parameter) {
        const int expected = parameter == Param::Drive || parameter == Param::Release ? 2 : 1;
        EXPECT_EQ(model::entryDecimals(parameter), expected) << parameter;
    }
    // Mode is outside the entry range, so it has no decimal count.
    EXPECT_FALSE(model::entryDecimals(Param::Mode).has_value());
}

// "knob_mode" also matches, so underscores are ignored as well as blanks and dashes.
TEST(ParameterTable, KeysMatchIgnoringCaseBlanksAndDashes) {
    const struct {
        const char* typed;
        int id;
    } cases[] = {{"Drive", Param::Drive}, {"mono-stereo", Param::MonoStereo}, {"MonoStereo", Param::MonoStereo},
                 {"l r", Param::LR},      {"LR", Param::LR},                   {"knob_mode", Param::KnobMode}};
    for (const auto& c : cases) {
        const ParameterRow* row = model::parameterRowByKey(c.typed);
        ASSERT_NE(row, nullptr) << c.typed;
        EXPECT_EQ(row->id, c.id) << c.typed;
    }
    // A prefix such as "Driv" is not enough, and an empty key matches nothing.
    EXPECT_EQ(model::parameterRowByKey("Driv"), nullptr);
    EXPECT_EQ(model::parameterRowByKey(""), nullptr);
}

}  // namespace
