// The faces the editor's text is drawn with, loaded by the plug-in itself from the font files,
// so every machine draws the same glyphs whatever its fontconfig set-up says: Liberation Sans
// (metric-compatible with the face the layout was designed for) and DejaVu Sans for symbols.
// Where a file is missing the face falls back to fontconfig's match for the family, and
// standard error says so once.
// Any thread; the faces are loaded once and kept for the process.
#pragma once

#include <string>

struct _cairo;
struct _cairo_font_face;

namespace platform {

enum class TextFace { Sans, SansBold, SansItalic, SansBoldItalic, Symbol, SymbolBold };

// The face to select with cairo_set_font_face; never null (a fontconfig face when the file
// is missing).
_cairo_font_face* textFontFace(TextFace face);
// True when `face` came from its file.
bool textFaceFromFile(TextFace face);
// The file `face` was loaded from; empty when it fell back to fontconfig.
std::string textFaceFile(TextFace face);
// The glyph options every text is drawn with: grey antialiasing, slight hinting, hinted
// metrics; the same whatever the desktop's settings.
void applyTextFontOptions(_cairo* context);

}  // namespace platform
