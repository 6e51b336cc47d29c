/*
 * Provides the drawing helpers used by every piece of panel art: colour and shape fills, text
 * measured and placed on the pixel grid, brushed grain written straight into image pixels,
 * pixel-exact copies between regions, and trim such as screws, recesses, bezels and shadows. Text
 * goes through selectFont, so measuring and drawing always use the same face and size. brushGrain
 * and copySurface flush a surface before touching its pixels and mark it dirty afterwards, so they
 * can be mixed with ordinary cairo drawing on the same surface. copyRegion reads device pixels
 * directly, so copies stay exact at fractional scales. DeterministicNoise supplies every random
 * value, so each seed gives the same picture on every machine.
 */
#include "resources/art/paint_kit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/text_fonts.h"
#include "resources/art/cairo_handles.h"

namespace calorvane::art {

// The 53 bits left after the shift fall in [0, 2^53); dividing by 2^52 gives [0, 2), and
// subtracting 1 gives [-1, 1). For example, 2^52 maps to 0.0. The value is only as random as the
// order of calls, so reordering the callers changes the art.
double DeterministicNoise::next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t mixed = state_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(mixed >> 11) / static_cast<double>(1ULL << 52) - 1.0;
}

void setColour(cairo_t* cr, Rgb colour, double alpha) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, alpha);
}

