// CPluginWrapper on its own: loading, the host callback's answers, the parameter filter.
// The stand-in effect is loaded by path and records what it was asked and answered.
#include "adapter/plugin_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

// Captures every error message shown, caption and text joined by "|", so tests can count and
// compare them; an empty caption yields a string that starts with "|".
struct RecordingSink : platform::MessageSink {
    void showError(const std::string& caption, const std::string& text) override {
        shown.push_back(caption + "|" + text);
    }
    std::vector<std::string> shown;
};

// Stands in for the wrapper's owner, counting idle requests and keeping each forwarded automation
// as an (index, value) pair in arrival order.
struct RecordingOwner : CPluginWrapperCallback {
    void OnIdleRequest() override { ++idleRequests; }
    void OnAutomate(int index, float value) override { automated.emplace_back(index, value); }
    int idleRequests = 0;
    std::vector<std::pair<int, float>> automated;
};

class PluginWrapperTest : public ::testing::Test {
protected:
    // The fake's control block must exist before anything loads; the sink is swapped in first, so
    // load failures land in `sink`, and the previous sink is kept for TearDown.
    void SetUp() override {
        ASSERT_NE(fake.control, nullptr);
        previous = platform::setMessageSink(&sink);
        // Registers the recording owner so idle and automation callbacks from the effect reach it;
        // the first argument is passed as null.
        wrapper.SetCallback(nullptr, &owner);
    }
    // Restores the sink that was active before SetUp, so nothing is left pointing at this
    // fixture's RecordingSink once it is destroyed.
    void TearDown() override { platform::setMessageSink(previous); }
    // Calls the host callback the fake effect was given, as the effect itself would; every
    // argument but the opcode defaults to zero or null.
    VstIntPtr call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0) {
        return fake.callHost(opcode, index, value, ptr, opt);
    }

    FakeEffectLibrary fake;
    RecordingSink sink;
    platform::MessageSink* previous = nullptr;
    RecordingOwner owner;
    // Declared last, so it is destroyed first, before the owner and sink it reports to.
    CPluginWrapper wrapper{nullptr};
};

}  // namespace

// Each canDo string must match exactly: "SizeWindow" differs from "sizeWindow" only in case and
// answers 0, as do unknown and empty strings.
TEST_F(PluginWrapperTest, CanDoAnswersFromItsTable) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    ASSERT_TRUE(wrapper.IsLoaded());
    const std::pair<const char*, VstIntPtr> cases[] = {
        {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1},
        {"sendVstTimeInfo", 1},
        {"receiveVstEvents", 0},
        {"receiveVstMidiEvent", 0},
        {"receiveVstTimeInfo", 0},
        {"reportConnectionChanges", 0},
        {"acceptIOChanges", 0},
        {"sizeWindow", 1},
        {"asyncProcessing", 0},
        {"offline", 0},
        {"supplyIdle", 1},
        {"supportShell", 0},
        {"end", 0},
        {"SizeWindow", 0},
        {"somethingElse", 0},
        {"", 0},
    };
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(call(audioMasterCanDo, 0, 0, const_cast<char*>(text)), answer) << text;
    // A null canDo text must answer 0 rather than be read.
    EXPECT_EQ(call(audioMasterCanDo, 0, 0, nullptr), 0);
    // It says it can size its window, yet the request itself answers 0.
    EXPECT_EQ(call(audioMasterSizeWindow, 400, 300), 0);
}

