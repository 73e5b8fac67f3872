// The font host: typefaces, families, the sorted family names, the default
// typeface and the fallback list.
#include "gui/font/FontHost.h"

#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"

namespace {

const CHAR8 *const kSansNames[] = {"sans-serif", "arial", "helvetica", "tahoma", "verdana", NULL};
const CHAR8 *const kSerifNames[] = {"serif",    "times",       "times new roman", "palatino", "georgia",
                                    "baskerville", "goudy",    "fantasy",         "cursive",  "ITC Stone Serif",
                                    NULL};
const CHAR8 *const kMonoNames[] = {"monospace", "courier", "courier new", "monaco", NULL};

CHAR8 LowerAscii(CHAR8 C) { return (C >= 'A' && C <= 'Z') ? (CHAR8)(C - 'A' + 'a') : C; }

// Compares A (as stored, lower case) with B lowered on the fly.
INTN CompareLowered(const CHAR8 *A, const CHAR8 *B) {
  for (;; A++, B++) {
    CHAR8 Left = *A;
    CHAR8 Right = LowerAscii(*B);
    if (Left != Right || Left == 0) {
      return (INTN)(UINT8)Left - (INTN)(UINT8)Right;
    }
  }
}

// The position of Name in the sorted list, or where it belongs (*Found
// FALSE).
UINT32 SearchName(const CHAR8 *Name, BOOLEAN *Found) {
  UINT32 Low = 0;
  UINT32 High = gFontNameCount;
  while (Low < High) {
    UINT32 Mid = Low + (High - Low) / 2;
    INTN Order = CompareLowered(gFontNames[Mid].Name, Name);
    if (Order == 0) {
      *Found = TRUE;
      return Mid;
    }
    if (Order < 0) {
      Low = Mid + 1;
    } else {
      High = Mid;
    }
  }
  *Found = FALSE;
  return Low;
}

// Enters a lower-cased copy of Name for Family at its sorted place unless
// the name is there; the list grows to n + (n + 5) / 4 + 5 entries.
VOID AddFamilyName(const CHAR8 *Name, FONT_FAMILY *Family) {
  BOOLEAN Found;
  UINT32 Index = SearchName(Name, &Found);
  if (Found) {
    return;
  }
  if (gFontNameCount == gFontNameCapacity) {
    UINT32 Capacity = gFontNameCapacity + (gFontNameCapacity + 5) / 4 + 5;
    FONT_FAMILY_NAME *Grown = (FONT_FAMILY_NAME *)RtlRealloc(gFontNames, Capacity * sizeof(FONT_FAMILY_NAME));
    if (Grown == NULL) {
      return;
    }
    gFontNames = Grown;
    gFontNameCapacity = Capacity;
  }
  UINTN Length = AsciiStrLen(Name);
  CHAR8 *Copy = (CHAR8 *)RtlMalloc(Length + 1);
  if (Copy == NULL) {
    return;
  }
  for (UINTN Pos = 0; Pos <= Length; Pos++) {
    Copy[Pos] = LowerAscii(Name[Pos]);
  }
  CopyMem(&gFontNames[Index + 1], &gFontNames[Index], (gFontNameCount - Index) * sizeof(FONT_FAMILY_NAME));
  gFontNames[Index].Name = Copy;
  gFontNames[Index].Family = Family;
  gFontNameCount++;
}

VOID RemoveFamilyNames(FONT_FAMILY *Family) {
  UINT32 Kept = 0;
  for (UINT32 Index = 0; Index < gFontNameCount; Index++) {
    if (gFontNames[Index].Family == Family) {
      RtlFree(gFontNames[Index].Name);
    } else {
      gFontNames[Kept++] = gFontNames[Index];
    }
  }
  gFontNameCount = Kept;
}

FONT_FAMILY *NewFamily() {
  FONT_FAMILY *Family = (FONT_FAMILY *)RtlZeroAlloc(sizeof(FONT_FAMILY));
  if (Family != NULL) {
    Family->Next = gFontFamilies;
    gFontFamilies = Family;
  }
  return Family;
}

VOID UnlinkFamily(FONT_FAMILY *Family) {
  for (FONT_FAMILY **Link = &gFontFamilies; *Link != NULL; Link = &(*Link)->Next) {
    if (*Link == Family) {
      *Link = Family->Next;
      return;
    }
  }
}

// The bytes of a stream: a memory stream's own, else a copy read whole
// (*Owned TRUE, the caller frees it with RtlFree).  FALSE for an empty or
// unreadable stream.
BOOLEAN StreamBytes(PORT_STREAM *Stream, const UINT8 **Data, UINT32 *Size, BOOLEAN *Owned) {
  *Owned = FALSE;
  if (Stream == NULL || Stream->Size == 0) {
    return FALSE;
  }
  *Size = Stream->Size;
  if (Stream->Kind == PORT_STREAM_MEMORY) {
    *Data = Stream->Data;
    return *Data != NULL;
  }
  UINT8 *Copy = (UINT8 *)RtlMalloc(Stream->Size);
  if (Copy == NULL) {
    return FALSE;
  }
  PortSeek(Stream, 0, 0);
  if (PortRead(Stream, Copy, Stream->Size) != Stream->Size) {
    RtlFree(Copy);
    return FALSE;
  }
  PortSeek(Stream, 0, 0);
  *Data = Copy;
  *Owned = TRUE;
  return TRUE;
}

BOOLEAN DefaultQuery(PORT_STREAM *Stream, GFX_FONT_INFO *Info) {
  const UINT8 *Data;
  UINT32 Size;
  BOOLEAN Owned;
  if (!StreamBytes(Stream, &Data, &Size, &Owned)) {
    return FALSE;
  }
  BOOLEAN Read = GfxQueryFont(Data, Size, Info);
  if (Owned) {
    RtlFree((VOID *)Data);
  }
  return Read;
}

FONT_ENGINE_QUERY mQuery = DefaultQuery;

TYPEFACE *NewTypeface(UINT32 Style, BOOLEAN FixedWidth, UINT8 SystemFont, UINT8 Kind) {
  TYPEFACE *Typeface = (TYPEFACE *)RtlZeroAlloc(sizeof(TYPEFACE));
  if (Typeface != NULL) {
    Typeface->RefCount = 1;
    Typeface->UniqueId = ++gTypefaceCounter;
    Typeface->Style = Style & 3;
    Typeface->FixedWidth = FixedWidth ? 1 : 0;
    Typeface->SystemFont = SystemFont;
    Typeface->Kind = Kind;
  }
  return Typeface;
}

// Puts the typeface into its style slot (an occupied slot keeps its face).
VOID JoinFamily(TYPEFACE *Typeface, FONT_FAMILY *Family) {
  Typeface->Family = Family;
  if (Family->Faces[Typeface->Style] == NULL) {
    Family->Faces[Typeface->Style] = Typeface;
  }
}

BOOLEAN AppendFallback(UINT32 UniqueId) {
  UINT32 Needed = gFallbackCount + 2;  // the new id and the terminator
  UINT32 *Grown = (UINT32 *)RtlRealloc(gFallbackList, Needed * sizeof(UINT32));
  if (Grown == NULL) {
    return FALSE;
  }
  gFallbackList = Grown;
  gFallbackList[gFallbackCount++] = UniqueId;
  gFallbackList[gFallbackCount] = 0;
  return TRUE;
}

VOID RemoveFallback(UINT32 UniqueId) {
  UINT32 Kept = 0;
  for (UINT32 Index = 0; Index < gFallbackCount; Index++) {
    if (gFallbackList[Index] != UniqueId) {
      gFallbackList[Kept++] = gFallbackList[Index];
    }
  }
  gFallbackCount = Kept;
  if (gFallbackList != NULL) {
    gFallbackList[Kept] = 0;
  }
}

VOID RegisterSystemTypeface(TYPEFACE *Typeface) {
  if (TypefaceRegistry != NULL && TypefaceRegistryCount < TYPEFACE_REGISTRY_SLOTS) {
    TypefaceRegistry[TypefaceRegistryCount++] = Typeface;
  }
}

// The drawing layer let go of a typeface's bytes: drop the stream reference
// that kept them.
VOID ReleaseFaceStream(VOID *Context) { PortStreamClose((PORT_STREAM *)Context); }
VOID ReleaseFaceCopy(VOID *Context) { RtlFree(Context); }

}  // namespace

