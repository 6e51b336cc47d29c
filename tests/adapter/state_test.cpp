// Saved state through wrapper.so and the host simulator: the effect's own "Complete State"
// chunk (every program's name and values, the current program) and the framework's controls
// chunk, a project round trip, and restores of bad and mutated payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "adapter/framework/control_value.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

constexpr std::int32_t kStateType = 0x416c6c20;     // "All "
constexpr std::int32_t kControlsType = 0x656c636b;  // "elck"
constexpr int kHeader = 56;
constexpr int kPrograms = 31;

void putBig(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 24);
    bytes[at + 1] = static_cast<unsigned char>(value >> 16);
    bytes[at + 2] = static_cast<unsigned char>(value >> 8);
    bytes[at + 3] = static_cast<unsigned char>(value);
}

std::uint32_t getBig(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A chunk as the host hands it: header (total size, type) and payload.
std::vector<unsigned char> chunkOf(std::int32_t type, const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> chunk(kHeader, 0);
    const auto total = static_cast<std::int32_t>(kHeader + payload.size());
    std::memcpy(chunk.data(), &total, 4);
    std::memcpy(chunk.data() + 4, &type, 4);
    chunk.resize(kHeader + payload.size());
    if (!payload.empty()) std::memcpy(chunk.data() + kHeader, payload.data(), payload.size());
    return chunk;
}

// Builds a program-by-program payload: P values and a name per program.
std::vector<unsigned char> statePayload(int params, int programs, float base, int current,
                                        std::uint32_t marker = 0x2001, int padding = 0) {
    std::vector<unsigned char> payload(16 + static_cast<std::size_t>(programs) * (64 + 4 * params) +
                                           static_cast<std::size_t>(padding),
                                       0);
    putBig(payload, 0, static_cast<std::uint32_t>(params));
    putBig(payload, 4, static_cast<std::uint32_t>(programs));
    std::size_t at = 8;
    for (int g = 0; g < programs; ++g) {
        const std::string name = "Stored " + std::to_string(g);
        std::memcpy(payload.data() + at, name.data(), name.size());
        at += 64;
        for (int i = 0; i < params; ++i, at += 4)
            putBig(payload, at,
                   bitsOf(base + 0.01f * static_cast<float>(g) + 0.1f * static_cast<float>(i)));
    }
    at += static_cast<std::size_t>(padding);
    putBig(payload, at, marker);
    putBig(payload, at + 4, static_cast<std::uint32_t>(current));
    return payload;
}

// Everything the effect holds, read through its own dispatcher as its preset browser would.
struct EffectState {
    int current = 0;
    std::vector<std::string> names;
    std::vector<std::vector<float>> values;
    bool operator==(const EffectState& other) const {
        if (current != other.current || names != other.names) return false;
        for (std::size_t g = 0; g < values.size(); ++g)
            for (std::size_t i = 0; i < values[g].size(); ++i)
                if (bitsOf(values[g][i]) != bitsOf(other.values[g][i])) return false;
        return true;
    }
};

EffectState readEffect(AEffect* effect) {
    EffectState state;
    state.current = static_cast<int>(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0));
    for (int g = 0; g < effect->numPrograms; ++g) {
        effect->dispatcher(effect, effSetProgram, 0, g, nullptr, 0);
        char name[64] = {};
        effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0);
        state.names.emplace_back(name);
        std::vector<float> values;
        for (int i = 0; i < effect->numParams; ++i)
            values.push_back(effect->getParameter(effect, i));
        state.values.push_back(values);
    }
    effect->dispatcher(effect, effSetProgram, 0, state.current, nullptr, 0);
    return state;
}

