// What the desktop says about the size of its pixels: the X server's Xft.dpi resource and the
// GDK_SCALE variable. User-interface thread only (opens a display connection).
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The Xft.dpi entry of an X resource database text ("Xft.dpi:\t192"); nullopt when missing or
// not a positive number.
std::optional<double> parseXftDpi(std::string_view resources);
// Xft.dpi of the display named by DISPLAY; nullopt without a display or the resource.
std::optional<double> displayXftDpi();
// GDK_SCALE as a positive whole factor; nullopt when unset or not one.
std::optional<double> gdkScale();

}  // namespace platform