TEST_F(PluginWrapperTest, IdentityAndFixedAnswers) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    // The id answered here is the same one the effect sees during its entry point in the next
    // test.
    EXPECT_EQ(call(audioMasterVersion), 2);
    EXPECT_EQ(call(audioMasterCurrentId), fourCharCode("KCv2"));  // not the effect's "FaKe"
    EXPECT_EQ(call(audioMasterPinConnected, 0), 0);
    EXPECT_EQ(call(audioMasterPinConnected, 1), 0);
    // Pins 0 and 1 answer 0 while pin 2 answers 1, so the answer depends on the index.
    EXPECT_EQ(call(audioMasterPinConnected, 2), 1);
    // Opcode 35 has no named constant here and must answer 1.
    EXPECT_EQ(call(35 /* vendor specific */), 1);
    for (VstInt32 unanswered : {audioMasterIOChanged, audioMasterGetVendorVersion,
                                audioMasterBeginEdit, audioMasterEndEdit, audioMasterWantMidi})
        EXPECT_EQ(call(unanswered), 0) << unanswered;
    // The zero-filled buffer is reused for the product string, so that answer must overwrite the
    // vendor string entirely.
    char text[64] = {};
    call(audioMasterGetVendorString, 0, 0, text);
    EXPECT_STREQ(text, "Kytheral");
    call(audioMasterGetProductString, 0, 0, text);
    EXPECT_STREQ(text, "Vst2Kelm");
    EXPECT_EQ(call(audioMasterGetVendorString, 0, 0, nullptr), 0);  // a null text is not written

    // The time info comes back as a pointer cast to VstIntPtr. The value argument sets all 16 low
    // bits as the request mask. The pointer must be the wrapper's own time info.
    auto* time = reinterpret_cast<VstTimeInfo*>(call(audioMasterGetTime, 0, 0xffff));
    ASSERT_EQ(time, wrapper.GetTimeInfo());
    EXPECT_EQ(time->sampleRate, 44100.0);
    EXPECT_EQ(time->tempo, 120.0);
    EXPECT_EQ(time->timeSigNumerator, 4);
    EXPECT_EQ(time->timeSigDenominator, 4);
    // Only the PPQ position and tempo are flagged valid, even though the sample rate and time
    // signature are filled in too.
    EXPECT_EQ(time->flags, kVstPpqPosValid | kVstTempoValid);
}

TEST_F(PluginWrapperTest, AnswersWhileTheEffectIsBeingCreatedAndOpened) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    // The fake records what the host answered at each stage of loading, so a reference taken after
    // LoadEffect reads those answers.
    const FakeEffectControl& seen = *fake.control;
    // During the entry point the effect is not yet tied to the wrapper.
    EXPECT_EQ(seen.entryVersion, 2);
    EXPECT_EQ(seen.entryBlockSize, 1024);
    EXPECT_EQ(seen.entrySampleRate, 44100);
    EXPECT_EQ(seen.entryCurrentId, fourCharCode("KCv2"));
    // During effOpen it is, but the integer rate and block size are set only afterwards.
    EXPECT_EQ(seen.openSampleRate, 0);
    EXPECT_EQ(seen.openBlockSize, 0);
    EXPECT_EQ(seen.openTimeInfoRate, 44100.0);
    EXPECT_EQ(seen.sampleRate, 44100.0f);

    // After loading, each setter updates both the host callback's answer and, for the block size,
    // the effect's own value.
    wrapper.SetSampleRate(48000);
    wrapper.SetBlockSize(256);
    EXPECT_EQ(call(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(call(audioMasterGetBlockSize), 256);
    EXPECT_EQ(fake.control->blockSize, 256);
}

TEST_F(PluginWrapperTest, SampleRatesOutsideTheRangeBecome44100) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    // Rates outside the accepted range are replaced by 44100 in both the effect and the time info.
    // These include a low rate, a high rate, zero, a negative rate and NaN. 96000 passes through
    // unchanged.
    for (float rate : {8000.0f, 384000.0f, 0.0f, -44100.0f, NAN}) {
        wrapper.SetSampleRate(rate);
        EXPECT_EQ(fake.control->sampleRate, 44100.0f) << rate;
        EXPECT_EQ(wrapper.GetTimeInfo()->sampleRate, 44100.0);
    }
    wrapper.SetSampleRate(96000);
    EXPECT_EQ(fake.control->sampleRate, 96000.0f);
}

