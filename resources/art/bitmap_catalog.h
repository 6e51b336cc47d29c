// Every bitmap of both builds, drawn in groups: a bitmap is drawn together with the bitmaps
// whose pieces it shows or that show pieces of it (the front panel and its strips, the rear
// panel and its strips, the classic build's panel), each picture once.
#pragma once

#include <map>

#include "resources/art/cairo_handles.h"

namespace calorvane::art {

// Opaque RGB24 surfaces by bitmap id, drawn at artScale(). Ids that show the same picture
// share one surface.
using BitmapSet = std::map<int, SurfacePtr>;

// Draws the group of bitmap `id` into `out` at artScale(), unless `out` has it already
// (the classic panel draws the front group first when `out` lacks it). Ids that are
// not the rear panel's, the classic panel's or a name plate count as the front panel's.
void renderBitmapGroupOf(int id, BitmapSet& out);

}  // namespace calorvane::art