// What a restore of `payload` must leave, worked out from the layout alone; false when the
// payload must be refused. The trailer is the last 8 bytes. Program g's record starts at
// 8 + g * (64 + 4 * stored P); the restore reads the name and as many values as the effect
// has parameters from each record the effect has a program for, and every byte it reads must
// lie before the trailer. Negative counts describe no records. A current program the effect
// lacks leaves it on its program.
bool expectedAfter(const std::vector<unsigned char>& payload, const EffectState& before,
                   EffectState* after) {
    const std::size_t size = payload.size();
    if (size < 12) return false;
    const std::uint32_t marker = getBig(payload, size - 8);
    if (marker != 0x2000 && marker != 0x2001) return false;
    const auto params = static_cast<std::int32_t>(getBig(payload, 0));
    const auto programs = static_cast<std::int32_t>(getBig(payload, 4));
    const auto current = static_cast<std::int32_t>(getBig(payload, size - 4));
    if (params < 0 || programs < 0) return false;
    const int loadedPrograms = static_cast<int>(before.names.size());
    const int loadedParams = before.values.empty() ? 0 : static_cast<int>(before.values[0].size());
    const int readPrograms = std::min(programs, loadedPrograms);
    const int readParams = std::min(params, loadedParams);
    // A handful of records of at most 2^33 bytes each: no overflow in 64 bits.
    const std::int64_t record = 64 + 4 * static_cast<std::int64_t>(params);
    for (int g = 0; g < readPrograms; ++g)
        if (8 + g * record + 64 + 4 * readParams > static_cast<std::int64_t>(size) - 8)
            return false;
    *after = before;
    for (int g = 0; g < readPrograms; ++g) {
        const auto at = static_cast<std::size_t>(8 + g * record);
        char name[kVstMaxProgNameLen + 1] = {};
        std::memcpy(name, payload.data() + at, std::min<std::size_t>(64, kVstMaxProgNameLen));
        after->names[static_cast<std::size_t>(g)] = name;
        auto& values = after->values[static_cast<std::size_t>(g)];
        for (int i = 0; i < readParams; ++i) {
            const float stored =
                floatOf(getBig(payload, at + 64 + 4 * static_cast<std::size_t>(i)));
            // The set filter: finite values only, clamped, and none the effect already holds.
            float& held = values[static_cast<std::size_t>(i)];
            if (std::isfinite(stored) && std::clamp(stored, 0.0f, 1.0f) != held)
                held = std::clamp(stored, 0.0f, 1.0f);
        }
    }
    if (current >= 0 && current < loadedPrograms) after->current = current;
    return true;
}

std::vector<unsigned char> payloadOf(const std::vector<unsigned char>& chunk) {
    return {chunk.begin() + kHeader, chunk.end()};
}

class StateTest : public FakeHostTest {
protected:
    std::unique_ptr<tessarine::HostedProcess> withPrograms(int programs) {
        fake.control->numPrograms = programs;
        auto process = create(code("KCVm"));
        effect = fake.control->last;
        return process;
    }
    AEffect* effect = nullptr;
};

}  // namespace

TEST_F(StateTest, BothChunkTypesAreRegisteredAndTheStateLayoutIsBigEndian) {
    auto process = withPrograms(1);
    ASSERT_NE(process, nullptr);
    const auto types = process->chunkTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], std::make_pair(kControlsType, std::string("Complete Controls State")));
    EXPECT_EQ(types[1], std::make_pair(kStateType, std::string("Complete State")));

    // 4 parameters, 1 program: 16 + 64 + 16 payload bytes.
    EXPECT_EQ(process->chunkSize(kStateType), kHeader + 96);
    const auto chunk = process->saveChunk(kStateType);
    ASSERT_EQ(chunk.size(), static_cast<std::size_t>(kHeader + 96));
    std::int32_t total = 0, type = 0;
    std::memcpy(&total, chunk.data(), 4);
    std::memcpy(&type, chunk.data() + 4, 4);
    EXPECT_EQ(total, kHeader + 96);
    EXPECT_EQ(type, kStateType);
    const auto payload = payloadOf(chunk);
    EXPECT_EQ(std::vector<unsigned char>(payload.begin(), payload.begin() + 8),
              (std::vector<unsigned char>{0, 0, 0, 4, 0, 0, 0, 1}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data() + 8)), "Program 1");
    // Parameter 2 holds 0.5: 3F 00 00 00, after the 64-byte name and two values.
    EXPECT_EQ(getBig(payload, 8 + 64 + 8), 0x3F000000u);
    EXPECT_EQ(getBig(payload, payload.size() - 8), 0x2001u);
    EXPECT_EQ(getBig(payload, payload.size() - 4), 0u);
}