void fillRect(cairo_t* cr, const PixelRect& rect, Rgb colour) {
    setColour(cr, colour);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // The radius is clamped to half of the shorter side, so a short box gets round ends instead of
    // crossing arcs: width 10, height 4 and radius 5 give r = 2.
    const double r = std::min({radius, width * 0.5, height * 0.5});
    // Starting a new sub-path stops cairo from joining the first arc to the current point with a
    // stray line.
    cairo_new_sub_path(cr);
    // The four arcs run clockwise in cairo's y-down space, from the top-right corner to the
    // top-left, and close_path adds the last straight edge.
    cairo_arc(cr, x + width - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + height - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

namespace {

// The editor's own faces, from their files: the same glyphs on every machine.
void selectFont(cairo_t* cr, double sizePx, bool bold) {
    cairo_set_font_face(cr, platform::textFontFace(bold ? platform::TextFace::SansBold
                                                         : platform::TextFace::Sans));
    // The size is set in user units, so it scales with the device scale along with everything
    // else.
    cairo_set_font_size(cr, sizePx);
    platform::applyTextFontOptions(cr);
}

}  // namespace

double textWidth(cairo_t* cr, std::string_view text, double sizePx, bool bold) {
    // The save and restore keep the font choice from leaking into the caller's context.
    cairo_save(cr);
    selectFont(cr, sizePx, bold);
    // cairo needs a NUL-terminated string and a string_view is not guaranteed to be one, so the
    // text is copied.
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    cairo_restore(cr);
    // The advance includes the spacing after the last glyph, so it matches what drawText uses for
    // alignment, not the ink width.
    return extents.x_advance;
}

double drawText(cairo_t* cr, std::string_view text, double x, double centreY,
                const TextStyle& style) {
    cairo_save(cr);
    selectFont(cr, style.sizePx, style.bold);
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    // Capital height of Liberation Sans is 0.729 em; centring on it keeps rows of labels level
    // whatever letters they hold.
    const double baseline = std::round(centreY + style.sizePx * 0.729 * 0.5);
    double left = x;
    // Left alignment keeps x unchanged. Centre and Right move the start back by half or all of the
    // advance.
    if (style.align == Align::Centre) left = x - extents.x_advance * 0.5;
    if (style.align == Align::Right) left = x - extents.x_advance;
    setColour(cr, style.colour);
    cairo_move_to(cr, std::round(left), baseline);
    cairo_show_text(cr, owned.c_str());
    cairo_restore(cr);
    return extents.x_advance;
}

void drawEngravedText(cairo_t* cr, std::string_view text, double x, double centreY,
                      const TextStyle& style, Rgb edge) {
    // The edge copy differs from the ink only in colour, so both runs use the same font, size and
    // alignment.
    TextStyle edgeStyle = style;
    edgeStyle.colour = edge;
    cairo_save(cr);
    // The edge is drawn into a group and painted at 55 % as one layer, so overlapping glyph parts
    // get one even alpha. It is drawn one pixel lower, and the full-strength ink drawn next covers
    // all of it except the strip below each stroke.
    cairo_push_group(cr);
    drawText(cr, text, x, centreY + 1, edgeStyle);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.55);
    cairo_restore(cr);
    drawText(cr, text, x, centreY, style);
}

void brushGrain(cairo_surface_t* surface, const PixelRect& rect, Rgb base, double strength,
                std::uint64_t seed) {
    // The flush makes pending cairo drawing reach memory before the loops overwrite it. mark_dirty
    // at the end tells cairo the pixels changed behind its back.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    // The grain is written per device pixel: `rect` is in 100 % coordinates.
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    const auto device = [](int length, double scale) {
        // Rounds to the nearest device pixel: rect.left 50 at 1.25 gives 62.5 + 0.5, so 63.
        return static_cast<int>(length * scale + 0.5);
    };
    const PixelRect area{device(rect.left, scaleX), device(rect.top, scaleY),
                         device(rect.right, scaleX), device(rect.bottom, scaleY)};
    // Streaks keep their length on the panel at every factor.
    const int streakBase = device(20, scaleX);
    // At scale 1 a streak lasts 20 plus 0 to just under 120 pixels, so 20 to 139. Both terms grow
    // with the scale, so a streak covers the same panel length at any factor.
    const double streakSpread = 60.0 * scaleX;
    DeterministicNoise noise(seed);
    // Both loops are clamped to the surface, so a rect that reaches past it is cut off instead of
    // writing outside the buffer.
    for (int y = std::max(0, area.top); y < std::min(surfaceHeight, area.bottom); ++y) {
        // Each row of the grain has its own brightness, with long streaks along it.
        const double rowShade = noise.next() * 0.55 + noise.next() * 0.45;
        double streak = 0.0;
        int streakLeft = 0;
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = std::max(0, area.left); x < std::min(surfaceWidth, area.right); ++x) {
            // streakLeft starts at 0, so the first pixel of every row picks a new streak.
            if (streakLeft-- <= 0) {
                streak = noise.next() * 0.8;
                streakLeft = streakBase + static_cast<int>((noise.next() + 1.0) * streakSpread);
            }
            // The three terms stay within about ±2.15, so strength 5 shifts a channel by at most
            // about 10.75 of 255 levels.
            const double grain = (rowShade + streak + noise.next() * 0.35) * strength;
            auto channel = [grain](double value) {
                return static_cast<std::uint32_t>(std::clamp(value * 255.0 + grain, 0.0, 255.0));
            };
            // Each pixel is written as one 32-bit word, red in bits 16 to 23, green in bits 8 to
            // 15 and blue in the low byte.
            row[x] = (channel(base.red) << 16) | (channel(base.green) << 8) | channel(base.blue);
        }
    }
    cairo_surface_mark_dirty(surface);
}

namespace {

// The first device pixel of an edge at `scale`: the first whose centre lies on or after it, as
// a rectangle is filled without antialiasing.
int firstPixel(double edge, double scale) {
    // Example: an edge at 50 points at 1.25 gives ceil(62.5 − 0.5) = 62, and pixel 62 has its
    // centre at 62.5, exactly on the edge. An edge at 10 at 1.5 gives ceil(14.5) = 15, because
    // pixel 14's centre at 14.5 lies before 15.
    return static_cast<int>(std::ceil(edge * scale - 0.5));
}

// The comparison is exact: 167 × 1.5 = 250.5 is off an edge, and 160 × 1.5 = 240 is on one.
bool onPixelEdge(double edge, double scale) { return edge * scale == std::floor(edge * scale); }

}  // namespace

