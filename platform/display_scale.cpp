/*
 * Reads two desktop hints about pixel size and turns each into a positive number or nothing.
 * parseXftDpi walks resource text line by line and keeps the last valid Xft.dpi value,
 * displayXftDpi fetches that text over a short-lived X connection, and gdkScale reads GDK_SCALE
 * directly. Both paths share positiveNumber, which refuses blanks, trailing junk, infinities, NaN
 * and values at or below zero.
 */
#include "platform/display_scale.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/x11_window.h"

namespace platform {

namespace {

// Spaces and tabs go from both ends and a carriage return from the end, so resource text with CRLF
// line ends still matches "Xft.dpi".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<double> positiveNumber(std::string_view text) {
    // The std::string copy gives strtod the terminating zero that a string_view lacks.
    const std::string copy(trimmed(text));
    if (copy.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod must consume the whole trimmed copy: "96px" stops at 'p' and is refused, as are "0"
    // and "-1".
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseXftDpi(std::string_view resources) {
    std::optional<double> found;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        // The last entry wins, as in the resource database.
        if (auto value = positiveNumber(line.substr(colon + 1))) found = value;
    }
    return found;
}

std::optional<double> displayXftDpi() {
    // Without DISPLAY no connection is attempted.
    if (std::getenv("DISPLAY") == nullptr) return std::nullopt;
    Display* display = openDisplay();
    if (display == nullptr) return std::nullopt;
    const char* resources = XResourceManagerString(display);
    std::optional<double> dpi;
    if (resources != nullptr) dpi = parseXftDpi(resources);
    XCloseDisplay(display);
    return dpi;
}

std::optional<double> gdkScale() {
    const char* text = std::getenv("GDK_SCALE");
    if (text == nullptr) return std::nullopt;
    const auto value = positiveNumber(text);
    // "1.5" parses but fails the floor test, so only whole factors such as 2 pass.
    if (!value || *value != std::floor(*value)) return std::nullopt;
    return value;
}

}  // namespace platform