TEST_F(StateTest, AProjectRoundTripsEveryProgramNameAndValueAndTheLiveControls) {
    auto saved = withPrograms(kPrograms);
    ASSERT_NE(saved, nullptr);
    AEffect* first = effect;
    // Every program renamed and given its own values, as a user working presets would.
    for (int g = 0; g < kPrograms; ++g) {
        first->dispatcher(first, effSetProgram, 0, g, nullptr, 0);
        const std::string name = "Mix " + std::to_string(g) + " warm";
        first->dispatcher(first, effSetProgramName, 0, 0, const_cast<char*>(name.c_str()), 0);
        for (int i = 0; i < kFakeParameterCount; ++i)
            first->setParameter(first, i, static_cast<float>(g * kFakeParameterCount + i) / 200.0f);
    }
    first->dispatcher(first, effSetProgram, 0, 17, nullptr, 0);
    // The live program's parameters set from the host side.
    const std::int32_t live[] = {ContinuousToControlValue(0.8, 0, 1), INT32_MAX,
                                 ContinuousToControlValue(0.3, 0, 1),
                                 ContinuousToControlValue(0.61, 0, 1)};
    for (int i = 0; i < kFakeParameterCount; ++i)
        ASSERT_EQ(saved->setControl(i + 2, live[i]), kTessNoError);
    saved->setControl(1, INT32_MAX);  // the master bypass is not part of the saved state
    const EffectState before = readEffect(first);
    std::vector<std::int32_t> controls;
    for (std::int32_t n = 1; n <= saved->controlCount(); ++n)
        controls.push_back(saved->controlValue(n));

    const auto project = saved->saveState();
    ASSERT_EQ(project.size(), 2u);
    for (const auto& chunk : project) ASSERT_FALSE(chunk.bytes.empty());
    EXPECT_EQ(project[1].bytes.size(),
              static_cast<std::size_t>(kHeader + 16 + kPrograms * (64 + 4 * kFakeParameterCount)));

    auto reopened = withPrograms(kPrograms);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(effect, first);
    EXPECT_FALSE(readEffect(effect) == before);
    reopened->clearReportedChanges();
    ASSERT_TRUE(reopened->loadState(project));
    const EffectState after = readEffect(effect);
    EXPECT_EQ(after.current, 17);
    EXPECT_EQ(after.names, before.names);
    for (int g = 0; g < kPrograms; ++g)
        for (int i = 0; i < kFakeParameterCount; ++i)
            EXPECT_EQ(bitsOf(after.values[g][i]), bitsOf(before.values[g][i])) << g << " " << i;
    for (std::int32_t n = 2; n <= reopened->controlCount(); ++n)
        EXPECT_EQ(reopened->controlValue(n), controls[static_cast<std::size_t>(n - 1)]) << n;
    EXPECT_EQ(reopened->controlValue(1), INT32_MIN);    // bypass left alone
    EXPECT_FALSE(reopened->reportedChanges().empty());  // the host heard of the restored values
}

