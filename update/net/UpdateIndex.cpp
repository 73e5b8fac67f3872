// The update index parser: "<version>", "<release-date>" and "<path>" tags
// of up to 20 releases, read within the text's size (it has no terminator).
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

// The version the result carries when the index lists none: "05" "01".
constexpr UINT64 kPresetVersion = 501;

// The position of Pattern in Text[From, Size), or Size.
UINTN Find(const CHAR8 *Text, UINTN Size, UINTN From, const CHAR8 *Pattern) {
  UINTN Length = AsciiStrLen(Pattern);
  for (UINTN At = From; At + Length <= Size; At++) {
    if (DxeCompareMem(Text + At, Pattern, Length) == 0) {
      return At;
    }
  }
  return Size;
}

// The end of the line that holds At: its line feed, or Size.
UINTN LineEnd(const CHAR8 *Text, UINTN Size, UINTN At) {
  while (At < Size && Text[At] != '\n') {
    At++;
  }
  return At;
}

// A decimal number at *At before End: blanks, tabs and zeros skipped, up to
// the first non-digit (0 without digits).
UINT64 Decimal(const CHAR8 *Text, UINTN *At, UINTN End) {
  while (*At < End && (Text[*At] == ' ' || Text[*At] == '\t' || Text[*At] == '0')) {
    (*At)++;
  }
  UINT64 Value = 0;
  while (*At < End && Text[*At] >= '0' && Text[*At] <= '9') {
    if (Value < 100000000000000000ULL) {
      Value = Value * 10 + (UINT64)(Text[*At] - '0');
    }
    (*At)++;
  }
  return Value;
}

CHAR16 *Widen(const CHAR8 *Text, UINTN Length) {
  CHAR16 *Wide = (CHAR16 *)DxeAllocatePool((Length + 1) * sizeof(CHAR16));
  if (Wide != NULL) {
    for (UINTN Index = 0; Index < Length; Index++) {
      Wide[Index] = (UINT8)Text[Index];
    }
    Wide[Length] = 0;
  }
  return Wide;
}

// The entry's ROMPath and Name from the value of the "<path>" tag at Tag:
// the text from the first '\' (else '/') of the tag's line to its end (a
// carriage return dropped), split at the last such separator.  FALSE, the
// entry unchanged, without a separator or a name.
BOOLEAN GetPath(const CHAR8 *Text, UINTN Size, UINTN Tag, UPDATE_INDEX_ENTRY *Entry) {
  UINTN End = LineEnd(Text, Size, Tag);
  UINTN Start = Find(Text, End, Tag, "\\");
  CHAR8 Separator = '\\';
  if (Start == End) {
    Start = Find(Text, End, Tag, "/");
    Separator = '/';
  }
  if (Start == End) {
    DebugPrint(DEBUG_ERROR, "GetPath: can't find symbol\n");
    return FALSE;
  }
  if (End > Start && Text[End - 1] == '\r') {
    End--;
  }
  UINTN Last = End - 1;
  while (Text[Last] != Separator) {
    Last--;
  }
  if (Last + 1 == End) {
    DebugPrint(DEBUG_ERROR, "GetPath: no file name\n");
    return FALSE;
  }
  CHAR16 *Path = Widen(Text + Start, Last - Start);
  CHAR16 *Name = Widen(Text + Last + 1, End - Last - 1);
  if (Path == NULL || Name == NULL) {
    DxeFreePool(Path);
    DxeFreePool(Name);
    return FALSE;
  }
  DxeFreePool(Entry->ROMPath);
  DxeFreePool(Entry->Name);
  Entry->ROMPath = Path;
  Entry->Name = Name;
  DebugPrint(DEBUG_INFO, "Rom path is %s\n", Path);
  DebugPrint(DEBUG_INFO, "Rom name is %s\n", Name);
  return TRUE;
}

CHAR16 *CopyText(const CHAR16 *Text) {
  UINTN Size = StrSize(Text);
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(Size);
  if (Copy != NULL) {
    CopyMem(Copy, Text, Size);
  }
  return Copy;
}

}  // namespace

VOID FreeUpdateIndex(UPDATE_INDEX_ENTRY *Entries) {
  if (Entries == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < kUpdateIndexEntries; Index++) {
    DxeFreePool(Entries[Index].Name);
    DxeFreePool(Entries[Index].ROMPath);
  }
  DxeFreePool(Entries);
}

// Entry 0 is the first release listed and also the result: it carries the
// highest version of the complete releases (the preset 501 when there is
// none) together with that release's own path and name, so that the version
// announced and the file downloaded are one release whatever the order of
// the index.  A release counts once its date and path were found.
EFI_STATUS AnalyzeIdx(HTTP_SESSION *Session, const CHAR8 *Text, UINTN Size, UPDATE_INDEX_ENTRY **Entries) {
  UPDATE_INDEX_ENTRY *Entry =
      (UPDATE_INDEX_ENTRY *)DxeAllocateZeroPool(kUpdateIndexEntries * sizeof(UPDATE_INDEX_ENTRY));
  if (Entry == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Text == NULL) {
    Size = 0;
  }
  UINT64 Best = kPresetVersion;
  UINTN BestIndex = 0;
  BOOLEAN HaveBest = FALSE;
  UINTN Position = 0;
  UINTN Count = 0;
  while (Count < kUpdateIndexEntries) {
    UINTN Tag = Find(Text, Size, Position, "<version>");
    if (Tag == Size) {
      DebugPrint(DEBUG_INFO, "can't find <version>\n");
      break;
    }
    UINTN At = Tag + 9;
    UPDATE_INDEX_ENTRY *Current = &Entry[Count];
    Current->Version = Decimal(Text, &At, LineEnd(Text, Size, At));

    UINTN DateTag = Find(Text, Size, Tag, "<release-date>");
    if (DateTag == Size) {
      DebugPrint(DEBUG_INFO, "can't find <release-date>\n");
      break;
    }
    At = DateTag + 14;
    UINTN End = LineEnd(Text, Size, At);
    Current->Day = (UINT8)Decimal(Text, &At, End);
    if (At < End && Text[At] == '/') At++;
    Current->Month = (UINT8)Decimal(Text, &At, End);
    if (At < End && Text[At] == '/') At++;
    Current->Year = (UINT16)((Decimal(Text, &At, End) + 48) % 256);

    UINTN PathTag = Find(Text, Size, DateTag, "<path>");
    if (PathTag == Size) {
      DebugPrint(DEBUG_INFO, "can't find <path>\n");
      break;
    }
    BOOLEAN HasPath = GetPath(Text, Size, PathTag, Current);
    if (HasPath && (!HaveBest || Current->Version > Best)) {
      Best = Current->Version;
      BestIndex = Count;
      HaveBest = TRUE;
      DebugPrint(DEBUG_INFO, "Now version is :%04d\n", Best);
    }
    Count++;
    Position = PathTag;
  }
  if (BestIndex != 0) {
    CHAR16 *Path = CopyText(Entry[BestIndex].ROMPath);
    CHAR16 *Name = CopyText(Entry[BestIndex].Name);
    if (Path == NULL || Name == NULL) {
      DxeFreePool(Path);
      DxeFreePool(Name);
      FreeUpdateIndex(Entry);
      return EFI_OUT_OF_RESOURCES;
    }
    DxeFreePool(Entry[0].ROMPath);
    DxeFreePool(Entry[0].Name);
    Entry[0].ROMPath = Path;
    Entry[0].Name = Name;
  }
  Entry[0].Version = Best;
  Session->IndexCount = (UINT8)Count;
  *Entries = Entry;
  return EFI_SUCCESS;
}