TEST_F(PluginWrapperTest, AutomationInRangeIsForwardedOutOfRangeBlocksTheParameter) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    // A value in [0, 1] for an index below numParams is forwarded to the owner unchanged; the ends
    // 0 and 1 count as in range.
    call(audioMasterAutomate, 0, 0, nullptr, 1.0f);
    call(audioMasterAutomate, 2, 0, nullptr, 0.0f);
    ASSERT_EQ(owner.automated.size(), 2u);
    EXPECT_EQ(owner.automated[0], std::make_pair(0, 1.0f));
    EXPECT_EQ(owner.automated[1], std::make_pair(2, 0.0f));

    // 1.5 and -0.1 block parameters 1 and 3 instead of being forwarded. Indices 4 and -1 lie
    // outside the effect's parameters, so they are neither forwarded nor blocked.
    call(audioMasterAutomate, 1, 0, nullptr, 1.5f);
    call(audioMasterAutomate, 3, 0, nullptr, -0.1f);
    call(audioMasterAutomate, 4, 0, nullptr, 7.0f);  // beyond numParams: nothing to block
    call(audioMasterAutomate, -1, 0, nullptr, 7.0f);
    EXPECT_EQ(owner.automated.size(), 2u);
    EXPECT_TRUE(wrapper.IsParameterBlocked(1));
    EXPECT_TRUE(wrapper.IsParameterBlocked(3));
    EXPECT_FALSE(wrapper.IsParameterBlocked(0));

    // A blocked parameter ignores host sets: the effect's setParameter count must not move for 1
    // and 3, and grows by one for the unblocked 0.
    const int before = fake.control->setParameterCalls;
    wrapper.SetParameter(1, 0.9f);
    wrapper.SetParameter(3, 0.1f);
    EXPECT_EQ(fake.control->setParameterCalls, before);
    wrapper.SetParameter(0, 0.9f);
    EXPECT_EQ(fake.control->setParameterCalls, before + 1);
    EXPECT_EQ(wrapper.GetParameter(0), 0.9f);
}

TEST_F(PluginWrapperTest, ParameterSetsThatAVstHostWouldNotSendAreDropped) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    // None of these sets may reach the effect: the value it already holds, an index outside its
    // parameters, NaN, and infinity.
    const int before = fake.control->setParameterCalls;
    wrapper.SetParameter(0, 0.25f);  // the value the effect already holds
    wrapper.SetParameter(4, 0.5f);
    wrapper.SetParameter(-1, 0.5f);
    wrapper.SetParameter(0, NAN);
    wrapper.SetParameter(0, INFINITY);
    EXPECT_EQ(fake.control->setParameterCalls, before);
    // 3.0 is clamped to 1.0 before it reaches the effect; reading an index past the parameters
    // yields 0.
    wrapper.SetParameter(0, 3.0f);  // clamped into [0, 1]
    EXPECT_EQ(wrapper.GetParameter(0), 1.0f);
    EXPECT_EQ(wrapper.GetParameter(7), 0.0f);

    // With the guard raised the set is dropped, so parameter 0 keeps 1.0 after the guard is
    // lowered.
    CPluginWrapper::RaiseAutomationGuard();
    wrapper.SetParameter(0, 0.5f);
    CPluginWrapper::LowerAutomationGuard();
    EXPECT_EQ(wrapper.GetParameter(0), 1.0f);
}

TEST_F(PluginWrapperTest, IdleRequestsAndDisplayUpdatesReachTheOwner) {
    // numPrograms is set before loading so the effect has three programs when it is opened.
    fake.control->numPrograms = 3;
    wrapper.LoadEffect(fakeEffectPath().c_str());
    call(audioMasterIdle);
    EXPECT_EQ(owner.idleRequests, 1);
    // The effect moves to another program itself; a display update makes the wrapper ask.
    AEffect* effect = fake.control->last;
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effSetProgram, 0, 2, nullptr, 0);
    ASSERT_EQ(wrapper.GetCurrentProgram(), 0);
    EXPECT_EQ(call(audioMasterUpdateDisplay), 0);
    EXPECT_EQ(wrapper.GetCurrentProgram(), 2);
}