TEST_F(StateTest, RestoresWhatFitsAndFindsEveryRecordAtItsStoredPlace) {
    struct Case {
        const char* what;
        int params, programs, current;
        std::uint32_t marker;
        int padding;
        int selected;  // the program the effect is on afterwards
    };
    const Case cases[] = {
        {"more parameters and programs than loaded", 6, 5, 2, 0x2001, 0, 2},
        {"fewer parameters and programs", 2, 2, 1, 0x2001, 0, 1},
        {"the older marker", 4, 3, 0, 0x2000, 0, 0},
        {"a current program the loaded effect lacks", 4, 6, 5, 0x2001, 0, 0},
        {"one stored program, the current one beyond it", 4, 1, 3, 0x2001, 0, 3},
        {"padding before the trailer", 4, 3, 2, 0x2001, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto process = withPrograms(4);
        ASSERT_NE(process, nullptr);
        const EffectState before = readEffect(effect);
        const auto payload =
            statePayload(c.params, c.programs, 0.2f, c.current, c.marker, c.padding);
        EffectState expected;
        ASSERT_TRUE(expectedAfter(payload, before, &expected));
        ASSERT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, payload)), kTessNoError);
        const EffectState after = readEffect(effect);
        EXPECT_TRUE(after == expected);
        EXPECT_EQ(after.current, c.selected);
        // Without a view, idle counts down the two calls a restore asks for.
        EXPECT_EQ(process->idle(), 1);
        EXPECT_EQ(process->idle(), 0);
        EXPECT_EQ(after.names[0], "Stored 0");
        EXPECT_EQ(after.names[1], c.programs > 1 ? "Stored 1" : "Program 2");
        // The value of program 1's parameter 1 comes from its own record.
        if (c.params > 1 && c.programs > 1) {
            EXPECT_FLOAT_EQ(after.values[1][1], 0.31f);
        }
    }
}

TEST_F(StateTest, PayloadsAreRefusedOnlyWhenTheyCannotBeReadOrApplied) {
    // 4 parameters and 3 programs stored, program 1 current; the effect has 4 programs.
    const auto good = statePayload(4, 3, 0.3f, 1);
    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
        bool restored;
    };
    auto with = [&](std::size_t at, std::uint32_t value) {
        auto payload = good;
        putBig(payload, at, value);
        return payload;
    };
    auto grown = [&](std::size_t bytes) {
        auto payload = good;
        payload.resize(payload.size() + bytes, 0);
        return payload;
    };
    std::vector<Case> cases = {
        {"empty", {}, false},
        {"eleven bytes", std::vector<unsigned char>(good.end() - 11, good.end()), false},
        {"wrong marker", with(good.size() - 8, 0x2002), false},
        {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1), false},
        {"trailer only", std::vector<unsigned char>(good.end() - 12, good.end()), false},
        {"a fourth record over the trailer", with(4, 4), false},
        {"more parameters than bytes", with(0, 5), false},
        {"huge counts", with(0, 0x7fffffff), false},
        {"both counts huge",
         [&] {
             auto payload = with(0, 0x66666666);
             putBig(payload, 4, 0x66666666);
             return payload;
         }(),
         false},
        {"negative program count", with(4, 0xffffffff), false},
        {"negative parameter count", with(0, 0xffffffff), false},
        {"counts wrapping to the length", with(0, 0x40000000), false},
        {"bytes after the trailer", grown(4), false},
        {"the good payload", good, true},
        {"a current program beyond the stored ones that the effect has", with(good.size() - 4, 3),
         true},
        {"a current program the effect lacks", with(good.size() - 4, 9), true},
        {"a negative current program", with(good.size() - 4, 0xffffffff), true},
        {"no programs stored", statePayload(4, 0, 0.3f, 2), true},
        {"padding before the trailer", statePayload(4, 3, 0.45f, 2, 0x2001, 12), true},
    };
    auto process = withPrograms(4);
    ASSERT_NE(process, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to a known state first, so that every restore changes something.
        const auto reset = statePayload(4, 4, 0.6f, 0);
        ASSERT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, reset)), kTessNoError);
        const EffectState before = readEffect(effect);
        EffectState expected;
        ASSERT_EQ(expectedAfter(c.payload, before, &expected), c.restored);
        EXPECT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, c.payload)),
                  c.restored ? kTessNoError : kTessFailed);
        EXPECT_TRUE(readEffect(effect) == (c.restored ? expected : before));
    }
    const EffectState before = readEffect(effect);
    // A header that does not state the size handed over, or names another type.
    auto chunk = chunkOf(kStateType, good);
    chunk.push_back(0);
    EXPECT_EQ(process->loadChunk(kStateType, chunk), kTessFailed);
    EXPECT_EQ(process->loadChunk(kStateType, chunkOf(kControlsType, good)), kTessFailed);
    EXPECT_EQ(process->loadChunk(kControlsType, chunkOf(kControlsType, {0, 0, 0, 1, 0, 0, 0, 9})),
              kTessFailed);
    EXPECT_TRUE(readEffect(effect) == before);
}

