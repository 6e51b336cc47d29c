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
                                        std::uint32_t marker = 0x2001) {
    std::vector<unsigned char> payload(16 + static_cast<std::size_t>(programs) * (64 + 4 * params),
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

// What a restore of `payload` must leave, worked out independently of the adapter; false when
// the payload must be refused.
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
    const std::int64_t record = 64 + 4 * static_cast<std::int64_t>(params);
    // In double: the product of two large counts does not fit 64 bits.
    if (16 + static_cast<double>(record) * programs != static_cast<double>(size)) return false;
    if (current < 0 || (programs > 0 && current >= programs)) return false;
    *after = before;
    const int loadedPrograms = static_cast<int>(before.names.size());
    for (int g = 0; g < std::min(programs, loadedPrograms); ++g) {
        const std::size_t at = 8 + static_cast<std::size_t>(g * record);
        char name[kVstMaxProgNameLen + 1] = {};
        std::memcpy(name, payload.data() + at, std::min<std::size_t>(64, kVstMaxProgNameLen));
        after->names[static_cast<std::size_t>(g)] = name;
        auto& values = after->values[static_cast<std::size_t>(g)];
        for (int i = 0; i < std::min<int>(params, static_cast<int>(values.size())); ++i) {
            const float stored =
                floatOf(getBig(payload, at + 64 + 4 * static_cast<std::size_t>(i)));
            // The set filter: finite values only, clamped, and none the effect already holds.
            float& held = values[static_cast<std::size_t>(i)];
            if (std::isfinite(stored) && std::clamp(stored, 0.0f, 1.0f) != held)
                held = std::clamp(stored, 0.0f, 1.0f);
        }
    }
    if (current < loadedPrograms) after->current = current;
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
    };
    const Case cases[] = {
        {"more parameters and programs than loaded", 6, 5, 2, 0x2001},
        {"fewer parameters and programs", 2, 2, 1, 0x2001},
        {"the older marker", 4, 3, 0, 0x2000},
        {"a current program the loaded effect lacks", 4, 5, 4, 0x2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto process = withPrograms(3);
        ASSERT_NE(process, nullptr);
        const EffectState before = readEffect(effect);
        const auto payload = statePayload(c.params, c.programs, 0.2f, c.current, c.marker);
        EffectState expected;
        ASSERT_TRUE(expectedAfter(payload, before, &expected));
        ASSERT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, payload)), kTessNoError);
        EXPECT_TRUE(readEffect(effect) == expected);
        // Without a view, idle counts down the two calls a restore asks for.
        EXPECT_EQ(process->idle(), 1);
        EXPECT_EQ(process->idle(), 0);
        EXPECT_EQ(expected.names[1], c.programs > 1 ? "Stored 1" : "Program 2");
        // The value of program 1's parameter 1 comes from its own record.
        if (c.params > 1 && c.programs > 1) {
            EXPECT_FLOAT_EQ(readEffect(effect).values[1][1], 0.31f);
        }
    }
}

TEST_F(StateTest, BadPayloadsChangeNothingAndReportFailure) {
    const auto good = statePayload(4, 3, 0.3f, 1);
    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
    };
    auto with = [&](std::size_t at, std::uint32_t value) {
        auto payload = good;
        putBig(payload, at, value);
        return payload;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"eleven bytes", std::vector<unsigned char>(good.end() - 11, good.end())},
        {"wrong marker", with(good.size() - 8, 0x2002)},
        {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"trailer only", std::vector<unsigned char>(good.end() - 12, good.end())},
        {"more programs than bytes", with(4, 4)},
        {"more parameters than bytes", with(0, 5)},
        {"huge counts", with(0, 0x7fffffff)},
        {"both counts huge", [&] {
             auto payload = with(0, 0x66666666);
             putBig(payload, 4, 0x66666666);
             return payload;
         }()},
        {"negative count", with(4, 0xffffffff)},
        {"counts wrapping to the length", with(0, 0x40000000)},
        {"negative current program", with(good.size() - 4, 0xffffffff)},
        {"current program beyond the stored ones", with(good.size() - 4, 3)},
    };
    auto process = withPrograms(3);
    ASSERT_NE(process, nullptr);
    const EffectState before = readEffect(effect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectState unused;
        ASSERT_FALSE(expectedAfter(c.payload, before, &unused));
        EXPECT_EQ(process->loadChunk(kStateType, chunkOf(kStateType, c.payload)), kTessFailed);
        EXPECT_TRUE(readEffect(effect) == before);
    }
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
