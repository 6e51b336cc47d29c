// The editor's bitmaps, drawn at run time by the art code (resources/art/) at the factor the
// editor shows them at, when first asked for, and kept for the life of the process.
#pragma once

#include <cstddef>
#include <span>

struct _cairo_surface;

// A bitmap's size in points: its size in device pixels at 100 %.
struct EditorBitmapSize {
    int id;
    int width;
    int height;
};

// Every bitmap of both builds, by id.
std::span<const EditorBitmapSize> editorBitmaps();
// nullptr when the id is unknown.
const EditorBitmapSize* findEditorBitmap(int id);

// The factors the art is drawn at: 100 to 300 per cent in steps of 25.
inline constexpr int kMinArtPercent = 100;
inline constexpr int kMaxArtPercent = 300;
inline constexpr int kArtPercentStep = 25;
// The art's factor for a window of `scale` device pixels per point: the nearest step, within
// the range; 100 for a scale that is not a finite number.
int artPercentFor(double scale);

// Any thread. Bitmap `id` drawn at `percent` (one of the art's factors): an opaque RGB24 cairo
// image surface of its size times the factor (rounded to whole pixels), with that device
// scale; a new reference, which the caller releases. The first call for a bitmap at a factor
// draws it and the bitmaps drawn with it (the panel and the strips that carry its pieces);
// later calls share the same pixels. Null for an unknown id, a factor the art is not drawn at,
// or a drawing that failed.
_cairo_surface* drawEditorBitmap(int id, int percent);

// Bytes of pixels held by the bitmaps drawn so far, each picture counted once.
std::size_t editorArtBytes();