const SYSTEM_FONT_ROW SystemFontTable[SYSTEM_FONT_ROWS] = {
    {"DroidSans.ttf", kSansNames},      {"DroidSans-Bold.ttf", NULL},   {"DroidSerif-Regular.ttf", kSerifNames},
    {"DroidSerif-Bold.ttf", NULL},      {"DroidSerif-Italic.ttf", NULL}, {"DroidSansMono.ttf", kMonoNames},
};

FONT_FAMILY *gFontFamilies;
FONT_FAMILY_NAME *gFontNames;
UINT32 gFontNameCount;
UINT32 gFontNameCapacity;
FONT_FAMILY *gDefaultFontFamily;
TYPEFACE *gDefaultTypeface;
UINT32 *gFallbackList;
UINT32 gFallbackCount;
UINT32 gTypefaceCounter;

VOID SetFontEngineQuery(FONT_ENGINE_QUERY Query) { mQuery = Query != NULL ? Query : DefaultQuery; }

/**
  Loads SystemFontTable once.  A row without names joins the family of the
  last typeface actually made (a new family when none was made yet); a row
  whose file is missing or empty is skipped.
**/
VOID RegisterEmbeddedFonts(VOID) {
  if (gDefaultTypeface != NULL) {
    return;
  }
  TYPEFACE *Previous = NULL;
  for (UINTN Row = 0; Row < SYSTEM_FONT_ROWS; Row++) {
    const SYSTEM_FONT_ROW *Font = &SystemFontTable[Row];
    PORT_STREAM *Stream = PortOpen(Font->FileName, PORT_MODE_READ);
    GFX_FONT_INFO Info;
    BOOLEAN Usable = Stream != NULL && PortStreamSize(Stream) != 0 && mQuery(Stream, &Info);
    PortStreamClose(Stream);
    if (!Usable) {
      continue;
    }
    TYPEFACE *Typeface = NewTypeface(Info.Style, Info.FixedWidth, 1, TYPEFACE_FILE);
    UINTN Length = AsciiStrLen(Font->FileName);
    CHAR8 *Path = Typeface != NULL ? (CHAR8 *)RtlMalloc(Length + 1) : NULL;
    FONT_FAMILY *Family = (Font->Names == NULL && Previous != NULL) ? Previous->Family : NewFamily();
    if (Path == NULL || Family == NULL) {
      RtlFree(Path);
      RtlFree(Typeface);
      continue;
    }
    CopyMem(Path, Font->FileName, Length + 1);
    Typeface->Path = Path;
    JoinFamily(Typeface, Family);
    RegisterSystemTypeface(Typeface);
    if (Font->Names != NULL) {
      if (Font->Names == kSansNames) {
        gDefaultFontFamily = Family;
      }
      for (UINTN Name = 0; Font->Names[Name] != NULL; Name++) {
        AddFamilyName(Font->Names[Name], Family);
      }
    }
    Previous = Typeface;
  }
  if (gDefaultFontFamily != NULL) {
    gDefaultTypeface = GetBestFace(gDefaultFontFamily);
  }
}

