// Fields shared with the editor: written by the audio thread, read (and the over flags
// cleared) by the editor's idle. Relaxed atomics: plain-field behaviour without data races.
#pragma once

#include <atomic>

struct MeterFields {
    std::atomic<float> meterL{0};
    std::atomic<float> meterR{0};
    std::atomic<float> overL{0};
    std::atomic<float> overR{0};
    std::atomic<int> meterEnabled{0};
};
