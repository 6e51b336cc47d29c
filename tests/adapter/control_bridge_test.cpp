// Host controls built from the stand-in effect's display texts, and changes in both directions,
// through wrapper.so and the host simulator.
#include <gtest/gtest.h>

#include <string>

#include "adapter/framework/control_value.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

std::int32_t valueOf(double x) { return ContinuousToControlValue(x, 0.0, 1.0); }

}  // namespace

TEST_F(FakeHostTest, MasterBypassComesFirstThenOneControlPerParameter) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->controlCount(), 1 + kFakeParameterCount);
    const TessControlInfo bypass = process->controlInfo(1);
    EXPECT_STREQ(bypass.name, "Master Bypass\nMstr Byp\nMBYP");
    EXPECT_EQ(bypass.kind, kTessControlOnOff);
    EXPECT_EQ(bypass.masterBypass, 1);
    EXPECT_EQ(bypass.automatable, 1);
    EXPECT_EQ(process->controlText(1, bypass.defaultValue), "Off");
    EXPECT_EQ(process->controlText(1, INT32_MAX), "On");
    EXPECT_STREQ(process->controlInfo(2).name, "0: Level\nLevel\nLev\n");
    EXPECT_STREQ(process->controlInfo(4).name, "2: Freq\nFreq\nFre\n");
    EXPECT_EQ(process->controlNumber("1: Switch"), 3);
}

TEST_F(FakeHostTest, ProbingChoosesTheKindFromTheDisplayTexts) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    // Level: 0.00, 50.00, 100.00 -> linear over the display range, with the effect's label.
    EXPECT_STREQ(process->controlInfo(2).kindName, "linear");
    EXPECT_EQ(process->controlText(2, INT32_MIN), "0.00 %");
    EXPECT_EQ(process->controlText(2, valueOf(0.5)), "50.00 %");
    EXPECT_EQ(process->controlText(2, INT32_MAX), "100.00 %");
    EXPECT_EQ(process->controlUnit(2), "%");
    // Switch: "Off" at 0 and 0.49, "On" at 0.5 and 1 -> two states with those texts.
    EXPECT_EQ(process->controlInfo(3).kind, kTessControlOnOff);
    EXPECT_EQ(process->controlText(3, INT32_MIN), "Off");
    EXPECT_EQ(process->controlText(3, INT32_MAX), "On");
    // Freq: logarithmic, the middle is off the line -> 101 learned steps.
    EXPECT_STREQ(process->controlInfo(4).kindName, "stepped");
    EXPECT_EQ(process->controlText(4, INT32_MIN), "20.00 Hz");
    EXPECT_EQ(process->controlText(4, valueOf(0.5)), "632.50 Hz");
    EXPECT_EQ(process->controlText(4, INT32_MAX), "20.00 kHz");
    // Fine: "0.001", "50.009", "100.005" cut to two decimals -> linear.
    EXPECT_STREQ(process->controlInfo(5).kindName, "linear");
    EXPECT_EQ(process->controlText(5, valueOf(0.25)), "25.00");
}

TEST_F(FakeHostTest, ProbingAndLearningRestoreEveryParameter) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    // Probing ends at 1.0 and learning at the last step: the effect itself must hold its
    // defaults (0.25, 0, 0.5, 0.5) again afterwards.
    AEffect* effect = fake.control->last;
    ASSERT_NE(effect, nullptr);
    const float defaults[kFakeParameterCount] = {0.25f, 0.0f, 0.5f, 0.5f};
    for (int i = 0; i < kFakeParameterCount; ++i)
        EXPECT_EQ(effect->getParameter(effect, i), defaults[i]) << i;
    // The controls start there too.
    EXPECT_EQ(static_cast<float>(ControlValueToContinuous(process->controlValue(2), 0, 1)), 0.25f);
    EXPECT_EQ(process->controlValue(3), INT32_MIN);
    EXPECT_EQ(process->controlText(4, process->controlValue(4)), "632.50 Hz");
    fake.control->setParameterCalls = 0;
    process->setControl(2, valueOf(0.25));  // the effect already holds that value
    EXPECT_EQ(fake.control->setParameterCalls, 0);
}

TEST_F(FakeHostTest, HostChangesReachTheEffectExceptBypassAndBlockedParameters) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    fake.control->setParameterCalls = 0;
    EXPECT_EQ(process->setControl(2, valueOf(0.75)), kTessNoError);
    EXPECT_EQ(fake.control->setParameterCalls, 1);
    char text[64] = {};
    ASSERT_NE(fake.control->last, nullptr);
    fake.control->last->dispatcher(fake.control->last, effGetParamDisplay, 0, 0, text, 0);
    EXPECT_STREQ(text, "75.00");

    process->setControl(1, INT32_MAX);  // master bypass never reaches the effect
    EXPECT_EQ(fake.control->setParameterCalls, 1);

    fake.callHost(audioMasterAutomate, 2, 0, nullptr, 1.5f);  // blocks parameter 2
    process->setControl(4, valueOf(0.1));
    EXPECT_EQ(fake.control->setParameterCalls, 1);

    EXPECT_NE(process->setControl(0, 0), kTessNoError);
    EXPECT_NE(process->setControl(6, 0), kTessNoError);
}

TEST_F(FakeHostTest, EffectAutomationBecomesAHostChangeWithoutAnEcho) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    fake.control->setParameterCalls = 0;
    fake.callHost(audioMasterAutomate, 0, 0, nullptr, 0.5f);
    const auto changes = process->reportedChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].number, 2);
    EXPECT_EQ(changes[0].value, valueOf(0.5));
    EXPECT_EQ(process->controlValue(2), valueOf(0.5));
    EXPECT_EQ(fake.control->setParameterCalls, 0);  // not sent back to the effect

    // An index the effect does not have changes nothing.
    fake.callHost(audioMasterAutomate, kFakeParameterCount, 0, nullptr, 0.5f);
    fake.callHost(audioMasterAutomate, -1, 0, nullptr, 0.5f);
    EXPECT_EQ(process->reportedChanges().size(), 1u);

    // The guard is lowered again: host changes work.
    process->setControl(2, valueOf(0.9));
    EXPECT_EQ(fake.control->setParameterCalls, 1);
}
