// Needle meter strips: frame k shows the needle at position k / (frames - 1) of the arc. The
// printed marks sit where the meter law puts each level, so the needle reads true.
#pragma once

#include <memory>

#include "resources/art/cairo_handles.h"
#include "resources/art/frame_strip.h"

namespace calorvane::art {

enum class MeterScale { Standard, Alternate };

// Needle position 0..1 for a linear level (1.0 = reference), as the meter control computes
// it: 0.617 * level^1.2 + 0.018, with the square root of level^1.2 on the alternate scale.
double meterNeedlePosition(double level, MeterScale scale);

// Frames are drawn when first asked for.
std::shared_ptr<FrameStrip> meterFrameStrip(MeterScale scale, int widthPx, int frameHeightPx,
                                            int frameCount);

}  // namespace calorvane::art
