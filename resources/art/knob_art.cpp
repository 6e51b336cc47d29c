/*
 * Paints the rotary knobs and packs them into lazily drawn film strips. drawKnob layers a printed
 * tick scale, a shaded skirt, grip ribs, a top face with sheen and the pointer, and knobAngleRad
 * gives both ticks and pointer their angle so they line up. knobFrameStrip (one column) and
 * gridKnobFrames (several columns) hand FrameStrip a callback that copies the bare panel under the
 * control before drawing the knob at the frame's value, so every opaque frame carries its
 * background; the callbacks hold the shared panel.
 */
#include "resources/art/knob_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "resources/art/paint_kit.h"

namespace calorvane::art {

namespace {

// Value 0 points at 225 degrees (lower left), 0.5 at 90 (straight up), 1 at -45 (lower right).
constexpr double kStartAngleDeg = 225.0;
constexpr double kSweepDeg = 270.0;
constexpr int kKnurlCount = 40;

struct Point {
    double x;
    double y;
};

Point onCircle(double centreX, double centreY, double radius, double angleRad) {
    // y is subtracted because cairo's y grows downward, so a growing angle turns counter-clockwise
    // on screen.
    return Point{centreX + radius * std::cos(angleRad), centreY - radius * std::sin(angleRad)};
}

void strokeRadial(cairo_t* cr, double centreX, double centreY, double fromRadius, double toRadius,
                  double angleRad) {
    const Point from = onCircle(centreX, centreY, fromRadius, angleRad);
    const Point to = onCircle(centreX, centreY, toRadius, angleRad);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
}

void drawScale(cairo_t* cr, double centreX, double centreY, const KnobLook& look) {
    const double radius = look.radiusPx;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, look.tickInk);
    // With 11 ticks a major tick falls every 5: at minimum, centre and maximum; with 21 ticks
    // every 10. Two or fewer ticks give 0 and no major ticks.
    const int majorEvery = (look.tickCount - 1) / 2;
    for (int i = 0; i < look.tickCount; ++i) {
        const double value = static_cast<double>(i) / (look.tickCount - 1);
        const bool major = majorEvery > 0 && i % majorEvery == 0;
        const double length = major ? radius * 0.26 + 1.0 : radius * 0.17 + 0.5;
        cairo_set_line_width(cr, major ? 1.5 : 1.0);
        // Ticks start 2.5 outside the knob's radius so they clear the skirt.
        strokeRadial(cr, centreX, centreY, radius + 2.5, radius + 2.5 + length,
                     knobAngleRad(value));
    }
    cairo_restore(cr);
}

cairo_pattern_t* linearShade(double x0, double y0, double x1, double y1, Rgb light, Rgb dark) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(pattern, 0.0, light.red, light.green, light.blue);
    cairo_pattern_add_color_stop_rgb(pattern, 1.0, dark.red, dark.green, dark.blue);
    return pattern;
}

}  // namespace

double knobAngleRad(double value) { return (kStartAngleDeg - kSweepDeg * value) * kPi / 180.0; }