TYPEFACE *CreateTypefaceFromStream(PORT_STREAM *Stream) {
  if (Stream == NULL || PortStreamSize(Stream) == 0) {
    return NULL;
  }
  GFX_FONT_INFO Info;
  if (!mQuery(Stream, &Info) || Info.FamilyName[0] == 0) {
    return NULL;
  }
  TYPEFACE *Typeface = NewTypeface(Info.Style, Info.FixedWidth, 0, TYPEFACE_STREAM);
  FONT_FAMILY *Family = Typeface != NULL ? NewFamily() : NULL;
  if (Family == NULL || !AppendFallback(Typeface->UniqueId)) {
    if (Family != NULL) {
      UnlinkFamily(Family);
      RtlFree(Family);
    }
    RtlFree(Typeface);
    return NULL;
  }
  PortStreamAddRef(Stream);
  Typeface->Stream = Stream;
  JoinFamily(Typeface, Family);
  return Typeface;
}

TYPEFACE *FindTypefaceById(UINT32 UniqueId) {
  if (UniqueId == 0) {
    return NULL;
  }
  for (FONT_FAMILY *Family = gFontFamilies; Family != NULL; Family = Family->Next) {
    for (UINTN Slot = 0; Slot < 4; Slot++) {
      if (Family->Faces[Slot] != NULL && Family->Faces[Slot]->UniqueId == UniqueId) {
        return Family->Faces[Slot];
      }
    }
  }
  return NULL;
}

