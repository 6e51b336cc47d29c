// PNG encoding of the generator's opaque surfaces with a chosen zlib level: the larger sets
// are most of the art's bytes, and cairo's own writer always compresses hard.
#pragma once

#include <cairo.h>

#include <vector>

namespace calorvane::art {

// Appends the PNG (8-bit RGB) of an RGB24 image surface to `out`; false when encoding failed.
bool encodeRgbPng(cairo_surface_t* surface, int compressionLevel, std::vector<unsigned char>& out);

}  // namespace calorvane::art
