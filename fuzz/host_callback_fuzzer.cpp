// The callback the effect calls: any opcode, index, value and opt, and a 1,024-byte text from
// the input, for no effect or one with no, an unloaded or a loaded wrapper: no crash, no overrun.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "adapter/framework/plugin_control.h"
#include "adapter/plugin_wrapper.h"
#include "adapter/wrapper_process.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kTextSize = 1024;

struct Effects {
    Effects() : process(std::make_unique<CWrapperKELMProcess>(nullptr, 44100.0)), unloaded(nullptr) {
        check(process->GetWrapper()->IsLoaded());
        unloadedEffect.resvd1 = reinterpret_cast<VstIntPtr>(&unloaded);
    }
    std::unique_ptr<CWrapperProcess> process;
    // During the effect's open the callback already finds the wrapper, not yet loaded.
    CPluginWrapper unloaded;
    AEffect unloadedEffect{};
    AEffect bare{};  // an effect the adapter never set up
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Effects effects;
    // Exactly kTextSize bytes, so a write past the end is caught.
    static const std::unique_ptr<char[]> text = std::make_unique<char[]>(kTextSize);

    FuzzedDataProvider input(data, size);
    AEffect* const targets[] = {nullptr, &effects.bare, &effects.unloadedEffect,
                                effects.process->GetWrapper()->GetEffect()};
    AEffect* effect = targets[input.ConsumeIntegralInRange<int>(0, 3)];
    const auto opcode = input.ConsumeIntegral<VstInt32>();
    const auto index = input.ConsumeIntegral<VstInt32>();
    const auto value = input.ConsumeIntegral<VstIntPtr>();
    const auto optBits = input.ConsumeIntegral<std::uint32_t>();  // any float, NaN included
    float opt = 0;
    std::memcpy(&opt, &optBits, sizeof opt);
    const bool withText = input.ConsumeBool();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    std::memset(text.get(), 0, kTextSize);
    std::memcpy(text.get(), bytes.data(), std::min(bytes.size(), kTextSize - 1));

    const VstIntPtr answer =
        CPluginWrapper::HostCallback(effect, opcode, index, value, withText ? text.get() : nullptr, opt);
    check(std::memchr(text.get(), 0, kTextSize) != nullptr);
    if (opcode == audioMasterGetTime && answer != 0) {
        VstTimeInfo time{};
        std::memcpy(&time, reinterpret_cast<const void*>(answer), sizeof time);
        check(time.sampleRate > 0);
    }
    // An automation the callback forwarded leaves every host control in its range.
    CWrapperProcess& process = *effects.process;
    for (std::int32_t number = 1; number <= process.GetControlCount(); ++number)
        if (const auto* control = dynamic_cast<const CPluginControl_Continuous*>(process.GetControl(number))) {
            const double x = control->ConvertToContinuous(control->GetValue());
            check(std::isfinite(x) && x >= control->GetMinimum() && x <= control->GetMaximum());
        }
    return 0;
}
