/*
 * Wraps cairo image surfaces for the editor's bitmaps and text, sized in points with a device
 * scale from 1 to 4. Image owns a surface through SurfaceHandle and keeps its point size and
 * factor beside it. Painter holds a cairo context over one Image and draws rectangles, lines,
 * ellipses, images and text in points, which cairo maps to device pixels. When fractional factors
 * put copy edges inside pixels, sourceRegion limits the read to the pixels of the part asked for.
 * Every text passes through validUtf8 first, because cairo stops drawing at invalid UTF-8.
 */
#include "platform/graphics.h"
#include "platform/text_fonts.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace platform {

// Each destroy releases one cairo reference, so a surface shared through shared() lives until its
// last handle goes.
void SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
void Painter::ContextDeleter::operator()(cairo_t* context) const { cairo_destroy(context); }

namespace {

// A cursor over an in-memory PNG for cairo's stream reader; position counts the bytes already
// handed out.
struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

cairo_status_t readPngBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Subtracting first cannot overflow; a request past the end returns a read error, which leaves
    // cairo's decoded surface in an error state.
    if (reader->size - reader->position < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* context, Rgba colour) {
    cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          colour.alpha / 255.0);
}

std::uint32_t* pixelRow(cairo_surface_t* surface, int y) {
    unsigned char* base = cairo_image_surface_get_data(surface);
    // Rows lie stride bytes apart, and the stride may exceed width times four.
    return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                       cairo_image_surface_get_stride(surface));
}

// Texts from files and hosts need not be UTF-8; cairo refuses such text and stops drawing.
// Valid UTF-8 passes unchanged, anything else is read as Latin-1.
std::string validUtf8(std::string_view text) {
    std::size_t i = 0;
    bool valid = true;
    while (i < text.size() && valid) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx
        // four; a continuation byte or 0xF8 and above gives 0 and marks the text invalid.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) {
            valid = false;
            break;
        }
        // The mask keeps the lead byte's payload bits: for length 2, 0x7f >> 2 is 0x1f, five bits.
        char32_t code = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // Each following byte must be 10xxxxxx; its low six bits are shifted into the code
            // point.
            if ((next & 0xc0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3fu);
        }
        // cairo also refuses overlong forms, surrogates and code points beyond U+10FFFF.
        constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, below the smallest two-byte value 0x80, so it is an
        // overlong form and is refused.
        if (code < kSmallestOfLength[length] || (code >= 0xd800 && code <= 0xdfff) ||
            code > 0x10ffff)
            valid = false;
        i += length;
    }
    if (valid) return std::string(text);
    std::string converted;
    // As Latin-1, each byte at or above 0x80 becomes two bytes: 0xE9 becomes C3 A9.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            converted += c;
        } else {
            converted += static_cast<char>(0xc0 | (byte >> 6));
            converted += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return converted;
}

// The first device pixel of a point edge at `scale`: the first pixel whose centre lies on or
// after it, as cairo fills a rectangle without antialiasing.
int firstPixel(int points, double scale) {
    // At 1.25, point 3 is device 3.75; ceil(3.25) gives pixel 4, because pixel 3's centre (3.5)
    // lies before the edge.
    return static_cast<int>(std::ceil(points * scale - 0.5));
}

bool onPixelEdge(int points, double scale) {
    const double device = points * scale;
    // At 1.25, point 4 is device 5.0 and on an edge; point 3 is 3.75 and inside pixel 3.
    return device == std::floor(device);
}

