// A film strip whose frames are drawn when first asked for: the strip's surface has its full
// size from the start (its pages cost memory only once written), and frame k is drawn by the
// same code, clipped to its own device pixels, whenever a control first shows it. A knob seen
// at three values holds three frames, not 101.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "resources/art/cairo_handles.h"

namespace calorvane::art {

class FrameStrip {
public:
    // Draws frame `frame` into the strip through `cr` (the strip's own context).
    using DrawFrame = std::function<void(cairo_t* cr, int frame)>;

    // `frames` frames of `frameWidth` x `frameHeight` points filling columns of `rowsPerColumn`
    // frames, top to bottom, then left to right.
    FrameStrip(SurfacePtr surface, int frames, int frameWidth, int frameHeight, int rowsPerColumn,
               DrawFrame draw);

    cairo_surface_t* surface() const { return surface_.get(); }
    // Draws the frames that overlap the rectangle (points) and are not drawn yet.
    void drawFramesIn(double left, double top, double right, double bottom);
    void drawFrame(int frame);
    void drawAll();
    bool complete() const { return drawnCount_ == frames_; }
    // Device bytes of the frames drawn so far.
    std::size_t drawnBytes() const;

private:
    SurfacePtr surface_;
    int frames_;
    int frameWidth_;
    int frameHeight_;
    int rowsPerColumn_;
    DrawFrame draw_;
    std::vector<bool> drawn_;
    int drawnCount_ = 0;
};

}  // namespace calorvane::art
