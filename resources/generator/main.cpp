// calorvane-art: draws every editor bitmap and writes the embedded-bitmap source.
//
//   calorvane-art <output folder> [--png <folder>]
//
// The output folder receives embedded_bitmaps.bin and embedded_bitmaps.cpp; with --png each
// bitmap is also written as <id>.png (<id>@150.png, <id>@200.png at the larger factors) for
// viewing. Every bitmap is drawn at 100 %, 150 % and 200 %.

#include <cairo.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "resources/bitmap_resources.h"
#include "resources/generator/bitmap_catalog.h"
#include "resources/generator/cairo_handles.h"
#include "resources/generator/embed_writer.h"
#include "resources/generator/png_writer.h"

namespace {

using calorvane::art::EncodedBitmap;

// zlib level 3: about 10 % larger than cairo's encoding, for about 40 % less CPU time.
constexpr int kLargeSetCompression = 3;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws and encodes every bitmap at `percent`; returns what failed, or an empty text.
std::string drawSet(int percent, std::vector<EncodedBitmap>& out) {
    calorvane::art::artScale() = percent / 100.0;
    for (const auto& bitmap : calorvane::art::renderAllBitmaps()) {
        cairo_surface_t* surface = bitmap.surface.get();
        cairo_surface_flush(surface);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            return "drawing bitmap " + std::to_string(bitmap.id) + " at " +
                   std::to_string(percent) +
                   " % failed: " + cairo_status_to_string(cairo_surface_status(surface));
        }
        EncodedBitmap png{bitmap.id,
                          cairo_image_surface_get_width(surface),
                          cairo_image_surface_get_height(surface),
                          {},
                          percent};
        // 100 % keeps cairo's writer, whose bytes the earlier builds embedded; the larger sets
        // trade some size for a much faster build.
        if (percent == 100) {
            const cairo_status_t status =
                cairo_surface_write_to_png_stream(surface, appendBytes, &png.png);
            if (status != CAIRO_STATUS_SUCCESS) {
                return "encoding bitmap " + std::to_string(bitmap.id) +
                       " failed: " + cairo_status_to_string(status);
            }
        } else if (!calorvane::art::encodeRgbPng(surface, kLargeSetCompression, png.png)) {
            return "encoding bitmap " + std::to_string(bitmap.id) + " at " +
                   std::to_string(percent) + " % failed";
        }
        out.push_back(std::move(png));
    }
    return {};
}

int usage() {
    std::fprintf(stderr, "usage: calorvane-art <output folder> [--png <folder>]\n");
    return 2;
}

bool createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "calorvane-art: cannot create folder %s\n", folder.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path outputFolder;
    std::filesystem::path pngFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--png") {
            if (i + 1 >= argc) return usage();
            pngFolder = argv[++i];
        } else if (!argument.empty() && argument.front() != '-' && outputFolder.empty()) {
            outputFolder = argument;
        } else {
            return usage();
        }
    }
    if (outputFolder.empty()) return usage();
    if (!createFolder(outputFolder)) return 1;
    if (!pngFolder.empty() && !createFolder(pngFolder)) return 1;

    // Each factor is drawn whole on its own thread; the table lists 100 % first, and the
    // toolkit picks the set for its scale.
    constexpr std::size_t kFactors = std::size(kEmbeddedScalePercents);
    std::array<std::vector<EncodedBitmap>, kFactors> sets;
    std::array<std::string, kFactors> failures;
    {
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < kFactors; ++i) {
            workers.emplace_back([&sets, &failures, i] {
                failures[i] = drawSet(kEmbeddedScalePercents[i], sets[i]);
            });
        }
        for (std::thread& worker : workers) worker.join();
    }
    std::vector<EncodedBitmap> encoded;
    for (std::size_t i = 0; i < kFactors; ++i) {
        if (!failures[i].empty()) {
            std::fprintf(stderr, "calorvane-art: %s\n", failures[i].c_str());
            return 1;
        }
        for (EncodedBitmap& png : sets[i]) {
            if (!pngFolder.empty()) {
                const int percent = png.scalePercent;
                const std::string name = std::to_string(png.id) +
                                         (percent == 100 ? "" : "@" + std::to_string(percent)) +
                                         ".png";
                const std::filesystem::path file = pngFolder / name;
                std::FILE* out = std::fopen(file.c_str(), "wb");
                const bool written =
                    out != nullptr &&
                    std::fwrite(png.png.data(), 1, png.png.size(), out) == png.png.size();
                if (out != nullptr && std::fclose(out) != 0) return 1;
                if (!written) {
                    std::fprintf(stderr, "calorvane-art: cannot write %s\n", file.c_str());
                    return 1;
                }
            }
            encoded.push_back(std::move(png));
        }
    }
    const std::string failure = calorvane::art::writeEmbeddedSource(
        encoded, outputFolder / "embedded_bitmaps.bin", outputFolder / "embedded_bitmaps.cpp");
    if (!failure.empty()) {
        std::fprintf(stderr, "calorvane-art: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