// The device pixels of the part of `source` a copy to `destination` reads, as a surface over
// the same memory; null where every edge of that part and of the destination is on a device
// pixel edge (then the whole source is used as it is, as at whole factors) or the part lies
// outside the source.
SurfaceHandle sourceRegion(const Image& source, int sourceX, int sourceY, const Rect& destination) {
    const double scale = source.scale();
    if (onPixelEdge(sourceX, scale) && onPixelEdge(sourceY, scale) &&
        onPixelEdge(sourceX + destination.width(), scale) &&
        onPixelEdge(sourceY + destination.height(), scale) &&
        onPixelEdge(destination.left, scale) && onPixelEdge(destination.top, scale))
        return nullptr;
    cairo_surface_t* whole = source.handle();
    // The part is clamped to the source's pixels, so a copy reaching beyond the source reads only
    // what exists.
    const int left = std::max(0, firstPixel(sourceX, scale));
    const int top = std::max(0, firstPixel(sourceY, scale));
    const int right =
        std::min(source.pixelWidth(), firstPixel(sourceX + destination.width(), scale));
    const int bottom =
        std::min(source.pixelHeight(), firstPixel(sourceY + destination.height(), scale));
    // A part lying wholly outside the source gives null, and the caller then falls back to the
    // whole source.
    if (right <= left || bottom <= top) return nullptr;
    // Flushing first makes pending cairo drawing visible in the memory read below.
    cairo_surface_flush(whole);
    const cairo_format_t format = cairo_image_surface_get_format(whole);
    const int stride = cairo_image_surface_get_stride(whole);
    // Four bytes per pixel fits both ARGB32 and RGB24.
    unsigned char* data = cairo_image_surface_get_data(whole) +
                          static_cast<std::ptrdiff_t>(top) * stride + left * 4;
    SurfaceHandle region(
        cairo_image_surface_create_for_data(data, format, right - left, bottom - top, stride));
    if (cairo_surface_status(region.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // The same device scale keeps the region measured in points like its source.
    cairo_surface_set_device_scale(region.get(), scale, scale);
    return region;
}

}  // namespace

Image::Image(int widthPx, int heightPx, double scale) {
    // Zero or negative sizes, and a scale outside 1 to 4 (NaN too, through the negated test),
    // leave the image empty.
    if (widthPx <= 0 || heightPx <= 0 || !(scale >= 1.0 && scale <= 4.0)) return;
    // Points round to device pixels: 167 points at 1.5 is 250.5, which becomes 251 pixels.
    const auto device = [scale](int points) { return static_cast<int>(points * scale + 0.5); };
    SurfaceHandle created(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, device(widthPx), device(heightPx)));
    if (cairo_surface_status(created.get()) != CAIRO_STATUS_SUCCESS) return;
    if (scale != 1.0) cairo_surface_set_device_scale(created.get(), scale, scale);
    surface = std::move(created);
    this->widthPx = widthPx;
    this->heightPx = heightPx;
    scaleFactor = scale;
}

Image Image::fromPng(const unsigned char* png, std::size_t size, double scale) {
    Image image;
    if (png == nullptr || size == 0 || !(scale >= 1.0 && scale <= 4.0)) return image;
    PngReader reader{png, size, 0};
    SurfaceHandle decoded(cairo_image_surface_create_from_png_stream(readPngBytes, &reader));
    if (cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS) return image;
    if (scale != 1.0) cairo_surface_set_device_scale(decoded.get(), scale, scale);
    // The point size is derived back from the pixels: a PNG 300 pixels wide at 1.25 is 240 points
    // wide.
    image.widthPx = static_cast<int>(cairo_image_surface_get_width(decoded.get()) / scale + 0.5);
    image.heightPx = static_cast<int>(cairo_image_surface_get_height(decoded.get()) / scale + 0.5);
    image.scaleFactor = scale;
    image.surface = std::move(decoded);
    return image;
}

