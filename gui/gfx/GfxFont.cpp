// Typefaces over font bytes in memory, the font engine's queries, the glyph
// cache with advances and side-bearing deltas, font metrics and text
// measurement.
#include "gui/gfx/GfxPrivate.h"

UINT32 gGfxLiveCanvases;

namespace {
// Typefaces alive: the drawing library's static caches can only be reset
// when neither they nor canvases are (a reset finalises every cached face).
UINT32 mLiveTypefaces;

VOID ResetLibraryCachesWhenIdle() {
  if (gGfxLiveCanvases == 0 && mLiveTypefaces == 0) {
    cairo_debug_reset_static_data();
  }
}
}  // namespace

namespace {

FT_Library mLibrary;
BOOLEAN mLibraryFailed;
UINT32 mTypefaceSerial;

// The font bytes shared by the metrics face and the drawing library's face;
// released when both have let go.
struct FONT_DATA {
  UINT32 RefCount;
  const VOID *Bytes;
  UINTN Size;
  GFX_FONT_DATA_RELEASE Release;
  VOID *Context;
  FT_Face DrawFace;
};

const cairo_user_data_key_t kFontDataKey = {0};

VOID DropFontData(FONT_DATA *Data) {
  if (--Data->RefCount != 0) {
    return;
  }
  if (Data->Release != NULL) {
    Data->Release(Data->Context);
  }
  RtlFree(Data);
}

// The drawing library's font face is gone (possibly long after the typeface,
// from its caches): its FreeType face goes, and the bytes when unused.
VOID FontFaceGone(VOID *Record) {
  FONT_DATA *Data = (FONT_DATA *)Record;
  FT_Done_Face(Data->DrawFace);
  DropFontData(Data);
}

FT_Face OpenFace(const VOID *Bytes, UINTN Size) {
  FT_Library Library = GfxFreeTypeLibrary();
  // The engine's sizes are `long`, 32 bits on the firmware target.
  if (Library == NULL || Bytes == NULL || Size == 0 || Size > 0x7FFFFFFF) {
    return NULL;
  }
  FT_Face Face = NULL;
  if (FT_New_Memory_Face(Library, (const FT_Byte *)Bytes, (FT_Long)Size, 0, &Face) != 0) {
    return NULL;
  }
  return Face;
}

// ---- The FreeType engine ----------------------------------------------------------

UINT32 FtGlyphIndex(CGfxTypeface *Typeface, UINT32 CodePoint) {
  return (UINT32)FT_Get_Char_Index((FT_Face)Typeface->MetricsFace(), CodePoint);
}

BOOLEAN FtSetSize(FT_Face Face, float Size) {
  if (!(Size > 0) || Size > 4096) {
    return FALSE;
  }
  return FT_Set_Char_Size(Face, 0, (FT_F26Dot6)(Size * 64.0f + 0.5f), 72, 72) == 0;
}

BOOLEAN FtGlyphMetrics(CGfxTypeface *Typeface, float Size, UINT32 Glyph, GFX_GLYPH_METRICS *Metrics) {
  FT_Face Face = (FT_Face)Typeface->MetricsFace();
  if (!FtSetSize(Face, Size) || FT_Load_Glyph(Face, Glyph, FT_LOAD_TARGET_LIGHT) != 0) {
    return FALSE;
  }
  Metrics->Advance = (INT32)(Face->glyph->advance.x * 1024);
  Metrics->LsbDelta = (INT32)Face->glyph->lsb_delta;
  Metrics->RsbDelta = (INT32)Face->glyph->rsb_delta;
  return TRUE;
}

BOOLEAN FtFontMetrics(CGfxTypeface *Typeface, float Size, GFX_FONT_METRICS *Metrics) {
  FT_Face Face = (FT_Face)Typeface->MetricsFace();
  if (!FtSetSize(Face, Size)) {
    return FALSE;
  }
  const FT_Size_Metrics &M = Face->size->metrics;
  Metrics->Ascent = -(float)M.ascender / 64.0f;
  Metrics->Descent = -(float)M.descender / 64.0f;
  Metrics->Leading = (float)(M.height - (M.ascender - M.descender)) / 64.0f;
  return TRUE;
}

const GFX_FONT_ENGINE kFreeTypeEngine = {FtGlyphIndex, FtGlyphMetrics, FtFontMetrics};
const GFX_FONT_ENGINE *mEngine = &kFreeTypeEngine;

// ---- The glyph cache --------------------------------------------------------------
// One open-addressing table for every (typeface, size): glyph metrics under
// (serial, size bits, glyph) and code-point lookups under (serial, 0,
// code point) with the kind bit telling them apart.

enum { CACHE_METRICS = 1, CACHE_GLYPH = 2 };

struct CACHE_ENTRY {
  UINT32 Serial;  // 0: free slot
  UINT32 SizeBits;
  UINT32 Key;
  UINT32 Kind;
  GFX_GLYPH_METRICS Metrics;  // CACHE_GLYPH: Advance holds the glyph
};

CACHE_ENTRY *mCache;
UINT32 mCacheSlots;
UINT32 mCacheUsed;

UINT32 SizeBitsOf(float Size) {
  union {
    float F;
    UINT32 U;
  } Bits;
  Bits.F = Size;
  return Bits.U;
}

// A multiplicative mix of the four words (the table masks its high half):
// every glyph drawn or measured asks the table, so the hash stays short.
UINT32 HashKey(UINT32 Serial, UINT32 SizeBits, UINT32 Key, UINT32 Kind) {
  UINT64 Hash = ((UINT64)Serial + 1) * 0x9E3779B97F4A7C15ull;
  Hash = (Hash ^ SizeBits) * 0xC2B2AE3D27D4EB4Full;
  Hash = (Hash ^ Key) * 0x165667B19E3779F9ull;
  Hash = (Hash ^ Kind) * 0x9E3779B97F4A7C15ull;
  return (UINT32)(Hash >> 32);
}

CACHE_ENTRY *FindSlot(CACHE_ENTRY *Table, UINT32 Slots, UINT32 Serial, UINT32 SizeBits, UINT32 Key, UINT32 Kind) {
  UINT32 Index = HashKey(Serial, SizeBits, Key, Kind) & (Slots - 1);
  for (;;) {
    CACHE_ENTRY *Entry = &Table[Index];
    if (Entry->Serial == 0 ||
        (Entry->Serial == Serial && Entry->SizeBits == SizeBits && Entry->Key == Key && Entry->Kind == Kind)) {
      return Entry;
    }
    Index = (Index + 1) & (Slots - 1);
  }
}

// Rebuilds the table with Slots slots, leaving out the entries of Skip (0:
// none).  FALSE when memory runs out (the old table stays).
BOOLEAN Rehash(UINT32 Slots, UINT32 Skip) {
  CACHE_ENTRY *Table = (CACHE_ENTRY *)RtlZeroAlloc(sizeof(CACHE_ENTRY) * Slots);
  if (Table == NULL) {
    return FALSE;
  }
  UINT32 Used = 0;
  for (UINT32 Index = 0; Index < mCacheSlots; Index++) {
    CACHE_ENTRY *Old = &mCache[Index];
    if (Old->Serial != 0 && Old->Serial != Skip) {
      *FindSlot(Table, Slots, Old->Serial, Old->SizeBits, Old->Key, Old->Kind) = *Old;
      Used++;
    }
  }
  RtlFree(mCache);
  mCache = Table;
  mCacheSlots = Slots;
  mCacheUsed = Used;
  return TRUE;
}

// The cached entry, or a new one to fill (Serial 0 in *Fresh); NULL when the
// cache cannot grow (the caller then asks the engine uncached).
CACHE_ENTRY *Lookup(UINT32 Serial, UINT32 SizeBits, UINT32 Key, UINT32 Kind, BOOLEAN *Fresh) {
  if (mCacheSlots == 0 || (mCacheUsed + 1) * 2 > mCacheSlots) {
    UINT32 Slots = mCacheSlots == 0 ? 256 : mCacheSlots * 2;
    if (!Rehash(Slots, 0) && (mCacheSlots == 0 || (mCacheUsed + 1) * 4 > mCacheSlots * 3)) {
      return NULL;
    }
  }
  CACHE_ENTRY *Entry = FindSlot(mCache, mCacheSlots, Serial, SizeBits, Key, Kind);
  *Fresh = Entry->Serial == 0;
  return Entry;
}

VOID Commit(CACHE_ENTRY *Entry, UINT32 Serial, UINT32 SizeBits, UINT32 Key, UINT32 Kind) {
  Entry->Serial = Serial;
  Entry->SizeBits = SizeBits;
  Entry->Key = Key;
  Entry->Kind = Kind;
  mCacheUsed++;
}

// ---- The ASCII tables ---------------------------------------------------------------
// Text is mostly ASCII in a few typefaces and sizes: for each of the last
// few (typeface, size) pairs, the glyphs and metrics of the ASCII code points
// and the font metrics, filled from the glyph cache and the engine as they
// are first asked.  Only answers the engine gave are kept.

constexpr UINT32 kAsciiCodes = 128;
constexpr UINT32 kAsciiTables = 8;

struct ASCII_TABLE {
  UINT32 Serial;  // 0: unused
  UINT32 SizeBits;
  UINT8 FontKnown;
  GFX_FONT_METRICS Font;
  UINT8 Known[kAsciiCodes];
  UINT32 Glyph[kAsciiCodes];
  GFX_GLYPH_METRICS Metrics[kAsciiCodes];
};

ASCII_TABLE mAscii[kAsciiTables];
UINT32 mAsciiLast;  // the table found last
UINT32 mAsciiNext;  // the table taken next for a new pair

ASCII_TABLE *AsciiTableOf(UINT32 Serial, UINT32 SizeBits) {
  ASCII_TABLE *Last = &mAscii[mAsciiLast];
  if (Last->Serial == Serial && Last->SizeBits == SizeBits) {
    return Last;
  }
  for (UINT32 Index = 0; Index < kAsciiTables; Index++) {
    if (mAscii[Index].Serial == Serial && mAscii[Index].SizeBits == SizeBits) {
      mAsciiLast = Index;
      return &mAscii[Index];
    }
  }
  mAsciiLast = mAsciiNext;
  mAsciiNext = (mAsciiNext + 1) % kAsciiTables;
  ASCII_TABLE *Table = &mAscii[mAsciiLast];
  ZeroMem(Table, sizeof(*Table));
  Table->Serial = Serial;
  Table->SizeBits = SizeBits;
  return Table;
}

// Forgets the tables of one typeface (0: all of them).
VOID ForgetAsciiTables(UINT32 Serial) {
  for (UINT32 Index = 0; Index < kAsciiTables; Index++) {
    if (Serial == 0 || mAscii[Index].Serial == Serial) {
      ZeroMem(&mAscii[Index], sizeof(mAscii[Index]));
    }
  }
}

}  // namespace