FONT_FAMILY *FindFamilyByName(const CHAR8 *Name) {
  if (Name == NULL) {
    return NULL;
  }
  BOOLEAN Found;
  UINT32 Index = SearchName(Name, &Found);
  return Found ? gFontNames[Index].Family : NULL;
}

TYPEFACE *GetBestFace(FONT_FAMILY *Family) {
  if (Family == NULL) {
    return NULL;
  }
  if (Family->Faces[0] != NULL) return Family->Faces[0];
  if (Family->Faces[2] != NULL) return Family->Faces[2];
  for (UINTN Slot = 0; Slot < 4; Slot++) {
    if (Family->Faces[Slot] != NULL) return Family->Faces[Slot];
  }
  return NULL;
}

/**
  The id of Typeface; for NULL the default typeface's after the embedded
  fonts are registered, 0 when there is none (no stored font opened).
**/
UINT32 GetDefaultTypefaceId(TYPEFACE *Typeface) {
  if (Typeface != NULL) {
    return Typeface->UniqueId;
  }
  RegisterEmbeddedFonts();
  return gDefaultTypeface != NULL ? gDefaultTypeface->UniqueId : 0;
}

UINT32 NextFallbackTypeface(UINT32 Current) {
  for (UINT32 Index = 0; Index < gFallbackCount; Index++) {
    if (gFallbackList[Index] == Current) {
      return gFallbackList[Index + 1];  // the terminator at the end
    }
  }
  return gFallbackCount != 0 ? gFallbackList[0] : 0;
}

PORT_STREAM *TypefaceOpenStream(TYPEFACE *Typeface) {
  if (Typeface == NULL) {
    return NULL;
  }
  if (Typeface->Kind == TYPEFACE_STREAM) {
    PortStreamAddRef(Typeface->Stream);
    PortSeek(Typeface->Stream, 0, 0);
    return Typeface->Stream;
  }
  PORT_STREAM *Stream = PortOpen(Typeface->Path, PORT_MODE_READ);
  if (Stream != NULL && PortStreamSize(Stream) == 0) {
    PortStreamClose(Stream);
    return NULL;
  }
  return Stream;
}

const CHAR8 *TypefaceUniqueString(TYPEFACE *Typeface) {
  if (Typeface == NULL || Typeface->Path == NULL) {
    return NULL;
  }
  const CHAR8 *Last = Typeface->Path;
  for (const CHAR8 *C = Typeface->Path; *C != 0; C++) {
    if (*C == '/') Last = C + 1;
  }
  return Last;
}

const CHAR8 *TypefaceFilePath(TYPEFACE *Typeface) { return Typeface != NULL ? Typeface->Path : NULL; }

VOID TypefaceAddRef(TYPEFACE *Typeface) {
  if (Typeface != NULL) {
    Typeface->RefCount++;
  }
}

