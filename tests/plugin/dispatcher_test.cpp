// What a host sees through the dispatcher of the built plug-in.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/plugin/plugin_fixture.h"

namespace {

// One row of the opcode table: the host call's opcode, index and value, and the return value
// `dispatch` must give when the pointer argument is null and the float option is 0.
struct DispatchCase {
    const char* what;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    VstIntPtr expected;
};

class DispatcherTest : public PluginTest {};

// Each row goes through `dispatch` with a null pointer, so these opcodes must answer without
// touching memory. Unknown and negative opcodes must return 0. Some rows echo their value back:
// effSetTotalSampleToProcess returns the 4096 it was given, and effSetProcessPrecision returns 1
// for 1.
TEST_F(DispatcherTest, AnswersEveryRowOfTheOpcodeTable) {
    const DispatchCase cases[] = {
        {"effOpen", effOpen, 0, 0, 0},
        {"effSetProgram", effSetProgram, 0, 0, 0},
        {"effGetProgram", effGetProgram, 0, 0, 0},
        {"effSetBlockSize", effSetBlockSize, 0, 2048, 0},
        {"effIdentify", effIdentify, 0, 0, 0x4E764566},
        {"effSetChunk", effSetChunk, 0, 0, 0},
        {"effProcessEvents", effProcessEvents, 0, 0, 0},
        {"effCanBeAutomated 0", effCanBeAutomated, 0, 0, 1},
        {"effCanBeAutomated 41", effCanBeAutomated, 41, 0, 1},
        {"effString2Parameter", effString2Parameter, 4, 0, 0},
        {"effGetPlugCategory", effGetPlugCategory, 0, 0, kPlugCategMastering},
        {"effSetBypass", effSetBypass, 0, 1, 0},
        {"effGetVendorVersion", effGetVendorVersion, 0, 0, 2310},
        {"effGetTailSize", effGetTailSize, 0, 0, 0},
        {"effGetVstVersion", effGetVstVersion, 0, 0, 2400},
        {"effEditKeyDown, editor closed", effEditKeyDown, 'a', 0, 0},
        {"effEditKeyUp, editor closed", effEditKeyUp, 'a', 0, 0},
        {"effSetEditKnobMode", effSetEditKnobMode, 0, 2, 1},
        {"effEditIdle, editor closed", effEditIdle, 0, 0, 0},
        {"effEditClose, editor closed", effEditClose, 0, 0, 0},
        {"effEditOpen without a parent window", effEditOpen, 0, 0, 0},
        {"effGetCurrentMidiProgram", effGetCurrentMidiProgram, 0, 0, -1},
        {"effSetTotalSampleToProcess", effSetTotalSampleToProcess, 0, 4096, 4096},
        {"effSetProcessPrecision", effSetProcessPrecision, 0, 1, 1},
        {"unknown opcode 9", 9, 0, 0, 0},
        {"unknown opcode 99", 99, 0, 0, 0},
        {"unknown opcode 12345", 12345, 0, 0, 0},
        {"negative opcode", -3, 0, 0, 0},
    };
    // EXPECT rather than ASSERT, so a wrong row is reported by its `what` label and the remaining
    // rows still run.
    for (const DispatchCase& c : cases)
        EXPECT_EQ(plugin->dispatch(c.opcode, c.index, c.value, nullptr, 0), c.expected) << c.what;
}

// Parameterised over `kBuilds` so that each built module is checked against its own `Build`
// record: unique id, parameter count, latency and names.
class BuildIdentityTest : public BuildTest {};

TEST_P(BuildIdentityTest, AEffectRecordCarriesTheIdentity) {
    const Build& build = GetParam();
    const AEffect* effect = plugin->effect();
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->uniqueID, build.uniqueId);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, build.numParams);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsCanDoubleReplacing);
    EXPECT_FALSE(effect->flags & effFlagsProgramChunks);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
    // The delay reported to the host must equal the first latency entry of that build.
    EXPECT_EQ(effect->initialDelay, build.latency[0]);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);

    EXPECT_EQ(plugin->effectName(), build.effectName);
    EXPECT_EQ(plugin->productString(), build.productString);
    EXPECT_EQ(plugin->vendorString(), "www.kytheral.com");
    // With no buffer to write into, the name query returns 0 instead of writing.
    EXPECT_EQ(plugin->dispatch(effGetEffectName, 0, 0, nullptr), 0) << "null buffer";
    EXPECT_EQ(plugin->programName(), "Current");
}

// `buildName` gives each instantiated case a readable name in the test output.
INSTANTIATE_TEST_SUITE_P(Builds, BuildIdentityTest, ::testing::ValuesIn(kBuilds), buildName);

