#pragma once
#include <cstddef>
// Each bitmap is embedded at every supported factor; width and height are in device pixels of
// that factor's picture.
struct EmbeddedBitmap { int id; int width; int height; const unsigned char* png; std::size_t pngSize; int scalePercent = 100; };
// The factors the art is drawn at, in per cent.
inline constexpr int kEmbeddedScalePercents[] = {100, 150, 200};
// nullptr when the id (or the factor) is unknown.
const EmbeddedBitmap* findEmbeddedBitmap(int id, int scalePercent = 100);