void drawKnob(cairo_t* cr, double centreX, double centreY, const KnobLook& look, double value) {
    const double radius = look.radiusPx;
    // Negative: as the value rises the ribs turn clockwise, the same way the pointer moves; at
    // value 1 they have turned 270 degrees.
    const double rotationRad = -kSweepDeg * value * kPi / 180.0;
    const Rgb white = rgb8(255, 255, 255);
    const Rgb black = rgb8(0, 0, 0);

    drawScale(cr, centreX, centreY, look);
    drawDropShadow(cr, centreX, centreY, radius, 0.55);

    // Skirt: lit from the upper left.
    PatternPtr skirt(linearShade(centreX - radius, centreY - radius, centreX + radius * 0.6,
                                 centreY + radius, mix(look.body, white, 0.28),
                                 mix(look.body, black, 0.45)));
    cairo_arc(cr, centreX, centreY, radius, 0, 2 * kPi);
    cairo_set_source(cr, skirt.get());
    cairo_fill(cr);

    // Grip ribs turn with the knob.
    cairo_save(cr);
    // Thicker ribs only for knobs of radius over 20, which among the looks here is the Drive knob
    // at 28.
    cairo_set_line_width(cr, radius > 20 ? 1.4 : 0.9);
    for (int i = 0; i < kKnurlCount; ++i) {
        const double angle = 2 * kPi * i / kKnurlCount + rotationRad;
        // The shade runs 0..1 around the circle; since angle includes the rotation, each rib keeps
        // its shade as the knob turns.
        const double light = 0.5 + 0.5 * std::sin(angle + kPi / 4);
        setColour(cr, mix(mix(look.body, black, 0.5), mix(look.body, white, 0.35), light), 0.8);
        strokeRadial(cr, centreX, centreY, radius * 0.84, radius - 0.6, angle);
    }
    cairo_restore(cr);
    cairo_arc(cr, centreX, centreY, radius - 0.5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // Top face with a soft sheen.
    const double faceRadius = radius * 0.78;
    PatternPtr face(linearShade(centreX - faceRadius, centreY - faceRadius,
                                centreX + faceRadius * 0.5, centreY + faceRadius,
                                mix(look.face, white, 0.30), mix(look.face, black, 0.30)));
    cairo_arc(cr, centreX, centreY, faceRadius, 0, 2 * kPi);
    cairo_set_source(cr, face.get());
    // fill_preserve keeps the face's circle as the path so the outline stroke below traces the
    // same edge.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Radial highlight centred up and to the left of the face, fading from 30 % white to clear.
    PatternPtr sheen(cairo_pattern_create_radial(
        centreX - faceRadius * 0.35, centreY - faceRadius * 0.45, 0.0, centreX - faceRadius * 0.35,
        centreY - faceRadius * 0.45, faceRadius * 0.9));
    cairo_pattern_add_color_stop_rgba(sheen.get(), 0.0, 1, 1, 1, 0.30);
    cairo_pattern_add_color_stop_rgba(sheen.get(), 1.0, 1, 1, 1, 0.0);
    cairo_arc(cr, centreX, centreY, faceRadius, 0, 2 * kPi);
    cairo_set_source(cr, sheen.get());
    cairo_fill(cr);

    // Pointer line from near the centre across the skirt.
    const double pointerAngle = knobAngleRad(value);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Pointer shadow first: 1.2 wider and offset by (0.4, 0.6), so a dark rim shows below and
    // right of the line drawn on top; width never drops under 2.
    cairo_set_line_width(cr, std::max(2.0, radius * 0.13) + 1.2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    strokeRadial(cr, centreX + 0.4, centreY + 0.6, radius * 0.28, radius * 0.93, pointerAngle);
    cairo_set_line_width(cr, std::max(2.0, radius * 0.13));
    setColour(cr, look.pointer);
    strokeRadial(cr, centreX, centreY, radius * 0.28, radius * 0.93, pointerAngle);
    cairo_restore(cr);
}

// One column of frameCount frames, each place-sized. Frame k sits at top k * height and shows
// value k / (frameCount - 1): with 101 frames, frame 50 is 0.5, pointer straight up. The bare
// panel is copied in before the knob so the frame is opaque.
std::shared_ptr<FrameStrip> knobFrameStrip(const SharedSurface& panel, const PixelRect& place,
                                           int frameCount, const KnobLook& look) {
    const int width = place.width();
    const int height = place.height();
    return std::make_shared<FrameStrip>(
        makeSurface(width, height * frameCount), frameCount, width, height, frameCount,
        [panel, place, frameCount, look, width, height](cairo_t* cr, int frame) {
            const double top = static_cast<double>(frame) * height;
            const FrameClip clip(cr, 0, top, width, height);
            copyRegion(cr, panel.get(), place, 0, top);
            drawKnob(cr, width * 0.5, top + height * 0.5, look,
                     static_cast<double>(frame) / (frameCount - 1));
        });
}

std::shared_ptr<FrameStrip> gridKnobFrames(const SharedSurface& panel, const PixelRect& place,
                                           int frameCount, int rowsPerColumn, int columns,
                                           const KnobLook& look, const ScaleNumber* numbers,
                                           int numberCount) {
    const int width = place.width();
    const int height = place.height();
    // The numbers are copied into the callback so it does not read the caller's array when frames
    // are drawn later.
    const std::vector<ScaleNumber> printed(numbers, numbers + numberCount);
    // Every cell is a frame; cells after the last knob frame show the bare panel.
    return std::make_shared<FrameStrip>(
        makeSurface(width * columns, height * rowsPerColumn), rowsPerColumn * columns, width,
        height, rowsPerColumn,
        [panel, place, frameCount, rowsPerColumn, look, printed, width, height](cairo_t* cr,
                                                                               int cell) {
            // Cells run down a column then across: with 26 rows, cell 53 is column 2, row 1.
            const double left = static_cast<double>(cell / rowsPerColumn) * width;
            const double top = static_cast<double>(cell % rowsPerColumn) * height;
            copyRegion(cr, panel.get(), place, left, top);
            // Cells past the last knob frame keep only the copied panel.
            if (cell >= frameCount) return;
            const double centreX = left + width * 0.5;
            const double centreY = top + height * 0.5;
            const FrameClip clip(cr, left, top, width, height);
            const TextStyle numberStyle{7.0, true, look.tickInk};
            for (const ScaleNumber& number : printed) {
                // Each printed number sits 15 outside the knob's radius at its position's angle.
                const Point at = onCircle(centreX, centreY, look.radiusPx + 15.0,
                                          knobAngleRad(number.position));
                drawText(cr, number.text, at.x, at.y, numberStyle);
            }
            drawKnob(cr, centreX, centreY, look, static_cast<double>(cell) / (frameCount - 1));
        });
}

}  // namespace calorvane::art
