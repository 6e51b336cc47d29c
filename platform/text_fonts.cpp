/*
 * Loads six text faces from font files through FreeType and wraps them as cairo faces, falling
 * back to a cairo toy face chosen by family name when FreeType cannot start or no file is found.
 * Each public call maps a TextFace enumerator to an index into kFaces, takes one process-wide
 * mutex and loads that slot only on first use. The result stays cached in a function-local static
 * for the rest of the process. The FreeType library is set up during the first load, and a failure
 * there is remembered, so every later load goes straight to the fallback. applyTextFontOptions
 * stands apart: it sets fixed antialiasing and hinting on a cairo context.
 */
#include "platform/text_fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// One row per TextFace enumerator, in enumerator order, because loadedFace indexes kFaces by the
// enumerator's value. family, bold and italic describe the fallback face; file is the name looked
// for in each search folder.
struct FaceFile {
    const char* family;  // for the fontconfig fallback
    bool bold;
    bool italic;
    const char* file;
    const char* folders[4];
};

constexpr const char* kLiberationFolders[4] = {
    "/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/liberation-sans", "/usr/share/fonts/liberation"};
constexpr const char* kDejaVuFolders[4] = {"/usr/share/fonts/truetype/dejavu",
                                           "/usr/share/fonts/dejavu-sans-fonts",
                                           "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"};

// Six rows, one for each of the six TextFace enumerators.
constexpr std::array<FaceFile, 6> kFaces = {{
    {"Liberation Sans", false, false, "LiberationSans-Regular.ttf", {}},
    {"Liberation Sans", true, false, "LiberationSans-Bold.ttf", {}},
    {"Liberation Sans", false, true, "LiberationSans-Italic.ttf", {}},
    {"Liberation Sans", true, true, "LiberationSans-BoldItalic.ttf", {}},
    {"DejaVu Sans", false, false, "DejaVuSans.ttf", {}},
    {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf", {}},
}};

// The first four rows are the sans variants and search kLiberationFolders; rows 4 and 5 (Symbol,
// SymbolBold) search kDejaVuFolders. For example, index 3 (bold italic) gives the Liberation list.
const char* const* foldersOf(std::size_t index) {
    return index < 4 ? kLiberationFolders : kDejaVuFolders;
}

// face is null only before the slot has been loaded; file stays empty when the face is a fallback
// rather than a FreeType face.
struct LoadedFace {
    cairo_font_face_t* face = nullptr;
    std::string file;
};

// Shared state for all faces, guarded by guard. libraryTried makes FT_Init_FreeType run at most
// once, even when it fails.
struct Faces {
    std::mutex guard;
    FT_Library library = nullptr;
    bool libraryTried = false;
    std::array<LoadedFace, kFaces.size()> loaded;
};

// A function-local static is built on the first call, and C++ makes that first construction
// thread-safe.
Faces& faces() {
    static Faces all;
    return all;
}

// CALORVANE_FONT_DIR first (a folder shipped beside the plug-in, or a test's), then the
// folders the distributions install the families in.
std::string findFile(std::size_t index) {
    std::vector<std::filesystem::path> folders;
    // The variable counts only when it is set and non-empty. It is pushed first, so a file there
    // wins over the system folders.
    if (const char* own = std::getenv("CALORVANE_FONT_DIR"); own != nullptr && *own != '\0')
        folders.emplace_back(own);
    for (int i = 0; i < 4; ++i) folders.emplace_back(foldersOf(index)[i]);
    // The error_code overload makes an unreadable or missing folder count as "not found" instead
    // of throwing.
    std::error_code error;
    for (const auto& folder : folders) {
        const auto path = folder / kFaces[index].file;
        if (std::filesystem::is_regular_file(path, error)) return path.string();
    }
    // An empty path tells load to use the fallback.
    return {};
}

// Must run with all.guard held, as loadedFace does, because it writes all.library and
// all.libraryTried.
LoadedFace load(Faces& all, std::size_t index) {
    LoadedFace loaded;
    const FaceFile& wanted = kFaces[index];
    if (!all.libraryTried) {
        all.libraryTried = true;
        // A failed init leaves library null, so this and every later load skip FreeType and print
        // the fallback message.
        if (FT_Init_FreeType(&all.library) != 0) all.library = nullptr;
    }
    const std::string file = findFile(index);
    FT_Face ftFace = nullptr;
    if (all.library != nullptr && !file.empty() &&
        FT_New_Face(all.library, file.c_str(), 0, &ftFace) == 0) {
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        if (cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS) {
            // The FreeType face lives as long as the cairo face, which is kept for the process.
            static const cairo_user_data_key_t kOwner{};
            // The key's address names the user-data slot, and the static key outlives every face.
            // When cairo destroys the face it calls this callback, which frees the FreeType face.
            cairo_font_face_set_user_data(face, &kOwner, ftFace, [](void* owned) {
                FT_Done_Face(static_cast<FT_Face>(owned));
            });
            loaded.face = face;
            loaded.file = file;
            return loaded;
        }
        // If cairo cannot wrap the face, both objects are released and the code falls through to
        // the fallback.
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
    }
    // Printed at most once per face, because the fallback face is non-null and is cached in its
    // slot.
    std::fprintf(stderr,
                 "Calorvane: %s not found (looked in CALORVANE_FONT_DIR and the usual font "
                 "folders); the editor's text uses the desktop's match for %s%s, which may "
                 "look different\n",
                 wanted.file, wanted.family, wanted.bold ? " Bold" : "");
    loaded.face = cairo_toy_font_face_create(
        wanted.family, wanted.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        wanted.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    return loaded;
}

// The lock covers both the check and the load, so two threads cannot load the same slot twice. The
// returned reference stays valid because the array lives in the static, and a filled slot is never
// overwritten.
const LoadedFace& loadedFace(TextFace face) {
    Faces& all = faces();
    const auto index = static_cast<std::size_t>(face);
    const std::lock_guard<std::mutex> lock(all.guard);
    if (all.loaded[index].face == nullptr) all.loaded[index] = load(all, index);
    return all.loaded[index];
}

}  // namespace

cairo_font_face_t* textFontFace(TextFace face) { return loadedFace(face).face; }

// True only for faces opened through FreeType, since only that path records a file.
bool textFaceFromFile(TextFace face) { return !loadedFace(face).file.empty(); }

std::string textFaceFile(TextFace face) { return loadedFace(face).file; }

void applyTextFontOptions(cairo_t* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    // cairo_set_font_options merges the options into the context, so the local object can be
    // destroyed straight after.
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

}  // namespace platform
