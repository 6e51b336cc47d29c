// The renderer's --set NAME=VALUE: any text is a clear error or a known index with a normalized
// value in [0, 1], at every FineTune range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/render/parameter_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string assignment(reinterpret_cast<const char*>(data), size);
    for (double fineScale : {0.125, 0.25, 0.5, 1.0}) {
        std::string error;
        const auto setting = parseParameterSetting(assignment, fineScale, &error);
        if (setting) {
            if (setting->index < 0 || !(setting->normalized >= 0 && setting->normalized <= 1)) std::abort();
        } else if (error.empty()) {
            std::abort();
        } else if (error.starts_with("--set takes") || error.starts_with("unknown parameter")) {
            break;  // refused before the range is looked at: the other ranges say the same
        }
    }
    parameterIndexByName(assignment);
    return 0;
}
