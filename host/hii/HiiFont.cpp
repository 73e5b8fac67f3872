#include "host/hii/HiiFont.h"

#include <cstring>
#include <vector>

#include "host/bs/Faults.h"
#include "host/bs/Pool.h"
#include "host/core/Firmware.h"
#include "host/hii/HiiDatabase.h"
#include "protocol/GraphicsOutput.h"

namespace host {

namespace {

constexpr UINTN kNarrow = EFI_GLYPH_WIDTH;
constexpr UINTN kWide = 2 * EFI_GLYPH_WIDTH;
constexpr UINTN kHeight = EFI_GLYPH_HEIGHT;
constexpr UINTN kBaseline = 15;
// The foreground box of a glyph inside its cell.
constexpr UINTN kBoxTop = 4;
constexpr UINTN kBoxBottom = 15;

// Ranges drawn two cells wide.
struct Range {
  CHAR16 First;
  CHAR16 Last;
};
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},  // Hangul Jamo initials
    {0x2E80, 0x303E},  // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},  // kana, bopomofo, compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},  // full-width signs
};

// Code points the font has no glyph for.
constexpr Range kMissingRanges[] = {
    {0x0000, 0x001F},  // controls
    {0x007F, 0x009F},  // controls
    {0xD800, 0xDFFF},  // surrogates
    {0xE000, 0xF8FF},  // private use
    {0xFFF0, 0xFFFF},  // specials
};

bool InRanges(CHAR16 Char, const Range *Ranges, size_t Count) {
  for (size_t I = 0; I < Count; I++) {
    if (Char >= Ranges[I].First && Char <= Ranges[I].Last) {
      return true;
    }
  }
  return false;
}

bool Injected(const char *Service, EFI_STATUS *Status) { return Firmware::Current().faults().Check(Service, Status); }

bool OwnsFont(const EFI_HII_FONT_PROTOCOL *This) {
  return This != nullptr && Firmware::Exists() && This == Firmware::Current().hii().Font();
}

void *PoolAllocate(size_t Size) {
  void *Buffer = nullptr;
  if (EFI_ERROR(Firmware::Current().pool().Allocate(EfiBootServicesData, Size == 0 ? 1 : Size, &Buffer))) {
    return nullptr;
  }
  return Buffer;
}

void PoolFree(void *Buffer) {
  if (Buffer != nullptr) {
    Firmware::Current().pool().Free(Buffer);
  }
}

