// The settings-store key both effect builds share: the six machine-wide settings live in it,
// the A and B memories in its subkeys.
#pragma once

inline constexpr const char* kSettingsKey = "SOFTWARE\\Kytheral\\Calorvane20";
