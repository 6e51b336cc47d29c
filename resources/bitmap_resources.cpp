#include "resources/bitmap_resources.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "resources/art/bitmap_catalog.h"

namespace {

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
    std::map<int, calorvane::art::BitmapSet> byPercent;
};

DrawnArt& drawnArt() {
    static DrawnArt art;
    return art;
}

bool isArtPercent(int percent) {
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
    const double steps = std::round(scale * 100.0 / kArtPercentStep);
    const double percent = steps * kArtPercentStep;
    if (percent <= kMinArtPercent) return kMinArtPercent;
    if (percent >= kMaxArtPercent) return kMaxArtPercent;
    return static_cast<int>(percent);
}

_cairo_surface* drawEditorBitmap(int id, int percent) {
    if (findEditorBitmap(id) == nullptr || !isArtPercent(percent)) return nullptr;
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    calorvane::art::BitmapSet& set = art.byPercent[percent];
    if (!set.contains(id)) {
        // The art code draws at the calling thread's factor.
        double& scale = calorvane::art::artScale();
        const double saved = scale;
        scale = percent / 100.0;
        calorvane::art::renderBitmapGroupOf(id, set);
        scale = saved;
    }
    const auto found = set.find(id);
    if (found == set.end()) return nullptr;
    cairo_surface_t* surface = found->second.get();
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return cairo_surface_reference(surface);
}

std::size_t editorArtBytes() {
    DrawnArt& art = drawnArt();
    const std::lock_guard<std::mutex> lock(art.guard);
    std::set<cairo_surface_t*> counted;
    std::size_t bytes = 0;
    for (const auto& [percent, set] : art.byPercent) {
        for (const auto& [id, surface] : set) {
            if (!counted.insert(surface.get()).second) continue;
            bytes += static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(surface.get()));
        }
    }
    return bytes;
}
