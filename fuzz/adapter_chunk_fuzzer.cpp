// Saved state handed back by the host: any bytes as the "Complete State" or the controls chunk
// are refused with nothing changed, or applied; every control and effect value then in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adapter/framework/chunk_data.h"
#include "adapter/framework/plugin_control.h"
#include "adapter/framework/routine_table.h"
#include "adapter/plugin_wrapper.h"
#include "adapter/wrapper_process.h"
#include "platform/module.h"
#include "tests/adapter/fake_effect/fake_effect_control.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

using SetChunkProc = TessStatus (*)(TessProcess, std::int32_t, const void*, std::int32_t);
using GetChunkProc = TessStatus (*)(TessProcess, std::int32_t, void*, std::int32_t);
using GetChunkSizeProc = TessStatus (*)(TessProcess, std::int32_t, std::int32_t*);

// Everything a chunk can change: the controls, the effect's programs and its current values.
struct State {
    std::vector<std::int32_t> controls;
    std::vector<unsigned char> complete;
    std::vector<float> parameters;
    bool operator==(const State&) const = default;
};

struct Adapter {
    Adapter() {
        // The adapter opens the same library by the same name and gets this instance of it.
        std::string error;
        effectLibrary = platform::Module::open(kEffectLibraryName, &error);
        check(effectLibrary != nullptr);
        auto* control = reinterpret_cast<FakeEffectControlProc>(effectLibrary->symbol("fakeEffectControl"))();
        control->numPrograms = 4;  // the state walks every program
        process = std::make_unique<CWrapperKELMProcess>(nullptr, 44100.0);
        check(process->GetWrapper()->IsLoaded());
        setChunk = reinterpret_cast<SetChunkProc>(GetRoutine(kRoutineSetChunk));
        getChunk = reinterpret_cast<GetChunkProc>(GetRoutine(kRoutineGetChunk));
        getChunkSize = reinterpret_cast<GetChunkSizeProc>(GetRoutine(kRoutineGetChunkSize));
        for (const std::int32_t type : {kCompleteStateChunkType, kControlsChunkType}) saved.push_back(chunk(type));
        first = state();
    }

    TessProcess handle() { return static_cast<CProcess*>(process.get()); }

    std::vector<unsigned char> chunk(std::int32_t type) {
        std::int32_t size = 0;
        check(getChunkSize(handle(), type, &size) == kTessNoError && size >= kChunkHeaderSize);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        check(getChunk(handle(), type, bytes.data(), size) == kTessNoError);
        return bytes;
    }

    State state() {
        State now;
        for (std::int32_t number = 1; number <= process->GetControlCount(); ++number)
            now.controls.push_back(process->GetControlValue(number));
        now.complete = chunk(kCompleteStateChunkType);
        CPluginWrapper* wrapper = process->GetWrapper();
        for (int index = 0; index < wrapper->GetNumParameters(); ++index)
            now.parameters.push_back(wrapper->GetParameter(index));
        return now;
    }

    // Back to the state after construction, through the chunks saved then.
    void restore() {
        for (const auto& bytes : saved)
            check(setChunk(handle(), ChunkType(bytes.data()), bytes.data(),
                           static_cast<std::int32_t>(bytes.size())) == kTessNoError);
    }

    void checkValues() {
        for (std::int32_t number = 1; number <= process->GetControlCount(); ++number) {
            const CPluginControl* control = process->GetControl(number);
            const std::int32_t value = control->GetValue();
            if (const auto* continuous = dynamic_cast<const CPluginControl_Continuous*>(control)) {
                const double x = continuous->ConvertToContinuous(value);
                check(std::isfinite(x) && x >= continuous->GetMinimum() && x <= continuous->GetMaximum());
            }
            char text[16];
            std::memset(text, 1, sizeof text);
            control->GetValueString(value, text, sizeof text);
            check(std::memchr(text, 0, sizeof text) != nullptr);
        }
        CPluginWrapper* wrapper = process->GetWrapper();
        for (int index = 0; index < wrapper->GetNumParameters(); ++index) {
            const float value = wrapper->GetParameter(index);
            check(value >= 0.0f && value <= 1.0f);
        }
    }

    std::unique_ptr<platform::Module> effectLibrary;
    std::unique_ptr<CWrapperProcess> process;
    SetChunkProc setChunk = nullptr;
    GetChunkProc getChunk = nullptr;
    GetChunkSizeProc getChunkSize = nullptr;
    std::vector<std::vector<unsigned char>> saved;
    State first;
};

}  // namespace

// The first byte picks the chunk type (the effect's, the controls', or the next four bytes) and
// whether the rest is the whole chunk as given, or a payload behind a header that states the
// type asked for and the size given, which is what a host sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Adapter adapter;
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    ++data;
    --size;
    std::int32_t type = (choice & 3) == 0 ? kCompleteStateChunkType : kControlsChunkType;
    if ((choice & 3) == 3) {
        if (size < 4) return 0;
        std::memcpy(&type, data, 4);
        data += 4;
        size -= 4;
    }
    std::vector<unsigned char> chunk;
    if ((choice & 4) != 0) {
        chunk.assign(data, data + size);
    } else {
        chunk.resize(kChunkHeaderSize + size);
        WriteChunkHeader(chunk.data(), static_cast<std::int32_t>(chunk.size()), type, 0, "");
        if (size > 0) std::memcpy(chunk.data() + kChunkHeaderSize, data, size);
    }
    // Exactly the bytes given, so reading past them is caught.
    const auto bytes = std::make_unique<unsigned char[]>(chunk.size());
    if (!chunk.empty()) std::memcpy(bytes.get(), chunk.data(), chunk.size());

    const State before = adapter.state();
    const TessStatus status =
        adapter.setChunk(adapter.handle(), type, chunk.empty() ? nullptr : bytes.get(),
                         static_cast<std::int32_t>(chunk.size()));
    const bool ours = type == kCompleteStateChunkType || type == kControlsChunkType;
    if (status != kTessNoError || !ours) check(adapter.state() == before);
    adapter.checkValues();
    if (status == kTessNoError && ours) {
        adapter.restore();
        check(adapter.state() == adapter.first);
    }
    return 0;
}