UINT32 GfxJenkinsHash(const VOID *Key, UINTN Length) {
  const UINT8 *Bytes = (const UINT8 *)Key;
  UINT32 Hash = 0;
  for (UINTN Index = 0; Index < Length; Index++) {
    Hash += Bytes[Index];
    Hash += Hash << 10;
    Hash ^= Hash >> 6;
  }
  Hash += Hash << 3;
  Hash ^= Hash >> 11;
  Hash += Hash << 15;
  return Hash;
}

FT_Library GfxFreeTypeLibrary(VOID) {
  if (mLibrary == NULL && !mLibraryFailed) {
    if (FT_Init_FreeType(&mLibrary) != 0) {
      mLibrary = NULL;
      mLibraryFailed = TRUE;
    }
  }
  return mLibrary;
}

/**
  Family name, style (FreeType's italic and bold flags mapped to the style
  bits) and fixed width of the first face in Data.  FALSE for bytes that are
  no readable font.
**/
BOOLEAN GfxQueryFont(const VOID *Data, UINTN Size, GFX_FONT_INFO *Info) {
  FT_Face Face = OpenFace(Data, Size);
  if (Face == NULL) {
    return FALSE;
  }
  ZeroMem(Info, sizeof(*Info));
  if (Face->family_name != NULL) {
    for (UINTN Index = 0; Index + 1 < sizeof(Info->FamilyName) && Face->family_name[Index] != 0; Index++) {
      Info->FamilyName[Index] = Face->family_name[Index];
    }
  }
  if ((Face->style_flags & FT_STYLE_FLAG_BOLD) != 0) {
    Info->Style |= GFX_STYLE_BOLD;
  }
  if ((Face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) {
    Info->Style |= GFX_STYLE_ITALIC;
  }
  Info->FixedWidth = FT_IS_FIXED_WIDTH(Face) ? TRUE : FALSE;
  FT_Done_Face(Face);
  return TRUE;
}

/**
  A typeface over font bytes: one FreeType face for metrics, one behind the
  drawing library's font face.  The bytes are released (Release(Context))
  when the typeface and the library's caches are both done with them; on
  failure at once.
**/
CGfxTypeface *CGfxTypeface::CreateFromMemory(const VOID *Bytes, UINTN Size, GFX_FONT_DATA_RELEASE Release,
                                             VOID *Context) {
  FONT_DATA *Data = (FONT_DATA *)RtlZeroAlloc(sizeof(FONT_DATA));
  CGfxTypeface *Typeface = Data != NULL ? new (RtlNoThrow) CGfxTypeface() : NULL;
  FT_Face Metrics = Typeface != NULL ? OpenFace(Bytes, Size) : NULL;
  FT_Face Draw = Metrics != NULL ? OpenFace(Bytes, Size) : NULL;
  if (Draw == NULL) {
    if (Metrics != NULL) FT_Done_Face(Metrics);
    delete Typeface;
    RtlFree(Data);
    if (Release != NULL) Release(Context);
    return NULL;
  }
  Data->RefCount = 1;  // the typeface's
  Data->Bytes = Bytes;
  Data->Size = Size;
  Data->Release = Release;
  Data->Context = Context;
  Data->DrawFace = Draw;

  cairo_font_face_t *Face = cairo_ft_font_face_create_for_ft_face(Draw, FT_LOAD_TARGET_LIGHT);
  if (cairo_font_face_status(Face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(Face, &kFontDataKey, Data, FontFaceGone) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(Face);
    FT_Done_Face(Draw);
    FT_Done_Face(Metrics);
    delete Typeface;
    DropFontData(Data);
    return NULL;
  }
  Data->RefCount++;  // the drawing library's face's
  Typeface->RefCount_ = 1;
  Typeface->Serial_ = ++mTypefaceSerial;
  Typeface->FontFace_ = Face;
  Typeface->MetricsFace_ = Metrics;
  Typeface->Data_ = Data;
  mLiveTypefaces++;
  return Typeface;
}

VOID CGfxTypeface::AddRef() { RefCount_++; }

VOID CGfxTypeface::Release() {
  if (RefCount_ == 0 || --RefCount_ != 0) {
    return;
  }
  GfxForgetTypeface(Serial_);
  FT_Done_Face((FT_Face)MetricsFace_);
  cairo_font_face_destroy((cairo_font_face_t *)FontFace_);
  DropFontData((FONT_DATA *)Data_);
  delete this;
  mLiveTypefaces--;
  // The library's scaled-font cache may still hold the face (and so the
  // bytes); with the last typeface gone and nothing drawing, let it go.
  ResetLibraryCachesWhenIdle();
}

UINT32 CGfxTypeface::GlyphIndex(UINT32 CodePoint) { return GfxGlyphIndex(this, CodePoint); }

VOID GfxSetFontEngine(const GFX_FONT_ENGINE *Engine) {
  mEngine = Engine != NULL ? Engine : &kFreeTypeEngine;
  GfxPurgeGlyphCache();
}

VOID GfxForgetTypeface(UINT32 Serial) {
  ForgetAsciiTables(Serial);
  if (mCacheSlots != 0) {
    Rehash(mCacheSlots, Serial);
  }
}

VOID GfxPurgeGlyphCache(VOID) {
  ForgetAsciiTables(0);
  RtlFree(mCache);
  mCache = NULL;
  mCacheSlots = 0;
  mCacheUsed = 0;
}

VOID GfxPurgeFontCaches(VOID) {
  GfxPurgeGlyphCache();
  ResetLibraryCachesWhenIdle();
}

UINT32 GfxGlyphIndex(CGfxTypeface *Typeface, UINT32 CodePoint) {
  if (Typeface == NULL) {
    return 0;
  }
  BOOLEAN Fresh = FALSE;
  CACHE_ENTRY *Entry = Lookup(Typeface->Serial(), 0, CodePoint, CACHE_GLYPH, &Fresh);
  if (Entry != NULL && !Fresh) {
    return (UINT32)Entry->Metrics.Advance;
  }
  UINT32 Glyph = mEngine->GlyphIndex(Typeface, CodePoint);
  if (Entry != NULL) {
    Entry->Metrics.Advance = (INT32)Glyph;
    Commit(Entry, Typeface->Serial(), 0, CodePoint, CACHE_GLYPH);
  }
  return Glyph;
}

BOOLEAN GfxGetGlyphMetrics(CGfxTypeface *Typeface, float Size, UINT32 Glyph, GFX_GLYPH_METRICS *Metrics) {
  ZeroMem(Metrics, sizeof(*Metrics));
  if (Typeface == NULL) {
    return FALSE;
  }
  UINT32 SizeBits = SizeBitsOf(Size);
  BOOLEAN Fresh = FALSE;
  CACHE_ENTRY *Entry = Lookup(Typeface->Serial(), SizeBits, Glyph, CACHE_METRICS, &Fresh);
  if (Entry != NULL && !Fresh) {
    *Metrics = Entry->Metrics;
    return TRUE;
  }
  if (!mEngine->GlyphMetrics(Typeface, Size, Glyph, Metrics)) {
    ZeroMem(Metrics, sizeof(*Metrics));
    return FALSE;
  }
  if (Entry != NULL) {
    Entry->Metrics = *Metrics;
    Commit(Entry, Typeface->Serial(), SizeBits, Glyph, CACHE_METRICS);
  }
  return TRUE;
}

UINT32 GfxGlyphOf(CGfxTypeface *Typeface, float Size, UINT32 CodePoint, GFX_GLYPH_METRICS *Metrics) {
  if (Typeface == NULL || CodePoint >= kAsciiCodes) {
    UINT32 Glyph = GfxGlyphIndex(Typeface, CodePoint);
    GfxGetGlyphMetrics(Typeface, Size, Glyph, Metrics);
    return Glyph;
  }
  ASCII_TABLE *Table = AsciiTableOf(Typeface->Serial(), SizeBitsOf(Size));
  if (Table->Known[CodePoint] == 0) {
    UINT32 Glyph = GfxGlyphIndex(Typeface, CodePoint);
    if (!GfxGetGlyphMetrics(Typeface, Size, Glyph, Metrics)) {
      return Glyph;
    }
    Table->Glyph[CodePoint] = Glyph;
    Table->Metrics[CodePoint] = *Metrics;
    Table->Known[CodePoint] = 1;
    return Glyph;
  }
  *Metrics = Table->Metrics[CodePoint];
  return Table->Glyph[CodePoint];
}

VOID GfxGetFontMetrics(const GFX_PAINT *Paint, GFX_FONT_METRICS *Metrics) {
  ZeroMem(Metrics, sizeof(*Metrics));
  if (Paint->Typeface == NULL) {
    return;
  }
  ASCII_TABLE *Table = AsciiTableOf(Paint->Typeface->Serial(), SizeBitsOf(Paint->TextSize));
  if (Table->FontKnown != 0) {
    *Metrics = Table->Font;
    return;
  }
  if (!mEngine->FontMetrics(Paint->Typeface, Paint->TextSize, Metrics)) {
    ZeroMem(Metrics, sizeof(*Metrics));
    return;
  }
  Table->Font = *Metrics;
  Table->FontKnown = 1;
}

INT32 GfxAutoKern(const GFX_GLYPH_METRICS *Previous, const GFX_GLYPH_METRICS *Current) {
  INT32 Pixels = (Current->LsbDelta - Previous->RsbDelta + 32) >> 6;
  return Pixels * 65536;
}

UINT32 GfxNextCodePoint(const CHAR16 *Text, UINTN Length, UINTN *Index) {
  UINT32 Unit = Text[(*Index)++];
  if (Unit >= 0xD800 && Unit <= 0xDBFF) {
    if (*Index < Length && Text[*Index] >= 0xDC00 && Text[*Index] <= 0xDFFF) {
      UINT32 Low = Text[(*Index)++];
      return 0x10000 + ((Unit - 0xD800) << 10) + (Low - 0xDC00);
    }
    return 0xFFFD;
  }
  if (Unit >= 0xDC00 && Unit <= 0xDFFF) {
    return 0xFFFD;
  }
  return Unit;
}

INT32 GfxMeasureText(const GFX_PAINT *Paint, const CHAR16 *Text, UINTN Length) {
  if (Paint->Typeface == NULL || Text == NULL) {
    return 0;
  }
  INT32 Total = 0;
  GFX_GLYPH_METRICS Previous;
  BOOLEAN HavePrevious = FALSE;
  UINTN Index = 0;
  while (Index < Length) {
    UINT32 CodePoint = GfxNextCodePoint(Text, Length, &Index);
    GFX_GLYPH_METRICS Metrics;
    GfxGlyphOf(Paint->Typeface, Paint->TextSize, CodePoint, &Metrics);
    if (HavePrevious) {
      Total += GfxAutoKern(&Previous, &Metrics);
    }
    Total += Metrics.Advance;
    Previous = Metrics;
    HavePrevious = TRUE;
  }
  return Total;
}
