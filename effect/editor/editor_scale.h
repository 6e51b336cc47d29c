// The editor's size: 100 to 300 per cent of the 450 x 460 panel in steps of 25. Where it
// comes from, first found wins: the host's hint, the user's choice (CALORVANE_UI_SCALE, else
// the stored setting), the desktop (Xft.dpi, else GDK_SCALE), else 100 %; the editor puts
// them together (CalorvaneEditor::resolveScale).
// User-interface thread only (reads the settings store).
#pragma once

#include <optional>
#include <string_view>

// The factors the editor opens at, in per cent: 100, 125, ... 300.
inline constexpr int kMinEditorScalePercent = 100;
inline constexpr int kMaxEditorScalePercent = 300;
inline constexpr int kEditorScaleStepPercent = 25;

// CALORVANE_UI_SCALE's text: a factor ("1.5", "2") or per cent ("150", "175%"), as the
// nearest supported factor; 0 for text that is neither.
int editorScaleFromText(std::string_view text);
// Xft.dpi (the nearest step to dpi / 96), then GDK_SCALE (a whole factor); 0 when neither asks
// for more than 100 %.
int desktopScalePercent(std::optional<double> xftDpi, std::optional<double> gdkScale);

// The user's choice: CALORVANE_UI_SCALE when set and readable, else the stored setting;
// 0 when there is none.
int userScalePercent();

// The editor's size chosen by the user, kept beside the six settings as the string value
// "editorscale" (older builds ignore it and keep it when they write): one of the supported
// factors in per cent, or 0 for "not chosen" (the value is missing or reads "auto"). Anything else
// that is stored (damaged text, absurd numbers) reads as 100.
int readEditorScalePercent();
// 0 stores "auto"; other values are stored as the nearest supported factor. False on failure.
bool writeEditorScalePercent(int percent);
// The supported factor nearest to `percent` (100 at or below it, 300 at or above it, ties to
// the smaller one); 0 for a value that is not a finite positive number.
int nearestEditorScalePercent(double percent);
