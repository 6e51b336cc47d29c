/*
 * Hands out the editor's bitmaps as cairo surfaces, drawing each group on first request and
 * caching it per art factor in one process-wide map behind a single mutex. Each public call takes
 * the lock and goes through drawnBitmap, which validates the id and factor and draws the bitmap's
 * group if needed. ArtScale holds the art factor for the length of any drawing. The size table and
 * artPercentFor need no lock.
 */
#include "resources/bitmap_resources.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "resources/art/bitmap_catalog.h"

namespace {

// One row per id. findEditorBitmap scans the rows in order, and drawnBitmap refuses any id missing
// here before it draws anything.
constexpr EditorBitmapSize kSizes[] = {
    {19000, 450, 460},  {19002, 450, 445},  {19003, 136, 7070}, {19004, 136, 7070},
    {19005, 40, 150},   {19006, 40, 100},   {19008, 60, 5050},  {19009, 1243, 930},
    {19010, 60, 5656},  {19012, 60, 5656},  {19013, 60, 5050},  {19014, 36, 80},
    {19015, 36, 80},    {19016, 51, 192},   {19017, 38, 80},    {19018, 130, 58},
    {19019, 130, 58},   {19020, 88, 22},    {19021, 9, 306},    {19024, 60, 5656},
    {19026, 21, 126},   {19032, 30, 1530},  {19033, 15, 58},    {19034, 38, 80},
    {19035, 25, 50},    {19036, 25, 50},    {19037, 25, 50},    {19100, 450, 460},
    {19114, 36, 80},    {19991, 12, 56},    {19992, 12, 56},    {19993, 12, 56},
    {19994, 12, 56},    {19995, 12, 56},    {19996, 12, 56},    {19997, 31, 70},
    {19998, 12, 56},    {19999, 12, 56},
};

// Every factor's bitmaps drawn so far. The art is only ever read once drawn, so the surfaces
// are shared by reference; drawing happens under the lock, so two editors opening at once
// draw a group once.
struct DrawnArt {
    std::mutex guard;
    // Keyed by factor in per cent. Nothing here erases an entry, so each factor's set lives as
    // long as the process.
    std::map<int, calorvane::art::BitmapSet> byPercent;
};

DrawnArt& drawnArt() {
    static DrawnArt art;
    return art;
}

bool isArtPercent(int percent) {
    // Only the exact drawn factors pass: 125 passes, 130 fails the step test and 325 fails the
    // range.
    return percent >= kMinArtPercent && percent <= kMaxArtPercent &&
           percent % kArtPercentStep == 0;
}

}  // namespace

std::span<const EditorBitmapSize> editorBitmaps() { return kSizes; }

const EditorBitmapSize* findEditorBitmap(int id) {
    for (const EditorBitmapSize& size : kSizes)
        if (size.id == id) return &size;
    return nullptr;
}

int artPercentFor(double scale) {
    if (!std::isfinite(scale)) return kMinArtPercent;
    // Rounds to the nearest step, halves away from zero. A scale of 1.4 gives 5.6 steps, so 150;
    // 1.125 gives 4.5 steps, so 125.
    const double steps = std::round(scale * 100.0 / kArtPercentStep);
    const double percent = steps * kArtPercentStep;
    // Clamps after rounding: 0.5 gives 50 and returns 100, and 3.5 gives 350 and returns 300.
    if (percent <= kMinArtPercent) return kMinArtPercent;
    if (percent >= kMaxArtPercent) return kMaxArtPercent;
    return static_cast<int>(percent);
}

namespace {

// Sets the calling thread's art factor while it lives: the art code draws at that factor.
class ArtScale {
public:
    // Saves the current factor for the destructor to restore, so a nested scope leaves the outer
    // factor as it was.
    explicit ArtScale(int percent) : saved(calorvane::art::artScale()) {
        calorvane::art::artScale() = percent / 100.0;
    }
    ~ArtScale() { calorvane::art::artScale() = saved; }
    ArtScale(const ArtScale&) = delete;
    ArtScale& operator=(const ArtScale&) = delete;

private:
    double saved;
};

// The bitmap, its group drawn if it was not; null for an unknown id or factor. Under the lock.
calorvane::art::DrawnBitmap* drawnBitmap(DrawnArt& art, int id, int percent) {
    // Validates before touching the map, so a bad id or factor never creates an empty set;
    // operator[] then creates the factor's set on its first use.
    if (findEditorBitmap(id) == nullptr || !isArtPercent(percent)) return nullptr;
    calorvane::art::BitmapSet& set = art.byPercent[percent];
    // Draws the whole group holding id only when id is absent; members drawn with an earlier group
    // are reused. The second lookup gives null if the group did not produce id.
    if (!set.contains(id)) {
        const ArtScale scale(percent);
        calorvane::art::renderBitmapGroupOf(id, set);
    }
    const auto found = set.find(id);
    return found != set.end() ? &found->second : nullptr;
}

_cairo_surface* reference(const calorvane::art::DrawnBitmap* bitmap) {
    if (bitmap == nullptr) return nullptr;
    cairo_surface_t* surface = bitmap->surface.get();
    // Flushes pending drawing so the pixels are complete before they are read, then refuses a
    // surface in an error state.
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    // The cache keeps its own reference; the caller must release this one with
    // cairo_surface_destroy.
    return cairo_surface_reference(surface);
}

}  // namespace

_cairo_surface* drawEditorBitmap(int id, int percent) {
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    calorvane::art::DrawnBitmap* bitmap = drawnBitmap(art, id, percent);
    // Unlike editorBitmapSurface, this finishes every lazy frame first, at the same factor, so the
    // returned strip is whole.
    if (bitmap != nullptr && bitmap->frames != nullptr && !bitmap->frames->complete()) {
        const ArtScale scale(percent);
        bitmap->frames->drawAll();
    }
    return reference(bitmap);
}

_cairo_surface* editorBitmapSurface(int id, int percent) {
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    return reference(drawnBitmap(art, id, percent));
}

void drawEditorBitmapFrames(int id, int percent, double left, double top, double right,
                            double bottom) {
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    calorvane::art::DrawnBitmap* bitmap = drawnBitmap(art, id, percent);
    // Sets the factor only when there are frames still to draw.
    if (bitmap == nullptr || bitmap->frames == nullptr || bitmap->frames->complete()) return;
    const ArtScale scale(percent);
    bitmap->frames->drawFramesIn(left, top, right, bottom);
}

std::size_t editorArtBytes() {
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    std::set<cairo_surface_t*> counted;
    std::size_t bytes = 0;
    for (const auto& [percent, set] : art.byPercent) {
        for (const auto& [id, bitmap] : set) {
            cairo_surface_t* surface = bitmap.surface.get();
            // Several entries can share one surface, so each surface pointer is counted only once.
            if (!counted.insert(surface).second) continue;
            // A lazy strip counts only its drawn frames. Any other bitmap counts stride times
            // height: a 450 by 460 bitmap at 200 per cent has a stride of 3600 bytes and 920 rows,
            // so 3,312,000 bytes.
            bytes += bitmap.frames != nullptr
                         ? bitmap.frames->drawnBytes()
                         : static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                               static_cast<std::size_t>(cairo_image_surface_get_height(surface));
        }
    }
    return bytes;
}