TEST_F(StateTest, ABlockedParameterKeepsItsValueAcrossARestore) {
    auto process = withPrograms(1);
    ASSERT_NE(process, nullptr);
    // The effect automates parameter 2 outside [0, 1]: blocked for good.
    fake.callHost(audioMasterAutomate, 2, 0, nullptr, 1.5f);
    const float held = effect->getParameter(effect, 2);
    const auto payload = statePayload(4, 1, 0.05f, 0);
    ASSERT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, payload)), kTessNoError);
    EXPECT_EQ(effect->getParameter(effect, 2), held);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.15f);
}

TEST_F(StateTest, MutatedPayloadsNeverCrashAndApplyWhollyOrNotAtAll) {
    auto process = withPrograms(kPrograms);
    ASSERT_NE(process, nullptr);
    const auto saved = payloadOf(process->saveChunk(kStateType));
    ASSERT_EQ(saved.size(),
              static_cast<std::size_t>(16 + kPrograms * (64 + 4 * kFakeParameterCount)));
    std::mt19937 random(20261212);
    auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    int accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        auto payload = saved;
        switch (round % 5) {
            case 0:  // random bytes anywhere
                for (int n = 1 + static_cast<int>(pick(8)); n > 0; --n)
                    payload[pick(payload.size())] = static_cast<unsigned char>(pick(256));
                break;
            case 1:  // cut short or grown
                payload.resize(pick(payload.size() + 200), static_cast<unsigned char>(pick(256)));
                break;
            case 2:  // the counts
                putBig(payload, pick(2) * 4,
                       pick(2) != 0 ? static_cast<std::uint32_t>(pick(64))
                                    : static_cast<std::uint32_t>(random()));
                break;
            case 3:  // the trailer: marker or current program
                if (payload.size() >= 8)
                    putBig(payload, payload.size() - 8 + pick(2) * 4,
                           pick(2) != 0 ? 0x2000 + static_cast<std::uint32_t>(pick(3))
                                        : static_cast<std::uint32_t>(pick(40)));
                break;
            default:  // values, including NaN and out of range, in a random program
                for (int n = 1 + static_cast<int>(pick(6)); n > 0; --n) {
                    const std::size_t at = 8 + pick(kPrograms) * (64 + 4 * kFakeParameterCount) +
                                           64 + 4 * pick(kFakeParameterCount);
                    const float values[] = {NAN, -1.0f, 2.0f, 0.125f, INFINITY};
                    putBig(payload, at, bitsOf(values[pick(5)]));
                }
                break;
        }
        const EffectState before = readEffect(effect);
        EffectState expected;
        const bool valid = expectedAfter(payload, before, &expected);
        const TessStatus status = process->loadChunk(kStateType, chunkOf(kStateType, payload));
        ASSERT_EQ(status, valid ? kTessNoError : kTessFailed) << "round " << round;
        ASSERT_TRUE(readEffect(effect) == (valid ? expected : before)) << "round " << round;
        (valid ? accepted : refused) += 1;
    }
    // Both paths were exercised in earnest.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(refused, 500);
}