// Each module exports only its entry points, so a host can hold both at once: every instance
// keeps its own identity, parameters and processing.
TEST(BothBuilds, LoadSideBySideInOneProcess) {
    // Held for the whole test so that all three loaded instances share one temporary settings
    // location.
    TempSettings settings;
    auto main = loadPlugin({}, kBuilds[0].path);
    auto classic = loadPlugin({}, kBuilds[1].path);
    // A second instance of the first build, loaded after the other build, must still report its
    // own name at the end.
    auto second = loadPlugin({}, kBuilds[0].path);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(classic, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main->effectName(), "KYT Calorvane2");
    EXPECT_EQ(classic->effectName(), "KYT Calorvane");
    // The two layouts differ in size, 42 against 48 parameters, so an index can mean something
    // different in each.
    EXPECT_EQ(main->effect()->numParams, 42);
    EXPECT_EQ(classic->effect()->numParams, 48);
    // The same index means different parameters in the two layouts.
    EXPECT_EQ(main->parameterName(30), " L R ");
    EXPECT_EQ(classic->parameterName(30), "-");
    EXPECT_EQ(classic->parameterName(36), " L R ");
    for (auto* plugin : {main.get(), classic.get()}) {
        plugin->setSampleRate(44100);
        // With parameter 0 at 0, the output is the input delayed by exactly the build's latency.
        // That turns the impulse check below into a latency check.
        plugin->setParameter(0, 0);  // Process off: a pure delay of the build's latency
        plugin->resume();
    }
    // Both instances write their second channel into `right`. Only the first channels are
    // compared, so sharing that buffer is harmless.
    std::vector<float> in(1024), outMain(1024), outClassic(1024), right(1024);
    in[5] = 1;
    float* inputs[2] = {in.data(), in.data()};
    float* mainOutputs[2] = {outMain.data(), right.data()};
    float* classicOutputs[2] = {outClassic.data(), right.data()};
    main->process(inputs, mainOutputs, 1024);
    classic->process(inputs, classicOutputs, 1024);
    // The impulse at sample 5 must come out at 5 + 639 = 644 in the first build and at 5 + 127 =
    // 132 in the other. Both indexes fall inside the 1024-sample block.
    EXPECT_NEAR(outMain[5 + 639], 1, 1e-6);
    EXPECT_NEAR(outClassic[5 + 127], 1, 1e-6);
    EXPECT_EQ(second->effectName(), "KYT Calorvane2");
}

TEST_F(DispatcherTest, ChunksAreNotOffered) {
    // A sentinel address that stays unchanged shows that refusing chunks writes nothing through
    // the pointer.
    void* untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(plugin->dispatch(effGetChunk, 0, 0, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));
}

TEST_F(DispatcherTest, CanDoAnswersNothing) {
    char receive[] = "receiveVstMidiEvent";
    char other[] = "bypass";
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, receive), 0);
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, other), 0);
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(DispatcherTest, SpeakerArrangementIsCleared) {
    // Both slots start non-null, so a clear done by the plug-in shows up as nullptr. The later
    // call with zero and null pointers must also return 0 without crashing.
    void* input = reinterpret_cast<void*>(0x1);
    void* output = reinterpret_cast<void*>(0x2);
    EXPECT_EQ(plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input),
                               &output),
              0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(plugin->dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F(DispatcherTest, ShowsOneProgramNamedCurrent) {
    EXPECT_EQ(plugin->programName(), "Current");
    char name[64];
    // Filling with 'x' shows whether a terminator was written, and whether anything was written at
    // all for index 1.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 0, 0, name), 1);
    EXPECT_STREQ(name, "Current");
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 1, 0, name), 0);
    EXPECT_EQ(name[0], 'x') << "index 1 writes nothing";
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);

    // The name is 29 characters long, and only its first 23, "A name that is thirty c", are kept.
    char renamed[] = "A name that is thirty chars!!";
    plugin->dispatch(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(plugin->programName(), "A name that is thirty c") << "at most 23 characters reach a host";
    // These null-pointer calls only have to return. Their results are not checked.
    plugin->dispatch(effSetProgramName, 0, 0, nullptr);
    plugin->dispatch(effGetProgramName, 0, 0, nullptr);
}

TEST_F(DispatcherTest, PinProperties) {
    struct PinCase {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr result;
        const char* label;
        VstInt32 flags;
    };
    const PinCase cases[] = {
        {effGetInputProperties, 0, 1, "My 1 In", kVstPinIsActive | kVstPinIsStereo},
        {effGetInputProperties, 1, 1, "My 2 In", kVstPinIsActive},
        {effGetOutputProperties, 0, 1, "My 1 Out", kVstPinIsActive | kVstPinIsStereo},
        {effGetOutputProperties, 1, 1, "My 2 Out", kVstPinIsActive},
        {effGetInputProperties, 2, 0, "untouched", 77},
        {effGetOutputProperties, -1, 0, "untouched", 77},
        {effGetInputProperties, std::numeric_limits<VstInt32>::min(), 0, "untouched", 77},
    };
    for (const PinCase& c : cases) {
        // Every field is preset to a sentinel: label "untouched", flags 77, arrangementType 55.
        // Rejected indices (2, -1 and the lowest VstInt32) must leave label and flags as preset,
        // and no case may change arrangementType.
        VstPinProperties pin{};
        std::strcpy(pin.label, "untouched");
        pin.flags = 77;
        pin.arrangementType = 55;
        EXPECT_EQ(plugin->dispatch(c.opcode, c.index, 0, &pin), c.result) << c.index;
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_EQ(pin.flags, c.flags);
        EXPECT_EQ(pin.arrangementType, 55) << "only label and flags are written";
    }
    EXPECT_EQ(plugin->dispatch(effGetInputProperties, 0, 0, nullptr), 0);
}

TEST_F(DispatcherTest, NullPointersAreRefusedSafely) {
    // Each opcode is called with index 0 and a null pointer, and each must answer 0 rather than
    // write through it.
    for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName, effSetProgramName,
                            effGetProgramName, effGetVendorString, effGetProductString,
                            effGetParameterProperties, effEditGetRect, effGetOutputProperties})
        EXPECT_EQ(plugin->dispatch(opcode, 0, 0, nullptr), 0) << opcode;
}

TEST(PluginEntry, HostThatAnswersNoVersionGetsNoEffect) {
    TempSettings settings;
    host::HostConfig config;
    // A host that reports version 0 must get no plug-in: `load` returns null.
    config.version = 0;
    std::string error;
    EXPECT_EQ(host::VstPlugin::load(CALORVANE_PLUGIN_PATH, config, &error), nullptr);
}

}  // namespace
