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
// later calls share the same pixels. Every frame of a film strip is drawn. Null for an
// unknown id, a factor the art is not drawn at, or a drawing that failed.
_cairo_surface* drawEditorBitmap(int id, int percent);

// What the editor draws from: the same surface, in which the frames of the knobs' and the
// meters' film strips are drawn only when asked for (drawEditorBitmapFrames). The rest of the
// bitmap is drawn as by drawEditorBitmap. A new reference; null as there.
_cairo_surface* editorBitmapSurface(int id, int percent);
// Any thread. Draws the frames of bitmap `id` at `percent` that overlap the rectangle (in
// points) and are not drawn yet; nothing for a bitmap without lazy frames.
void drawEditorBitmapFrames(int id, int percent, double left, double top, double right,
                            double bottom);

// Bytes of pixels held by the bitmaps drawn so far (of a film strip, the frames drawn), each
// picture counted once.
std::size_t editorArtBytes();
