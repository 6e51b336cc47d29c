// calorvane-art: writes every editor bitmap as a PNG, for looking at the art. The plug-ins
// draw the same bitmaps themselves when the editor opens.
//
//   calorvane-art <output folder> [percent ...]
//
// Each bitmap is written as <id>.png at 100 % and <id>@<percent>.png at the other factors
// (100 to 300 in steps of 25); without a percent, at 100 % only.

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "resources/bitmap_resources.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: calorvane-art <output folder> [percent ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '\0' || argv[1][0] == '-') return usage();
    const std::filesystem::path folder = argv[1];
    std::vector<int> percents;
    for (int i = 2; i < argc; ++i) {
        const std::string_view text = argv[i];
        char* end = nullptr;
        const long percent = std::strtol(argv[i], &end, 10);
        if (text.empty() || *end != '\0' || percent < kMinArtPercent || percent > kMaxArtPercent ||
            percent % kArtPercentStep != 0) {
            std::fprintf(stderr, "calorvane-art: %s is not a factor (100 to 300 in steps of 25)\n",
                         argv[i]);
            return 2;
        }
        percents.push_back(static_cast<int>(percent));
    }
    if (percents.empty()) percents.push_back(100);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "calorvane-art: cannot create folder %s\n", folder.c_str());
        return 1;
    }
    for (const int percent : percents) {
        for (const EditorBitmapSize& bitmap : editorBitmaps()) {
            cairo_surface_t* surface = drawEditorBitmap(bitmap.id, percent);
            const std::string name = std::to_string(bitmap.id) +
                                     (percent == 100 ? "" : "@" + std::to_string(percent)) +
                                     ".png";
            const std::filesystem::path file = folder / name;
            const bool written = surface != nullptr &&
                                 cairo_surface_write_to_png(surface, file.c_str()) ==
                                     CAIRO_STATUS_SUCCESS;
            if (surface != nullptr) cairo_surface_destroy(surface);
            if (!written) {
                std::fprintf(stderr, "calorvane-art: cannot draw or write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
