/*
 * Encodes an opaque cairo image surface as an 8-bit RGB PNG with libpng, appending the bytes to a
 * caller's vector through a write callback. Only RGB24 surfaces are accepted. Each row is repacked
 * from cairo's 32-bit pixels into three bytes per pixel in one reused buffer, then passed to
 * libpng with a single Paeth filter and the caller's zlib level.
 */
#include "resources/generator/png_writer.h"

#include <png.h>

#include <cstdint>

namespace calorvane::art {

namespace {

// libpng calls this for every piece of output; appending keeps whatever `out` already held.
void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector in memory, so there is nothing to flush.
void flushNothing(png_structp) {}

}  // namespace

bool encodeRgbPng(cairo_surface_t* surface, int compressionLevel, std::vector<unsigned char>& out) {
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return false;
    // The flush makes pending drawing visible in the pixel memory read below.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Three bytes per pixel: a 16-pixel row needs 48 bytes.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by longjmp; nothing below owns a resource that would leak.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendData, flushNothing);
    png_set_compression_level(png, compressionLevel);
    // One filter for every row: choosing among all five costs more than it saves here.
    png_set_filter(png, 0, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, which can be wider than width times four.
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            // RGB24 keeps each pixel as a native 32-bit word 0x00RRGGBB, so shifts pick the
            // channels on any byte order: 0x00FF8040 gives FF, 80, 40.
            row[x * 3] = static_cast<png_byte>(source[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace calorvane::art