TEST_F(PluginWrapperTest, EntryExportedOnlyAsUpperCaseMainIsFound) {
    // This library exports only an upper-case "main" entry; loading must still succeed without any
    // message.
    wrapper.LoadEffect((std::string(ADAPTER_FAKE_BUNDLE) + "/fake_main_only.so").c_str());
    EXPECT_TRUE(wrapper.IsLoaded());
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PluginWrapperTest, UnusableLibrariesShowTheMessageOnceAndLeaveNoEffect) {
    struct Case {
        const char* what;
        std::string path;
        bool returnNull;
    };
    // There are three failure paths: a missing file, a library with no entry point, and an entry
    // that returns a null effect. Each must show exactly one message with an empty caption and
    // leave the wrapper on its defaults.
    const Case cases[] = {
        {"missing library", std::string(ADAPTER_FAKE_BUNDLE) + "/no such library.so", false},
        {"no entry point", std::string(TESSARINE_ENGINE_FOLDER) + "/libQuextra.so", false},
        {"null effect", fakeEffectPath(), true},
    };
    for (const Case& c : cases) {
        sink.shown.clear();
        fake.control->returnNull = c.returnNull;
        // A fresh wrapper per case, so neither the fixture's wrapper nor an earlier case is
        // involved.
        CPluginWrapper failing(nullptr);
        failing.LoadEffect(c.path.c_str());
        EXPECT_FALSE(failing.IsLoaded()) << c.what;
        ASSERT_EQ(sink.shown.size(), 1u) << c.what;
        EXPECT_EQ(sink.shown[0], "|Plug-in core lib failed to load.");
        EXPECT_EQ(failing.GetNumParameters(), 0);
        EXPECT_EQ(failing.GetLatency(), 0);
        int channels = 0;
        // With no effect, the channel count falls back to 2.
        failing.GetChannelCount(&channels);
        EXPECT_EQ(channels, 2);
        float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8};
        // Four buffer pointers, left and right twice; the unloaded wrapper must leave the samples
        // as they were.
        float* buffers[4] = {left, right, left, right};
        failing.ProcessAudio(buffers, 4, nullptr);  // passes the audio through unchanged
        EXPECT_EQ(left[3], 4.0f);
        EXPECT_EQ(right[0], 5.0f);
    }
}

TEST_F(PluginWrapperTest, WrongMagicOrNoDispatcherStaysUnopenedWithoutAMessage) {
    // Each round resets the control block, so flags and counters from the previous round do not
    // carry over; exactly one fault is set per round. Either fault is rejected silently: no
    // message, and effOpen is never called.
    for (bool badMagic : {true, false}) {
        *fake.control = FakeEffectControl{};
        fake.control->badMagic = badMagic;
        fake.control->noDispatcher = !badMagic;
        CPluginWrapper rejecting(nullptr);
        rejecting.LoadEffect(fakeEffectPath().c_str());
        EXPECT_FALSE(rejecting.IsLoaded());
        EXPECT_EQ(fake.control->opened, 0);
        EXPECT_TRUE(sink.shown.empty());
    }
}

// Loading again on a resumed wrapper closes the first instance before opening the second.
// Unloading closes the second, after which Dispatch answers 0.
TEST_F(PluginWrapperTest, LoadingASecondEffectClosesTheFirst) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    wrapper.Resume();
    wrapper.LoadEffect(fakeEffectPath().c_str());
    EXPECT_EQ(fake.control->opened, 2);
    EXPECT_EQ(fake.control->closed, 1);
    wrapper.UnloadEffect();
    EXPECT_EQ(fake.control->closed, 2);
    EXPECT_FALSE(wrapper.IsLoaded());
    EXPECT_EQ(wrapper.Dispatch(effGetProgram, 0, 0, nullptr, 0), 0);
}

TEST_F(PluginWrapperTest, QueuedEventsAreDeliveredOnceAndTheQueueIsBounded) {
    wrapper.LoadEffect(fakeEffectPath().c_str());
    wrapper.SetBlockSize(32);
    // 1030 note-ons are queued, with offsets cycling 0 to 31 inside the 32-frame block. The first
    // block delivers exactly kMaxEvents and the second adds nothing, so the excess was dropped and
    // the queue emptied.
    for (int i = 0; i < 1030; ++i) wrapper.QueueMidiEvent(0x90, 60, 100, 0, i % 32);
    float left[32] = {}, right[32] = {};
    float* buffers[4] = {left, right, left, right};
    wrapper.ProcessAudio(buffers, 32, nullptr);
    EXPECT_EQ(fake.control->eventsDelivered, CPluginWrapper::kMaxEvents);
    wrapper.ProcessAudio(buffers, 32, nullptr);
    EXPECT_EQ(fake.control->eventsDelivered, CPluginWrapper::kMaxEvents);
}