/**
  The drawing layer's face of the typeface, made on first use over the
  bytes of its stream.  A memory stream's bytes are kept alive by a stream
  reference until the drawing layer lets go of them; a device stream is
  read into a copy that the face owns.
**/
CGfxTypeface *TypefaceGetFace(TYPEFACE *Typeface) {
  if (Typeface == NULL) {
    return NULL;
  }
  if (Typeface->Face != NULL) {
    return Typeface->Face;
  }
  PORT_STREAM *Stream = TypefaceOpenStream(Typeface);
  const UINT8 *Data;
  UINT32 Size;
  BOOLEAN Owned;
  if (!StreamBytes(Stream, &Data, &Size, &Owned)) {
    PortStreamClose(Stream);
    return NULL;
  }
  if (Owned) {
    PortStreamClose(Stream);
    Typeface->Face = CGfxTypeface::CreateFromMemory(Data, Size, ReleaseFaceCopy, (VOID *)Data);
  } else {
    Typeface->Face = CGfxTypeface::CreateFromMemory(Data, Size, ReleaseFaceStream, Stream);
  }
  return Typeface->Face;
}

/**
  Start's glyph for CodePoint, else the glyph of the first typeface along
  the fallback chain that has one.  Ids that no longer name a typeface are
  skipped; the walk visits each list entry at most once.
**/
BOOLEAN FindGlyphWithFallback(TYPEFACE *Start, UINT32 CodePoint, TYPEFACE **Typeface, UINT32 *Glyph) {
  *Typeface = Start;
  *Glyph = 0;
  CGfxTypeface *Face = TypefaceGetFace(Start);
  if (Face != NULL) {
    *Glyph = GfxGlyphIndex(Face, CodePoint);
    if (*Glyph != 0) {
      return TRUE;
    }
  }
  UINT32 Id = Start != NULL ? Start->UniqueId : 0;
  for (UINT32 Step = 0; Step <= gFallbackCount; Step++) {
    Id = NextFallbackTypeface(Id);
    if (Id == 0) {
      break;
    }
    TYPEFACE *Next = FindTypefaceById(Id);
    CGfxTypeface *NextFace = TypefaceGetFace(Next);
    if (NextFace == NULL) {
      continue;
    }
    UINT32 NextGlyph = GfxGlyphIndex(NextFace, CodePoint);
    if (NextGlyph != 0) {
      *Typeface = Next;
      *Glyph = NextGlyph;
      return TRUE;
    }
    if (Face == NULL) {
      *Typeface = Next;
      Face = NextFace;
    }
  }
  return Face != NULL;
}

VOID PurgeFontCache(VOID) { GfxPurgeFontCaches(); }

VOID ReleaseTypeface(VOID *Object) {
  TYPEFACE *Typeface = (TYPEFACE *)Object;
  if (Typeface == NULL || Typeface->RefCount == 0 || --Typeface->RefCount != 0) {
    return;
  }
  FONT_FAMILY *Family = Typeface->Family;
  if (Family != NULL) {
    BOOLEAN Empty = TRUE;
    for (UINTN Slot = 0; Slot < 4; Slot++) {
      if (Family->Faces[Slot] == Typeface) {
        Family->Faces[Slot] = NULL;
      }
      if (Family->Faces[Slot] != NULL) {
        Empty = FALSE;
      }
    }
    if (Empty) {
      RemoveFamilyNames(Family);
      UnlinkFamily(Family);
      if (gDefaultFontFamily == Family) {
        gDefaultFontFamily = NULL;
      }
      RtlFree(Family);
    }
  }
  if (gDefaultTypeface == Typeface) {
    gDefaultTypeface = NULL;
  }
  if (Typeface->Kind == TYPEFACE_STREAM) {
    RemoveFallback(Typeface->UniqueId);
    PortStreamClose(Typeface->Stream);
  }
  if (Typeface->Face != NULL) {
    Typeface->Face->Release();
  }
  RtlFree(Typeface->Path);
  RtlFree(Typeface);
}

VOID FreeFontNameList(VOID) {
  for (UINT32 Index = 0; Index < gFontNameCount; Index++) {
    RtlFree(gFontNames[Index].Name);
  }
  RtlFree(gFontNames);
  gFontNames = NULL;
  gFontNameCount = 0;
  gFontNameCapacity = 0;
  RtlFree(gFallbackList);
  gFallbackList = NULL;
  gFallbackCount = 0;
}