Image Image::adopt(_cairo_surface* adopted) {
    Image image;
    // The handle takes the passed reference even when the surface is refused below, so a refused
    // surface is destroyed here.
    SurfaceHandle handle(adopted);
    if (handle == nullptr || cairo_surface_status(handle.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(handle.get()) != CAIRO_SURFACE_TYPE_IMAGE)
        return image;
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(handle.get(), &scaleX, &scaleY);
    // Only a uniform factor from 1 to 4 is accepted; any other leaves the image empty.
    if (!(scaleX >= 1.0 && scaleX <= 4.0) || scaleY != scaleX) return image;
    image.widthPx = static_cast<int>(cairo_image_surface_get_width(handle.get()) / scaleX + 0.5);
    image.heightPx = static_cast<int>(cairo_image_surface_get_height(handle.get()) / scaleX + 0.5);
    image.scaleFactor = scaleX;
    image.surface = std::move(handle);
    return image;
}

int Image::pixelWidth() const {
    return surface != nullptr ? cairo_image_surface_get_width(surface.get()) : 0;
}

int Image::pixelHeight() const {
    return surface != nullptr ? cairo_image_surface_get_height(surface.get()) : 0;
}

Rgba Image::pixel(int x, int y) const {
    // Positions outside the image, and an empty image, give transparent black.
    if (empty() || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {0, 0, 0, 0};
    cairo_surface_flush(surface.get());
    const std::uint32_t value = pixelRow(surface.get(), y)[x];
    const bool hasAlpha = cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32;
    // An RGB24 surface has no alpha byte, so its pixels count as opaque.
    const auto alpha = hasAlpha ? static_cast<std::uint8_t>(value >> 24) : std::uint8_t{255};
    // cairo stores premultiplied channels, and dividing by alpha with rounding restores the
    // straight colour: stored 64 at alpha 128 gives (64 × 255 + 64) / 128 = 128; min caps rounding
    // above 255.
    auto channel = [&](int shift) -> std::uint8_t {
        const unsigned premultiplied = (value >> shift) & 0xffu;
        if (alpha == 0) return 0;
        return static_cast<std::uint8_t>(
            std::min(255u, (premultiplied * 255u + alpha / 2u) / alpha));
    };
    return {channel(16), channel(8), channel(0), alpha};
}

Image Image::shared() const {
    Image other;
    if (surface == nullptr) return other;
    // Adds a cairo reference to the same surface, so drawing into either image changes both.
    other.surface.reset(cairo_surface_reference(surface.get()));
    other.widthPx = widthPx;
    other.heightPx = heightPx;
    other.scaleFactor = scaleFactor;
    return other;
}

Image Image::keyed(Rgba key) const {
    // Draws this image into a fresh one of the same point size and factor, then clears the opaque
    // pixels of the key colour to fully transparent.
    Image copy(widthPx, heightPx, scaleFactor);
    if (copy.empty()) return copy;
    {
        Painter painter(copy);
        painter.drawImage(*this, 0, 0, {0, 0, widthPx, heightPx});
    }
    cairo_surface_flush(copy.handle());
    const std::uint32_t keyRgb =
        (std::uint32_t{key.red} << 16) | (std::uint32_t{key.green} << 8) | key.blue;
    // Bounded by both pixel sizes, because a PNG or adopted image may have pixel sizes that
    // rounding its point size does not reproduce.
    const int rows = std::min(copy.pixelHeight(), pixelHeight());
    const int columns = std::min(copy.pixelWidth(), pixelWidth());
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* row = pixelRow(copy.handle(), y);
        for (int x = 0; x < columns; ++x) {
            // Only opaque pixels can match: their stored channels are the colour itself.
            if ((row[x] >> 24) == 0xffu && (row[x] & 0xffffffu) == keyRgb) row[x] = 0;
        }
    }
    // Tells cairo the memory was changed behind its back.
    cairo_surface_mark_dirty(copy.handle());
    return copy;
}

bool Image::writePng(const std::string& path) const {
    if (empty()) return false;
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// cairo_create takes its own reference to the target's surface.
Painter::Painter(Image& target) : context(cairo_create(target.handle())) {}

Painter::~Painter() = default;

void Painter::setClip(const Rect& clip) {
    // The new clip replaces any earlier one instead of intersecting it, and a negative width or
    // height clips everything away.
    cairo_reset_clip(context.get());
    cairo_rectangle(context.get(), clip.left, clip.top, std::max(0, clip.width()),
                    std::max(0, clip.height()));
    cairo_clip(context.get());
}

void Painter::resetClip() { cairo_reset_clip(context.get()); }

void Painter::fillRect(const Rect& rect, Rgba colour) {
    if (rect.empty()) return;
    setColour(context.get(), colour);
    cairo_rectangle(context.get(), rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(context.get());
}

void Painter::strokeRect(const Rect& rect, Rgba colour, double lineWidth) {
    if (rect.empty()) return;
    setColour(context.get(), colour);
    cairo_set_line_width(context.get(), lineWidth);
    // Half-pixel inset keeps one-pixel lines on whole pixels inside the rectangle.
    const double inset = lineWidth / 2;
    cairo_rectangle(context.get(), rect.left + inset, rect.top + inset, rect.width() - lineWidth,
                    rect.height() - lineWidth);
    cairo_stroke(context.get());
}

void Painter::line(double x0, double y0, double x1, double y1, Rgba colour, double lineWidth) {
    setColour(context.get(), colour);
    cairo_set_line_width(context.get(), lineWidth);
    cairo_move_to(context.get(), x0, y0);
    cairo_line_to(context.get(), x1, y1);
    cairo_stroke(context.get());
}

namespace {
void ellipsePath(cairo_t* context, const Rect& bounds) {
    // The scale is undone by restore before any stroke, so the path keeps its ellipse shape while
    // the line width stays unstretched.
    cairo_save(context);
    cairo_translate(context, bounds.left + bounds.width() / 2.0,
                    bounds.top + bounds.height() / 2.0);
    cairo_scale(context, bounds.width() / 2.0, bounds.height() / 2.0);
    cairo_arc(context, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_restore(context);
}
}  // namespace

void Painter::fillEllipse(const Rect& bounds, Rgba colour) {
    if (bounds.empty()) return;
    setColour(context.get(), colour);
    ellipsePath(context.get(), bounds);
    cairo_fill(context.get());
}

void Painter::strokeEllipse(const Rect& bounds, Rgba colour, double lineWidth) {
    if (bounds.empty()) return;
    setColour(context.get(), colour);
    cairo_set_line_width(context.get(), lineWidth);
    ellipsePath(context.get(), bounds);
    cairo_stroke(context.get());
}

void Painter::drawImage(const Image& source, int sourceX, int sourceY, const Rect& destination) {
    drawImageAlpha(source, sourceX, sourceY, destination, 255);
}

void Painter::drawImageAlpha(const Image& source, int sourceX, int sourceY, const Rect& destination,
                             std::uint8_t alpha) {
    if (source.empty() || destination.empty()) return;
    cairo_t* cr = context.get();
    cairo_save(cr);
    // At fractional factors the edges fall inside device pixels: whole pixels keep a strip's
    // neighbouring frame from blending in. At 100 % nothing changes.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, destination.left, destination.top, destination.width(),
                    destination.height());
    cairo_clip(cr);
    // Antialiasing is restored before the paint, so only the clip edge is affected.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    SurfaceHandle region = sourceRegion(source, sourceX, sourceY, destination);
    if (region != nullptr) {
        // The part asked for, or where it goes, starts or ends inside device pixels (a strip's
        // frame at 125 %, a control at 167 points at 150 %): only its own pixels are read, its edge repeated where the destination's whole
        // pixels reach further, so a neighbouring frame never shows as a seam.
        const double scale = source.scale();
        const auto first = [scale](int points) { return firstPixel(points, scale); };
        // Region pixel 0 sits at point first(sourceX) / scale of the source, so this offset lines
        // it up where the whole source would have been: sourceX 3 at 1.25 starts at pixel 4, that
        // is 3.2 points, so the region goes 0.2 points right of destination.left.
        cairo_set_source_surface(cr, region.get(),
                                 destination.left + first(sourceX) / scale - sourceX,
                                 destination.top + first(sourceY) / scale - sourceY);
        // PAD repeats the region's edge pixels into destination pixels that reach past it.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    } else {
        cairo_set_source_surface(cr, source.handle(), destination.left - sourceX,
                                 destination.top - sourceY);
        // Pixels outside the source stay untouched rather than repeating its edge.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    }
    // Nearest filtering copies pixels without interpolating, so bitmaps stay sharp at fractional
    // offsets.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (alpha == 255)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
}

void Painter::selectFont(const FontStyle& font) {
    // Liberation Sans is metric-compatible with the face the layout was designed for; the
    // faces come from their files, so the text looks the same on every machine.
    TextFace face = TextFace::Sans;
    // Symbol faces have no italic variant, so italic is ignored for them.
    if (font.symbol)
        face = font.bold ? TextFace::SymbolBold : TextFace::Symbol;
    else if (font.bold)
        face = font.italic ? TextFace::SansBoldItalic : TextFace::SansBold;
    else if (font.italic)
        face = TextFace::SansItalic;
    cairo_set_font_face(context.get(), textFontFace(face));
    applyTextFontOptions(context.get());
    cairo_set_font_size(context.get(), font.pixelHeight);
}

double Painter::textWidth(std::string_view text, const FontStyle& font) {
    selectFont(font);
    const std::string copy = validUtf8(text);
    cairo_text_extents_t extents{};
    cairo_text_extents(context.get(), copy.c_str(), &extents);
    // The advance, not the inked width, so trailing spaces count toward the width.
    return extents.x_advance;
}

void Painter::drawText(std::string_view text, const Rect& box, const FontStyle& font, Rgba colour,
                       TextAlign align) {
    if (text.empty() || box.empty()) return;
    cairo_t* cr = context.get();
    // save and restore keep the clip, source colour and line width from leaking into later
    // drawing.
    cairo_save(cr);
    cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
    cairo_clip(cr);
    selectFont(font);
    const std::string copy = validUtf8(text);
    cairo_font_extents_t fontExtents{};
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, copy.c_str(), &extents);
    // Left-aligned text starts one point inside the box.
    double x = box.left + 1;
    if (align == TextAlign::Center) x = box.left + (box.width() - extents.x_advance) / 2;
    if (align == TextAlign::Right) x = box.right - extents.x_advance;
    // The baseline centres the font's ascent and descent, not this text's ink, so texts in one
    // font and in boxes of equal height share a baseline: height 20, ascent 11, descent 3 put it
    // 14 points below the top.
    const double baseline = box.top + (box.height() + fontExtents.ascent - fontExtents.descent) / 2;
    setColour(cr, colour);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, copy.c_str());
    if (font.underline) {
        cairo_set_line_width(cr, 1);
        // The underline runs 1.5 points below the baseline and spans the text's advance.
        cairo_move_to(cr, x, baseline + 1.5);
        cairo_line_to(cr, x + extents.x_advance, baseline + 1.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace platform
