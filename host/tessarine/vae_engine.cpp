// libVAE.so: the stand-in for the Tessarine engine library. The host loads it before any
// plug-in; a plug-in finds it among the loaded libraries. Besides the engine services a plug-in
// calls, it has a few "VAESim" entries through which the host simulator sets its answers and
// collects what plug-ins registered. Main thread only, like the engine calls it stands for.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using OpenCloseProc = std::int32_t (*)();

std::vector<std::pair<OpenCloseProc, OpenCloseProc>> registrations;
std::map<std::int32_t, std::int32_t> gestaltAnswers = {{0x76717461 /* "vqta" */, 1}};
std::int32_t maximumQuantum = 32;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SetPlugInOpenAndCloseProcs(OpenCloseProc open,
                                                                       OpenCloseProc close) {
    registrations.emplace_back(open, close);
}

// 0 with the answer for a known selector; -1 (and a zero answer) otherwise.
__attribute__((visibility("default"))) std::int32_t FicGestalt(std::int32_t selector,
                                                               std::int32_t* answer) {
    const auto found = gestaltAnswers.find(selector);
    if (answer != nullptr) *answer = found != gestaltAnswers.end() ? found->second : 0;
    return found != gestaltAnswers.end() ? 0 : -1;
}

__attribute__((visibility("default"))) std::int32_t FicGetMaximumKELMQuantum() {
    return maximumQuantum;
}

// Simulator side.
__attribute__((visibility("default"))) void VAESimSetGestalt(std::int32_t selector,
                                                             std::int32_t answer) {
    gestaltAnswers[selector] = answer;
}

__attribute__((visibility("default"))) void VAESimSetMaximumKELMQuantum(std::int32_t frames) {
    maximumQuantum = frames;
}

// Takes the open and close routines registered last (by the library just loaded); 0 when no
// library registered any.
__attribute__((visibility("default"))) std::int32_t VAESimTakeRegistration(OpenCloseProc* open,
                                                                           OpenCloseProc* close) {
    if (registrations.empty()) return 0;
    *open = registrations.back().first;
    *close = registrations.back().second;
    registrations.pop_back();
    return 1;
}
}