// An effect that keeps its state in chunks: its chunk and the trailer, whatever the chunk's
// size next to the program-by-program size (256 bytes for 4 parameters and 3 programs).
TEST_F(StateTest, ProgramChunksOfAnySizeRoundTripThroughTheAdapter) {
    for (const int size : {10, 248, 600}) {
        SCOPED_TRACE(size);
        fake.control->chunkSize = size;
        fake.control->chunkSeed = 17;
        auto saved = withPrograms(3);
        ASSERT_NE(saved, nullptr);
        effect->dispatcher(effect, effSetProgram, 0, 2, nullptr, 0);
        EXPECT_EQ(saved->chunkSize(kStateType), kHeader + size + 8);
        const auto payload = payloadOf(saved->saveChunk(kStateType));
        ASSERT_EQ(payload.size(), static_cast<std::size_t>(size + 8));
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(payload[static_cast<std::size_t>(i)], static_cast<unsigned char>(17 + i))
                << i;
        EXPECT_EQ(getBig(payload, static_cast<std::size_t>(size)), 0x2001u);
        EXPECT_EQ(getBig(payload, static_cast<std::size_t>(size) + 4), 2u);

        fake.control->chunkSize = 5;
        fake.control->chunkSeed = 200;
        auto reopened = withPrograms(3);
        ASSERT_NE(reopened, nullptr);
        fake.control->setChunkCalls = 0;
        ASSERT_EQ(reopened->loadChunk(kStateType, chunkOf(kStateType, payload)), kTessNoError);
        EXPECT_EQ(fake.control->setChunkCalls, 1);
        void* data = nullptr;
        const auto length = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0);
        ASSERT_EQ(length, size);
        EXPECT_EQ(std::memcmp(data, payload.data(), static_cast<std::size_t>(size)), 0);
        EXPECT_EQ(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0), 2);
        // Saved again, the very bytes it was given.
        EXPECT_EQ(payloadOf(reopened->saveChunk(kStateType)), payload);
    }
}

// The effect asks for idle time (audioMasterIdle): the group gives every process its idle,
// which here counts down the two idle calls a restore asks for.
TEST_F(StateTest, AnIdleRequestFromTheEffectGivesTheProcessesTheirIdle) {
    auto process = withPrograms(1);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, statePayload(4, 1, 0.2f, 0))),
              kTessNoError);
    EXPECT_EQ(fake.callHost(audioMasterIdle, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(process->idle(), 0);  // 2, one from the request, one from this idle
}

TEST(RealEffectState, SavesThreeHundredFourBytesAndAProjectReopensAsItWas) {
    auto library = openHost(ADAPTER_REAL_WRAPPER);
    ASSERT_NE(library, nullptr);
    auto saved = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(saved, nullptr);
    const auto fresh = payloadOf(saved->saveChunk(kStateType));
    ASSERT_EQ(fresh.size() + kHeader, 304u);
    EXPECT_EQ(std::vector<unsigned char>(fresh.begin(), fresh.begin() + 8),
              (std::vector<unsigned char>{0, 0, 0, 0x2A, 0, 0, 0, 1}));
    EXPECT_EQ(std::vector<unsigned char>(fresh.end() - 8, fresh.end()),
              (std::vector<unsigned char>{0, 0, 0x20, 0x01, 0, 0, 0, 0}));

    // Every parameter moved from the host, then the preset renamed (a stored name).
    for (std::int32_t n = 2; n <= saved->controlCount(); ++n)
        saved->setControl(n, ContinuousToControlValue(static_cast<double>(n % 9) / 8.0, 0, 1));
    auto project = saved->saveState();
    ASSERT_EQ(project.size(), 2u);
    auto& state = project[1].bytes;
    ASSERT_EQ(state.size(), 304u);
    std::memset(state.data() + kHeader + 8, 0, 64);
    std::memcpy(state.data() + kHeader + 8, "Night Bus", 9);
    std::vector<std::int32_t> controls;
    for (std::int32_t n = 1; n <= saved->controlCount(); ++n)
        controls.push_back(saved->controlValue(n));

    auto reopened = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(payloadOf(reopened->saveChunk(kStateType)), payloadOf(state));
    ASSERT_TRUE(reopened->loadState(project));
    // Saved again, the reopened instance gives the very bytes that were loaded.
    const auto again = reopened->saveChunk(kStateType);
    EXPECT_EQ(again, state);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.data() + kHeader + 8)), "Night Bus");
    for (std::int32_t n = 1; n <= reopened->controlCount(); ++n)
        EXPECT_EQ(reopened->controlValue(n), controls[static_cast<std::size_t>(n - 1)]) << n;
}
