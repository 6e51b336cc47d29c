// Test support: the host simulator with wrapper.so, either the real one (beside the real
// effect) or its copy beside the stand-in effect, whose control record the test reads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/tessarine/tessarine_host.h"
#include "platform/module.h"
#include "tests/adapter/fake_effect/fake_effect_control.h"

inline std::string fakeBundleWrapper() { return std::string(ADAPTER_FAKE_BUNDLE) + "/wrapper.so"; }
inline std::string fakeEffectPath() {
    return std::string(ADAPTER_FAKE_BUNDLE) + "/KYT Calorvane2.so";
}

// The stand-in effect's library, opened by the test at the path the adapter resolves.
struct FakeEffectLibrary {
    FakeEffectLibrary() {
        std::string error;
        module = platform::Module::open(fakeEffectPath(), &error);
        EXPECT_NE(module, nullptr) << error;
        if (module == nullptr) return;
        control = reinterpret_cast<FakeEffectControlProc>(module->symbol("fakeEffectControl"))();
        callHost = reinterpret_cast<FakeEffectCallHostProc>(module->symbol("fakeEffectCallHost"));
        *control = FakeEffectControl{};
    }
    std::unique_ptr<platform::Module> module;
    FakeEffectControl* control = nullptr;
    FakeEffectCallHostProc callHost = nullptr;
};

inline std::unique_ptr<tessarine::PlugInLibrary> openHost(const std::string& wrapper) {
    std::string error;
    auto library = tessarine::PlugInLibrary::open(wrapper, TESSARINE_ENGINE_FOLDER, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

inline std::int32_t code(const char (&text)[5]) { return fourCharCode(text); }

class FakeHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(fake.control, nullptr);
        library = openHost(fakeBundleWrapper());
        ASSERT_NE(library, nullptr);
    }
    std::unique_ptr<tessarine::HostedProcess> create(std::int32_t plugInCode, double rate = 44100) {
        TessStatus status = 0;
        auto process = library->createProcess(library->typeIndex(plugInCode), rate, &status);
        EXPECT_EQ(status, kTessNoError);
        return process;
    }
    void TearDown() override { library.reset(); }

    FakeEffectLibrary fake;
    std::unique_ptr<tessarine::PlugInLibrary> library;
};

// A stereo signal whose every sample is distinct: frame k holds k + 1 (left) and -(k + 1).
inline std::vector<float> ramp(std::size_t frames, float sign = 1.0f, std::size_t start = 0) {
    std::vector<float> samples(frames);
    for (std::size_t k = 0; k < frames; ++k) samples[k] = sign * static_cast<float>(start + k + 1);
    return samples;
}
