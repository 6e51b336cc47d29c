/*
 * Keeps a film strip whose frames are painted on demand: drawFrame runs the stored callback once
 * per frame index and records it in drawn_ and drawnCount_, drawFramesIn turns a rectangle in
 * points into the frame indices it covers, and drawnBytes scales the surface's byte size by the
 * share of frames drawn.
 */
#include "resources/art/frame_strip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calorvane::art {

// rowsPerColumn is raised to at least 1 so the index and column arithmetic below never divides by
// zero.
FrameStrip::FrameStrip(SurfacePtr surface, int frames, int frameWidth, int frameHeight,
                       int rowsPerColumn, DrawFrame draw)
    : surface_(std::move(surface)),
      frames_(frames),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      rowsPerColumn_(std::max(1, rowsPerColumn)),
      draw_(std::move(draw)),
      drawn_(static_cast<std::size_t>(std::max(0, frames)), false) {}

void FrameStrip::drawFrame(int frame) {
    if (frame < 0 || frame >= frames_ || drawn_[static_cast<std::size_t>(frame)]) return;
    ContextPtr cr = makeContext(surface_.get());
    draw_(cr.get(), frame);
    cairo_surface_flush(surface_.get());
    drawn_[static_cast<std::size_t>(frame)] = true;
    ++drawnCount_;
}

void FrameStrip::drawFramesIn(double left, double top, double right, double bottom) {
    if (complete() || frameWidth_ <= 0 || frameHeight_ <= 0) return;
    // Example: 40x40 frames, 101 rows, rectangle (10, 50)-(30, 130) gives column 0 and rows 1 to
    // 3; lastRow is capped so a tall rectangle never wraps into the next column, and indices past
    // frames_ are dropped by drawFrame.
    const int firstColumn = std::max(0, static_cast<int>(std::floor(left / frameWidth_)));
    const int lastColumn = static_cast<int>(std::ceil(right / frameWidth_)) - 1;
    const int firstRow = std::max(0, static_cast<int>(std::floor(top / frameHeight_)));
    const int lastRow =
        std::min(rowsPerColumn_, static_cast<int>(std::ceil(bottom / frameHeight_))) - 1;
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row) drawFrame(column * rowsPerColumn_ + row);
}

void FrameStrip::drawAll() {
    for (int frame = 0; frame < frames_; ++frame) drawFrame(frame);
}

std::size_t FrameStrip::drawnBytes() const {
    if (frames_ <= 0) return 0;
    const auto whole = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(surface_.get()));
    const int columns = (frames_ + rowsPerColumn_ - 1) / rowsPerColumn_;
    return whole / static_cast<std::size_t>(columns * std::min(frames_, rowsPerColumn_)) *
           static_cast<std::size_t>(drawnCount_);
}

}  // namespace calorvane::art
