// Owning handles for the cairo objects the art code creates.
#pragma once

#include <cairo.h>

#include <memory>

namespace calorvane::art {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
// A surface several owners keep, such as the bare panel the lazy strips copy from.
using SharedSurface = std::shared_ptr<cairo_surface_t>;
inline SharedSurface shareSurface(cairo_surface_t* surface) {
    return SharedSurface(cairo_surface_reference(surface), cairo_surface_destroy);
}

// The factor every bitmap is drawn at. Art is drawn in 100 % coordinates; the surface's device
// scale turns them into device pixels, so the same drawing code serves every factor. One per
// thread: the factors are drawn side by side.
inline double& artScale() {
    thread_local double scale = 1.0;
    return scale;
}

// Device pixels of a 100 % length at the current factor.
inline int scaledPx(double length) { return static_cast<int>(length * artScale() + 0.5); }

// Every bitmap is opaque: the toolkit copies strips without alpha, so each frame carries the
// panel under it. Sizes are at 100 %.
inline SurfacePtr makeSurface(int widthPx, int heightPx) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, scaledPx(widthPx), scaledPx(heightPx)));
    if (artScale() != 1.0) cairo_surface_set_device_scale(surface.get(), artScale(), artScale());
    return surface;
}

inline ContextPtr makeContext(cairo_surface_t* surface) {
    return ContextPtr(cairo_create(surface));
}

}  // namespace calorvane::art
