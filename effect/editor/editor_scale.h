// The editor's size: 100, 150 or 200 per cent of the 450 x 460 panel. Where it comes from,
// first found wins: the host's hint, the user's choice (CALORVANE_UI_SCALE, else the stored
// setting), the desktop (Xft.dpi, else GDK_SCALE), else 100 %.
// User-interface thread only (reads the settings store and the X server).
#pragma once

#include <optional>
#include <string_view>

// CALORVANE_UI_SCALE's text: a factor ("1.5", "2") or per cent ("150", "200%"), as the
// nearest supported factor; 0 for text that is neither.
int editorScaleFromText(std::string_view text);
// Xft.dpi (>= 192: 200, >= 144: 150), then GDK_SCALE; 0 when neither asks for more than 100 %.
int desktopScalePercent(std::optional<double> xftDpi, std::optional<double> gdkScale);

// The user's choice: CALORVANE_UI_SCALE when set and readable, else the stored setting;
// 0 when there is none.
int userScalePercent();
// The whole order; `hostPercent` is the host's hint (0: none). Each call reads the sources
// anew, so a changed desktop setting counts at the next open.
int resolveEditorScalePercent(int hostPercent);

// The editor's size chosen by the user, kept beside the six settings as the string value
// "editorscale" (older builds ignore it and keep it when they write): 100, 150 or 200 per
// cent, or 0 for "not chosen" (the value is missing or reads "auto"). Anything else that is
// stored (damaged text, absurd numbers) reads as 100.
int readEditorScalePercent();
// 0 stores "auto"; other values are stored as the nearest supported factor. False on failure.
bool writeEditorScalePercent(int percent);
// 100, 150 or 200: the supported factor nearest to `percent` (100 at or below it, ties to the
// smaller one); 0 for a value that is not a finite positive number.
int nearestEditorScalePercent(double percent);
