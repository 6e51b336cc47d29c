// Resident memory per processed instance: the growth of this process's resident set over 64
// instances of the built plug-in, each set to three bands and FAT at 44.1 kHz and run for 400
// blocks of 512 frames of noise, so every buffer it touches is counted. One instance is made
// first, so that the library's own pages are not.
//   calorvane-instance-memory [PLUGIN]   (default: the plug-in built beside this program)
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effect/model/param_index.h"
#include "host/vst_host.h"

namespace {

constexpr int kInstances = 64;
constexpr int kBlocks = 400;
constexpr int kFrames = 512;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : CALORVANE_BENCH_PLUGIN;
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 0.3f);
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    for (std::size_t i = 0; i < inL.size(); ++i) {
        inL[i] = noise(random);
        inR[i] = noise(random);
    }
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};

    std::vector<std::unique_ptr<host::VstPlugin>> instances;
    const auto addProcessedInstance = [&] {
        std::string error;
        auto plugin = host::VstPlugin::load(path, host::HostConfig{}, &error);
        if (!plugin) {
            std::fprintf(stderr, "calorvane-instance-memory: cannot load %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        plugin->setSampleRate(44100);
        plugin->setBlockSize(kFrames);
        plugin->setParameter(Param::Mode, 1);  // three bands
        plugin->setParameter(Param::FAT, 1);
        plugin->resume();
        for (int block = 0; block < kBlocks; ++block) plugin->process(inputs, outputs, kFrames);
        instances.push_back(std::move(plugin));
        return true;
    };

    if (!addProcessedInstance()) return 1;
    const long before = residentKiB();
    for (int i = 0; i < kInstances; ++i)
        if (!addProcessedInstance()) return 1;
    const long after = residentKiB();
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "calorvane-instance-memory: /proc/self/status has no VmRSS line\n");
        return 1;
    }
    std::printf("%.1f KiB resident per processed instance (three bands, FAT, 44.1 kHz; %d instances)\n",
                static_cast<double>(after - before) / kInstances, kInstances);
    return 0;
}
