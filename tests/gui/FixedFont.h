// A font engine of known numbers for the text tests: every glyph 10 pixels
// wide ('w' 25), no kerning; ascent -15, descent 5, no leading.  Glyphs are
// the real font's (drawn through the default typeface), or all its blank
// space glyph with BlankGlyphs.
#pragma once

#include <utility>

#include "gui/gfx/Gfx.h"
#include "gui/text/TextLayout.h"

namespace gui_tests {

struct FixedFont {
  static inline UINT32 Space = 0;
  static inline bool Blank = false;

  static UINT32 Glyph(CGfxTypeface *, UINT32 CodePoint) { return Blank ? Space : CodePoint; }
  static BOOLEAN Metrics(CGfxTypeface *, float, UINT32 Glyph, GFX_GLYPH_METRICS *M) {
    M->Advance = (Glyph == 'w' ? 25 : 10) * 65536;
    M->LsbDelta = 0;
    M->RsbDelta = 0;
    return TRUE;
  }
  static BOOLEAN Font(CGfxTypeface *, float, GFX_FONT_METRICS *M) {
    M->Ascent = -15;
    M->Descent = 5;
    M->Leading = 0;
    return TRUE;
  }

  // Installs the engine; with Blank every glyph is Face's space glyph, so
  // that only what is not text (a caret, a frame) draws.
  static void Install(CGfxTypeface *Face, bool BlankGlyphs = false) {
    GfxSetFontEngine(NULL);
    Space = GfxGlyphIndex(Face, ' ');
    Blank = BlankGlyphs;
    static const GFX_FONT_ENGINE Engine = {Glyph, Metrics, Font};
    GfxSetFontEngine(&Engine);
  }
};

// The column of opaque pixels the caret left: its x and one past its lowest
// row (the baseline).
inline std::pair<int, int> FindCaret(CGfxBitmap *Target) {
  for (int X = 0; X < Target->Width(); X++) {
    int Run = 0, Last = -1;
    for (int Y = 0; Y < Target->Height(); Y++) {
      if ((Target->GetPixel(X, Y) >> 24) == 0xFF) {
        Run++;
        Last = Y;
      }
    }
    if (Run == TEXT_CARET_HEIGHT) return {X, Last + 1};
  }
  return {-1, -1};
}

}  // namespace gui_tests