// A new image record with its own bitmap, both pool memory (the caller frees
// the bitmap, then the record).
EFI_IMAGE_OUTPUT *NewImage(UINTN Width, UINTN Height) {
  EFI_IMAGE_OUTPUT *Image = (EFI_IMAGE_OUTPUT *)PoolAllocate(sizeof(EFI_IMAGE_OUTPUT));
  if (Image == nullptr) {
    return nullptr;
  }
  Image->Width = (UINT16)Width;
  Image->Height = (UINT16)Height;
  Image->Image.Bitmap =
      (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)PoolAllocate(Width * Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (Image->Image.Bitmap == nullptr) {
    PoolFree(Image);
    return nullptr;
  }
  std::memset(Image->Image.Bitmap, 0, Width * Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  return Image;
}

struct Colours {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Foreground{0xFF, 0xFF, 0xFF, 0};
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Background{0, 0, 0, 0};
};

Colours ColoursOf(const EFI_FONT_DISPLAY_INFO *Info) {
  Colours C;
  if (Info != nullptr) {
    if ((Info->FontInfoMask & EFI_FONT_INFO_SYS_FORE_COLOR) == 0) {
      C.Foreground = Info->ForegroundColor;
    }
    if ((Info->FontInfoMask & EFI_FONT_INFO_SYS_BACK_COLOR) == 0) {
      C.Background = Info->BackgroundColor;
    }
  }
  return C;
}

// A pixel surface to draw glyphs into, clipped at its edges.
struct Surface {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Pixels;
  UINTN Width;
  UINTN Height;

  void Put(UINTN X, UINTN Y, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &Pixel) {
    if (X < Width && Y < Height) {
      Pixels[Y * Width + X] = Pixel;
    }
  }
};

// A glyph cell at (X, Y): the background (unless transparent), and a
// foreground box for a character that is not blank.
void DrawGlyph(Surface &Target, UINTN X, UINTN Y, CHAR16 Char, UINTN Width, const Colours &C, bool Transparent) {
  for (UINTN Row = 0; Row < kHeight; Row++) {
    for (UINTN Column = 0; Column < Width; Column++) {
      bool Ink = Char != u' ' && Row >= kBoxTop && Row < kBoxBottom && Column >= 1 && Column + 1 < Width;
      if (Ink) {
        Target.Put(X + Column, Y + Row, C.Foreground);
      } else if (!Transparent) {
        Target.Put(X + Column, Y + Row, C.Background);
      }
    }
  }
}

bool IsLineBreak(CHAR16 Char) { return Char == u'\n' || Char == u'\r' || Char == 0x2028 || Char == 0x2029; }

// One laid-out glyph of a string.
struct Placed {
  UINTN Index;
  UINTN X;
  UINTN Row;
  UINTN Width;
};

struct Layout {
  std::vector<Placed> Glyphs;
  std::vector<EFI_HII_ROW_INFO> Rows;
  UINTN Widest = 0;
  bool Unknown = false;
};

// Lays a string out in rows: line breaks start a new row (CR LF counts
// once) unless ignored; with Wrap, a glyph that would pass Limit (pixels
// from StartX) starts a new row too.  Characters without a glyph are left
// out with IgnoreMissing, else they take a blank's width.
Layout LayOut(const CHAR16 *String, EFI_HII_OUT_FLAGS Flags, UINTN StartX, UINTN Limit) {
  Layout L;
  bool Wrap = (Flags & EFI_HII_OUT_FLAG_WRAP) != 0;
  bool IgnoreBreaks = (Flags & EFI_HII_IGNORE_LINE_BREAK) != 0;
  bool IgnoreMissing = (Flags & EFI_HII_IGNORE_IF_NO_GLYPH) != 0;
  UINTN X = StartX;
  UINTN Row = 0;
  UINTN RowStart = 0;
  auto EndRow = [&](UINTN EndIndex) {
    EFI_HII_ROW_INFO Info{RowStart, EndIndex, kHeight, X - StartX, kBaseline};
    L.Rows.push_back(Info);
    L.Widest = X - StartX > L.Widest ? X - StartX : L.Widest;
    Row++;
    X = StartX;
  };
  UINTN Index = 0;
  for (; String[Index] != 0; Index++) {
    CHAR16 Char = String[Index];
    if (IsLineBreak(Char) && !IgnoreBreaks) {
      EndRow(Index);
      if (Char == u'\r' && String[Index + 1] == u'\n') {
        Index++;
      }
      RowStart = Index + 1;
      continue;
    }
    UINTN Width = GlyphWidth(Char);
    if (Width == 0) {
      L.Unknown = true;
      if (IgnoreMissing) {
        continue;
      }
      Width = kNarrow;
      Char = u' ';
    }
    if (Wrap && X > StartX && X + Width > Limit) {
      EndRow(Index == 0 ? 0 : Index - 1);
      RowStart = Index;
    }
    L.Glyphs.push_back({Index, X, Row, Width});
    X += Width;
  }
  EndRow(Index == 0 ? 0 : Index - 1);
  return L;
}

}  // namespace

UINTN GlyphWidth(CHAR16 Char) {
  if (InRanges(Char, kMissingRanges, sizeof(kMissingRanges) / sizeof(kMissingRanges[0]))) {
    return 0;
  }
  return InRanges(Char, kWideRanges, sizeof(kWideRanges) / sizeof(kWideRanges[0])) ? kWide : kNarrow;
}

// GetGlyph: the glyph image of Char (pool memory, bitmap then record to
// free).  A character the font has no glyph for answers
// EFI_WARN_UNKNOWN_GLYPH without an image.
EFI_STATUS EFIAPI HiiGetGlyph(const EFI_HII_FONT_PROTOCOL *This, CHAR16 Char, const EFI_FONT_DISPLAY_INFO *StringInfo,
                              EFI_IMAGE_OUTPUT **Blt, UINTN *Baseline) {
  if (!OwnsFont(This) || Blt == nullptr || *Blt != nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("GetGlyph", &Status)) {
    return Status;
  }
  UINTN Width = GlyphWidth(Char);
  if (Width == 0) {
    return EFI_WARN_UNKNOWN_GLYPH;
  }
  EFI_IMAGE_OUTPUT *Image = NewImage(Width, kHeight);
  if (Image == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Surface Target{Image->Image.Bitmap, Width, kHeight};
  DrawGlyph(Target, 0, 0, Char, Width, ColoursOf(StringInfo), false);
  *Blt = Image;
  if (Baseline != nullptr) {
    *Baseline = kBaseline;
  }
  return EFI_SUCCESS;
}

// StringToImage: draws String at (BltX, BltY) into *Blt, or, when *Blt is
// NULL, into a new image just large enough for it (rows at line breaks).
// With EFI_HII_OUT_FLAG_WRAP rows also break at the image's right edge;
// pixels outside the image are always clipped.  Optional outputs: the row
// records (pool memory) with their count, and each character's x position.
EFI_STATUS EFIAPI HiiStringToImage(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags, const CHAR16 *String,
                                   const EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN BltX,
                                   UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                   UINTN *ColumnInfoArray) {
  if (!OwnsFont(This) || String == nullptr || Blt == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  bool Direct = (Flags & EFI_HII_DIRECT_TO_SCREEN) != 0;
  if (Direct && (*Blt == nullptr || (*Blt)->Image.Screen == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("StringToImage", &Status)) {
    return Status;
  }
  bool Allocate = *Blt == nullptr;
  UINTN Limit = Allocate ? SIZE_MAX : (*Blt)->Width;
  Layout L = LayOut(String, Flags, Allocate ? 0 : BltX, Limit);
  if (Allocate) {
    BltX = 0;
    BltY = 0;
  }
  UINTN Width = Allocate ? (L.Widest == 0 ? 1 : L.Widest) : (*Blt)->Width;
  UINTN Height = Allocate ? L.Rows.size() * kHeight : (*Blt)->Height;

  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Scratch;
  EFI_IMAGE_OUTPUT *Image = *Blt;
  Surface Target{};
  if (Allocate) {
    Image = NewImage(Width, Height);
    if (Image == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    Target = {Image->Image.Bitmap, Width, Height};
  } else if (Direct) {
    Scratch.assign(Width * Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
    Target = {Scratch.data(), Width, Height};
  } else {
    Target = {Image->Image.Bitmap, Width, Height};
  }

  Colours C = ColoursOf(StringInfo);
  bool Transparent = (Flags & EFI_HII_OUT_FLAG_TRANSPARENT) != 0;
  UINTN RowsShown = 0;
  for (const Placed &G : L.Glyphs) {
    UINTN Y = BltY + G.Row * kHeight;
    if (Y >= Height) {
      break;
    }
    CHAR16 Char = GlyphWidth(String[G.Index]) == 0 ? u' ' : String[G.Index];
    DrawGlyph(Target, G.X, Y, Char, G.Width, C, Transparent);
    if (ColumnInfoArray != nullptr) {
      ColumnInfoArray[G.Index] = G.X;
    }
    RowsShown = G.Row + 1 > RowsShown ? G.Row + 1 : RowsShown;
  }
  if (Direct) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL *Screen = Image->Image.Screen;
    Screen->Blt(Screen, Scratch.data(), EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
  }
  if (Allocate) {
    *Blt = Image;
  }
  UINTN RowCount = Allocate ? L.Rows.size() : (RowsShown == 0 ? 1 : RowsShown);
  if (RowCount > L.Rows.size()) {
    RowCount = L.Rows.size();
  }
  if (RowInfoArraySize != nullptr) {
    *RowInfoArraySize = RowCount;
  }
  if (RowInfoArray != nullptr) {
    *RowInfoArray = (EFI_HII_ROW_INFO *)PoolAllocate(RowCount * sizeof(EFI_HII_ROW_INFO));
    if (*RowInfoArray == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    std::memcpy(*RowInfoArray, L.Rows.data(), RowCount * sizeof(EFI_HII_ROW_INFO));
  }
  return EFI_SUCCESS;
}

// StringIdToImage: the string of the package list in Language, drawn as
// StringToImage draws it.
EFI_STATUS EFIAPI HiiStringIdToImage(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                     EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, const CHAR8 *Language,
                                     const EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN BltX,
                                     UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                     UINTN *ColumnInfoArray) {
  if (!OwnsFont(This) || Language == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_HII_STRING_PROTOCOL *Strings = Firmware::Current().hii().String();
  UINTN Size = 0;
  EFI_STATUS Status = Strings->GetString(Strings, Language, PackageList, StringId, nullptr, &Size, nullptr);
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
  }
  std::vector<CHAR16> Text(Size / sizeof(CHAR16) + 1, 0);
  Status = Strings->GetString(Strings, Language, PackageList, StringId, Text.data(), &Size, nullptr);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return HiiStringToImage(This, Flags, Text.data(), StringInfo, Blt, BltX, BltY, RowInfoArray, RowInfoArraySize,
                          ColumnInfoArray);
}

// GetFontInfo: the platform has one font; its description (pool memory) is
// answered for the first search, and EFI_NOT_FOUND for any later one.
EFI_STATUS EFIAPI HiiGetFontInfo(const EFI_HII_FONT_PROTOCOL *This, EFI_FONT_HANDLE *FontHandle,
                                 const EFI_FONT_DISPLAY_INFO *StringInfoIn, EFI_FONT_DISPLAY_INFO **StringInfoOut,
                                 const CHAR16 *String) {
  if (!OwnsFont(This)) {
    return EFI_INVALID_PARAMETER;
  }
  static char SystemFontToken;
  if (FontHandle != nullptr && *FontHandle != nullptr) {
    return EFI_NOT_FOUND;
  }
  if (String != nullptr) {
    for (const CHAR16 *P = String; *P != 0; P++) {
      if (GlyphWidth(*P) == 0) {
        return EFI_NOT_FOUND;
      }
    }
  }
  if (StringInfoOut != nullptr) {
    static const CHAR16 Name[] = u"sysfont";
    EFI_FONT_DISPLAY_INFO *Info = (EFI_FONT_DISPLAY_INFO *)PoolAllocate(sizeof(EFI_FONT_DISPLAY_INFO) + sizeof(Name));
    if (Info == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    std::memset(Info, 0, sizeof(EFI_FONT_DISPLAY_INFO) + sizeof(Name));
    Colours C = ColoursOf(StringInfoIn);
    Info->ForegroundColor = C.Foreground;
    Info->BackgroundColor = C.Background;
    Info->FontInfo.FontSize = kHeight;
    std::memcpy(Info->FontInfo.FontName, Name, sizeof(Name));
    *StringInfoOut = Info;
  }
  if (FontHandle != nullptr) {
    *FontHandle = &SystemFontToken;
  }
  return EFI_SUCCESS;
}

}  // namespace host
