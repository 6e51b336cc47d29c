#include "effect/editor/editor_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect/core/global_settings.h"
#include "platform/display_scale.h"

int editorScaleFromText(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '%')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return 0;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value) || value <= 0)
        return 0;
    // Factors are small numbers, per cent values large ones; nothing sensible lies between.
    return nearestEditorScalePercent(value <= 4.0 ? value * 100.0 : value);
}

int desktopScalePercent(std::optional<double> xftDpi, std::optional<double> gdkScale) {
    if (xftDpi) {
        if (*xftDpi >= 192.0) return 200;
        if (*xftDpi >= 144.0) return 150;
    }
    if (gdkScale && *gdkScale >= 2.0) return 200;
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

int resolveEditorScalePercent(int hostPercent) {
    if (hostPercent != 0) return hostPercent;
    if (const int user = userScalePercent(); user != 0) return user;
    const int desktop = desktopScalePercent(platform::displayXftDpi(), platform::gdkScale());
    return desktop != 0 ? desktop : 100;
}
