// The font host of the toolkit: typefaces in families, the family names,
// the default typeface and the fallback chain of the front end's fonts, and
// the byte stream behind each typeface.  The drawing layer's typeface of a
// font is made from those bytes on first use.
#pragma once

#include "Uefi.h"
#include "gui/gfx/Gfx.h"
#include "gui/port/FilePort.h"

struct FONT_FAMILY;

enum TYPEFACE_KIND { TYPEFACE_FILE = 0, TYPEFACE_STREAM = 1 };

// A reference-counted typeface (count 1 at creation).
struct TYPEFACE {
  UINT32 RefCount;
  UINT32 UniqueId;  // from 1; 0 means none
  UINT32 Style;     // 0 normal, 1 bold, 2 italic, 3 bold italic
  UINT8 FixedWidth;
  UINT8 SystemFont;  // 1 for the rows of SystemFontTable
  UINT8 Kind;        // TYPEFACE_KIND
  CHAR8 *Path;            // file typefaces
  PORT_STREAM *Stream;    // stream typefaces: one reference
  FONT_FAMILY *Family;
  CGfxTypeface *Face;     // the drawing layer's, made on first use
};

// Four typefaces by style; families form a list, the newest at the head.
struct FONT_FAMILY {
  FONT_FAMILY *Next;
  TYPEFACE *Faces[4];
};

// One entry of the sorted family name list.
struct FONT_FAMILY_NAME {
  CHAR8 *Name;  // lower case
  FONT_FAMILY *Family;
};

struct SYSTEM_FONT_ROW {
  const CHAR8 *FileName;
  const CHAR8 *const *Names;  // NULL-terminated, or NULL: joins the family before
};
#define SYSTEM_FONT_ROWS 6
extern const SYSTEM_FONT_ROW SystemFontTable[SYSTEM_FONT_ROWS];

// The font host's state (for the drawing glue and the tests).
extern FONT_FAMILY *gFontFamilies;
extern FONT_FAMILY_NAME *gFontNames;
extern UINT32 gFontNameCount;
extern UINT32 gFontNameCapacity;
extern FONT_FAMILY *gDefaultFontFamily;
extern TYPEFACE *gDefaultTypeface;
extern UINT32 *gFallbackList;  // 0-terminated unique ids of the stream typefaces
extern UINT32 gFallbackCount;
extern UINT32 gTypefaceCounter;  // the last unique id given

// What the font engine tells of the bytes of a stream (family name, style,
// fixed width).  The default reads the bytes with the drawing layer; tests
// replace it to exercise the families without real fonts.
typedef BOOLEAN (*FONT_ENGINE_QUERY)(PORT_STREAM *Stream, GFX_FONT_INFO *Info);
// NULL puts the default back.
VOID SetFontEngineQuery(FONT_ENGINE_QUERY Query);

// Makes the typefaces of SystemFontTable once: each row whose file opens
// (a plain name opens only the file stored in the program) becomes a file
// typeface with the system flag, in the family of the last typeface made
// when the row has no names, else in a new family whose names enter the
// name list.  The "sans-serif" family is the default family and its best
// face the default typeface.  Later calls return at once.
VOID RegisterEmbeddedFonts(VOID);
// A stream typeface in a new family, its id appended to the fallback list;
// it holds one more reference of Stream.  NULL for a NULL or empty stream, a
// font without a family name, or when memory runs out.
TYPEFACE *CreateTypefaceFromStream(PORT_STREAM *Stream);
TYPEFACE *FindTypefaceById(UINT32 UniqueId);
// The family of a name (any case), or NULL.
FONT_FAMILY *FindFamilyByName(const CHAR8 *Name);
// For the normal style: the normal face, else the italic one, else the
// first face there is; NULL for an empty family.
TYPEFACE *GetBestFace(FONT_FAMILY *Family);
// The typeface's id; for NULL the default typeface's (0 when there is none).
UINT32 GetDefaultTypefaceId(TYPEFACE *Typeface);
// The id after Current in the fallback list; the first one when Current is
// not in it; 0 at the end or for an empty list.
UINT32 NextFallbackTypeface(UINT32 Current);

// Per-typeface operations.
// File typeface: a new stream on its path (NULL when it is empty); stream
// typeface: its stream with one more reference, rewound.
PORT_STREAM *TypefaceOpenStream(TYPEFACE *Typeface);
// File typeface: the path after its last '/'; NULL for a stream typeface.
const CHAR8 *TypefaceUniqueString(TYPEFACE *Typeface);
const CHAR8 *TypefaceFilePath(TYPEFACE *Typeface);
VOID TypefaceAddRef(TYPEFACE *Typeface);
// The drawing layer's typeface of the font, made from its bytes on first use
// (the bytes stay with it until the drawing layer lets go); NULL when the
// font cannot be read.
CGfxTypeface *TypefaceGetFace(TYPEFACE *Typeface);
// The typeface and glyph that draw CodePoint: Start's own glyph, else the
// first font along the fallback chain that has one (stale ids are skipped);
// Start's missing glyph when none has it.  FALSE without any face.
BOOLEAN FindGlyphWithFallback(TYPEFACE *Start, UINT32 CodePoint, TYPEFACE **Typeface, UINT32 *Glyph);

// Empties the graphics library's glyph and font caches.
VOID PurgeFontCache(VOID);
// Drops one reference of a typeface; the last one destroys it: it leaves its
// family (a family left empty loses its names and is freed) and the fallback
// list, and its stream reference or path goes.
VOID ReleaseTypeface(VOID *Typeface);
// Frees the family name list and the fallback list and clears their
// pointers and sizes.
VOID FreeFontNameList(VOID);
