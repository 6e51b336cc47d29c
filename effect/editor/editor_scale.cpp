/*
 * Turns each scale source into one of the supported steps: typed text, the desktop's Xft.dpi and
 * GDK_SCALE, CALORVANE_UI_SCALE ahead of the stored setting, and the stored "editorscale" string.
 * Every size these functions answer is 100 to 300 per cent in steps of 25, or 0 for no answer, so
 * a caller never has to round or range-check what it gets.
 */
#include "effect/editor/editor_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect/model/settings_key.h"
#include "platform/settings_store.h"

int editorScaleFromText(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '%')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return 0;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod must consume the whole copy, so "1.5x" gives 0. "1.5" gives 150, "4" counts as a
    // factor and clamps to 300, and "5" counts as per cent and clamps to 100.
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value) || value <= 0)
        return 0;
    // Factors are small numbers, per cent values large ones; nothing sensible lies between.
    return nearestEditorScalePercent(value <= 4.0 ? value * 100.0 : value);
}

int desktopScalePercent(std::optional<double> xftDpi, std::optional<double> gdkScale) {
    if (xftDpi) {
        // Xft.dpi 144 gives 150 and wins. 96 gives 100, which asks for nothing, so GDK_SCALE is
        // tried next.
        if (const int percent = nearestEditorScalePercent(*xftDpi / 96.0 * 100.0); percent > 100)
            return percent;
    }
    if (gdkScale && *gdkScale >= 2.0) return nearestEditorScalePercent(*gdkScale * 100.0);
    return 0;
}

int userScalePercent() {
    if (const char* text = std::getenv("CALORVANE_UI_SCALE"); text != nullptr && *text != '\0') {
        if (const int percent = editorScaleFromText(text); percent != 0) return percent;
        std::fprintf(stderr,
                     "Calorvane: CALORVANE_UI_SCALE=\"%s\" is not a scale (use 1, 1.5 or 2); "
                     "ignored\n",
                     text);
    }
    return readEditorScalePercent();
}


namespace {
constexpr const char* kEditorScaleName = "editorscale";
}  // namespace

int nearestEditorScalePercent(double percent) {
    if (!std::isfinite(percent) || percent <= 0) return 0;
    if (percent <= kMinEditorScalePercent) return kMinEditorScalePercent;
    if (percent >= kMaxEditorScalePercent) return kMaxEditorScalePercent;
    // Ties go to the smaller step.
    const int below = kMinEditorScalePercent + static_cast<int>((percent - kMinEditorScalePercent) /
                                                                kEditorScaleStepPercent) *
                                                   kEditorScaleStepPercent;
    // below is the step at or under percent. 137.5 gives 125 with 12.5 left, which is not more
    // than half a step, so it stays 125. 140 leaves 15 and rounds up to 150.
    return percent - below > kEditorScaleStepPercent / 2.0 ? below + kEditorScaleStepPercent
                                                           : below;
}

int readEditorScalePercent() {
    const auto values = platform::SettingsStore(kSettingsKey).readAll();
    if (!values) return 0;
    const auto found = values->find(kEditorScaleName);
    if (found == values->end()) return 0;
    const auto* text = std::get_if<std::string>(&found->second);
    if (text == nullptr) return 100;
    if (*text == "auto") return 0;
    // Only what this build writes is taken at its word; a damaged value must not open a
    // window larger than the screen.
    for (int supported = kMinEditorScalePercent; supported <= kMaxEditorScalePercent;
         supported += kEditorScaleStepPercent)
        if (*text == std::to_string(supported)) return supported;
    // Any other spelling, such as "125.0" or "400", lands here.
    return 100;
}

bool writeEditorScalePercent(int percent) {
    // 0 is written as "auto", and 160 is stored as "150". A negative or non-finite value rounds to
    // 0 and returns false without writing.
    const int stored = percent == 0 ? 0 : nearestEditorScalePercent(percent);
    if (percent != 0 && stored == 0) return false;
    return platform::SettingsStore(kSettingsKey)
        .writeString(kEditorScaleName, stored == 0 ? "auto" : std::to_string(stored));
}