SharedSurface copySurface(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    cairo_surface_t* copy =
        cairo_image_surface_create(cairo_image_surface_get_format(surface), width, height);
    const int stride = cairo_image_surface_get_stride(surface);
    // Pixels are copied only when the new surface was created and its row layout matches the
    // source, so a single block copy of stride × height bytes is valid.
    if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_stride(copy) == stride) {
        std::copy_n(cairo_image_surface_get_data(surface),
                    static_cast<std::size_t>(stride) * static_cast<std::size_t>(height),
                    cairo_image_surface_get_data(copy));
        cairo_surface_mark_dirty(copy);
    }
    double scaleX = 1.0, scaleY = 1.0;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    // A new image surface starts at scale 1, so without this step the copy would draw at the wrong
    // size on a scaled display.
    cairo_surface_set_device_scale(copy, scaleX, scaleY);
    // The returned handle destroys the surface when its last owner lets go.
    return SharedSurface(copy, cairo_surface_destroy);
}

void copyRegion(cairo_t* cr, cairo_surface_t* from, const PixelRect& source, double x, double y) {
    cairo_save(cr);
    double scale = 1.0;
    double scaleY = 1.0;
    // Only the horizontal factor is used below, for both axes.
    cairo_surface_get_device_scale(from, &scale, &scaleY);
    SurfacePtr region;
    // When every edge and the target corner land on whole device pixels, the plain source setup at
    // the end already copies exact pixels, and this block is skipped.
    if (!(onPixelEdge(source.left, scale) && onPixelEdge(source.top, scale) &&
          onPixelEdge(source.right, scale) && onPixelEdge(source.bottom, scale) &&
          onPixelEdge(x, scale) && onPixelEdge(y, scale))) {
        // Edges inside device pixels (a strip's frame at 125 %, or a place at 167 points at
        // 150 %): only the region's own pixels are read, its edge repeated where the
        // destination reaches a row further, so no row of a neighbouring frame, or of none,
        // is copied.
        const int left = firstPixel(source.left, scale);
        const int top = firstPixel(source.top, scale);
        const int right =
            std::min(cairo_image_surface_get_width(from), firstPixel(source.right, scale));
        const int bottom =
            std::min(cairo_image_surface_get_height(from), firstPixel(source.bottom, scale));
        // If the rounded region is empty or starts before the surface, region stays null and the
        // plain copy below is used.
        if (left >= 0 && top >= 0 && right > left && bottom > top) {
            cairo_surface_flush(from);
            const int stride = cairo_image_surface_get_stride(from);
            // The region is a view into from's own pixel memory with the same stride, so nothing
            // is copied. left × 4 assumes four bytes per pixel.
            region.reset(cairo_image_surface_create_for_data(
                cairo_image_surface_get_data(from) + static_cast<std::ptrdiff_t>(top) * stride +
                    left * 4,
                cairo_image_surface_get_format(from), right - left, bottom - top, stride));
            cairo_surface_set_device_scale(region.get(), scale, scale);
            // The region's first pixel is placed where it would fall if the whole surface were
            // drawn. With source.left 50, scale 1.25 and left 62, the offset is x − 0.4.
            cairo_set_source_surface(cr, region.get(), x + left / scale - source.left,
                                     y + top / scale - source.top);
            // Padding repeats the region's edge pixels wherever the destination rectangle reaches
            // past them, instead of drawing transparent pixels.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        }
    }
    if (region == nullptr) cairo_set_source_surface(cr, from, x - source.left, y - source.top);
    // Whole device pixels: at 150 % an edge can fall inside a pixel, which would otherwise mix
    // the copy with what lies under it (black in a fresh strip). At whole factors this changes
    // nothing.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, x, y, source.width(), source.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawScrew(cairo_t* cr, double centreX, double centreY, double radius, double slotAngleRad) {
    // The shadow is drawn first so the head covers its centre and only the soft rim shows around
    // it.
    drawDropShadow(cr, centreX, centreY, radius, 0.45);
    // The highlight centre sits up and to the left of the middle, which lights the head from the
    // top left.
    PatternPtr head(cairo_pattern_create_radial(centreX - radius * 0.4, centreY - radius * 0.4,
                                                radius * 0.1, centreX, centreY, radius));
    cairo_pattern_add_color_stop_rgb(head.get(), 0.0, 0.93, 0.90, 0.84);
    cairo_pattern_add_color_stop_rgb(head.get(), 0.7, 0.62, 0.58, 0.52);
    cairo_pattern_add_color_stop_rgb(head.get(), 1.0, 0.36, 0.33, 0.30);
    cairo_arc(cr, centreX, centreY, radius, 0, 2 * kPi);
    cairo_set_source(cr, head.get());
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, centreX, centreY);
    cairo_rotate(cr, slotAngleRad);
    cairo_set_line_width(cr, radius * 0.32);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgba(cr, 0.18, 0.16, 0.14, 0.9);
    cairo_move_to(cr, -radius * 0.8, 0);
    cairo_line_to(cr, radius * 0.8, 0);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, -radius * 0.8, radius * 0.2);
    cairo_line_to(cr, radius * 0.8, radius * 0.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawRecess(cairo_t* cr, const PixelRect& rect, Rgb fill, double radius) {
    // The three fills overlap. The light shape reaches one pixel past every side, the dark one
    // only past the top and left, and the fill covers the rect itself. For a rect from 10 to 20,
    // light covers 9 to 21 and dark covers 9 to 20, so dark shows at 9 to 10 and light at 20 to
    // 21.
    roundedRectPath(cr, rect.left - 1, rect.top - 1, rect.width() + 2, rect.height() + 2,
                    radius + 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    roundedRectPath(cr, rect.left - 1, rect.top - 1, rect.width() + 1, rect.height() + 1,
                    radius + 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    roundedRectPath(cr, rect.left, rect.top, rect.width(), rect.height(), radius);
    setColour(cr, fill);
    cairo_fill(cr);
}

void drawBrassBezel(cairo_t* cr, const PixelRect& rect, double width, double radius) {
    const double x = rect.left - width;
    const double y = rect.top - width;
    const double w = rect.width() + 2 * width;
    const double h = rect.height() + 2 * width;
    cairo_save(cr);
    // The shadow is offset one pixel right and two down and drawn through a group. The brass fill
    // then covers all of it except that offset rim.
    cairo_push_group(cr);
    roundedRectPath(cr, x + 1, y + 2, w, h, radius + width);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    // The brass fill covers the whole rect as well as the ring, so whatever belongs inside has to
    // be drawn afterwards.
    cairo_paint(cr);
    PatternPtr brass(cairo_pattern_create_linear(x, y, x + w * 0.3, y + h));
    cairo_pattern_add_color_stop_rgb(brass.get(), 0.0, palette::kBrassLight.red,
                                     palette::kBrassLight.green, palette::kBrassLight.blue);
    cairo_pattern_add_color_stop_rgb(brass.get(), 0.5, palette::kBrass.red, palette::kBrass.green,
                                     palette::kBrass.blue);
    cairo_pattern_add_color_stop_rgb(brass.get(), 1.0, palette::kBrassDark.red,
                                     palette::kBrassDark.green, palette::kBrassDark.blue);
    roundedRectPath(cr, x, y, w, h, radius + width);
    cairo_set_source(cr, brass.get());
    cairo_fill(cr);
    // The outline is inset half a pixel so the 1-pixel stroke fills one whole pixel row instead of
    // blurring across two.
    roundedRectPath(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius + width - 0.5);
    cairo_set_source_rgba(cr, 0.2, 0.14, 0.06, 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawDropShadow(cairo_t* cr, double centreX, double centreY, double radius, double strength) {
    // The shadow is moved down and to the right by a fraction of the radius, and fades from
    // `strength` at 0.8 r to nothing at 1.18 r.
    PatternPtr shadow(cairo_pattern_create_radial(centreX + radius * 0.08, centreY + radius * 0.14,
                                                  radius * 0.8, centreX + radius * 0.08,
                                                  centreY + radius * 0.14, radius * 1.18));
    cairo_pattern_add_color_stop_rgba(shadow.get(), 0.0, 0, 0, 0, strength);
    cairo_pattern_add_color_stop_rgba(shadow.get(), 1.0, 0, 0, 0, 0);
    cairo_arc(cr, centreX + radius * 0.08, centreY + radius * 0.14, radius * 1.18, 0, 2 * kPi);
    cairo_set_source(cr, shadow.get());
    cairo_fill(cr);
}

}  // namespace calorvane::art
