// Every bitmap of both builds, drawn in groups: a bitmap is drawn together with the bitmaps
// whose pieces it shows or that show pieces of it (the front panel and its strips, the rear
// panel and its strips, the classic build's panel), each picture once.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "resources/art/cairo_handles.h"
#include "resources/art/frame_strip.h"

namespace calorvane::art {

// A bitmap: an opaque RGB24 surface drawn at artScale(), and for the knobs' and meters' film
// strips the frames, drawn into that surface when first asked for.
struct DrawnBitmap {
    DrawnBitmap() = default;
    DrawnBitmap(SurfacePtr whole) : surface(std::move(whole)) {}  // NOLINT: a complete picture
    explicit DrawnBitmap(std::shared_ptr<FrameStrip> strip)
        : surface(cairo_surface_reference(strip->surface())), frames(std::move(strip)) {}
    SurfacePtr surface;
    std::shared_ptr<FrameStrip> frames;  // null: the picture is complete
};

// Bitmaps by id. Ids that show the same picture share one surface.
using BitmapSet = std::map<int, DrawnBitmap>;

// Pictures the film strips draw their frames from, kept in the set under ids of their own
// (negative: no control shows them) so that what the art holds is counted.
inline constexpr int kBareFrontPanel = -19000;
inline constexpr int kBareRearPanel = -19002;

// Draws the group of bitmap `id` into `out` at artScale(), unless `out` has it already
// (the classic panel draws the front group first when `out` lacks it). Ids that are
// not the rear panel's, the classic panel's or a name plate count as the front panel's.
void renderBitmapGroupOf(int id, BitmapSet& out);

}  // namespace calorvane::art
