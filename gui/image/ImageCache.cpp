// The image loader and its three caches.
#include "gui/image/ImageCache.h"

#include "engine/glue/EngineGlue.h"
#include "engine/rtl/Rtl.h"
#include "gui/image/ImageDecoder.h"
#include "protocol/GuiPlatform.h"

namespace {

enum CACHE_KIND { CACHE_PATH = 0, CACHE_ID = 1, CACHE_GUID = 2, CACHE_KINDS = 3 };

// One cached image: its key (the path text and its terminator; the source
// GUID and the id; or the 16 bytes) and the cache's reference of the bitmap.
struct IMAGE_ENTRY {
  IMAGE_ENTRY *Next;
  UINT32 Hash;
  UINT32 KeyLength;
  UINT8 Key[IMAGE_PATH_KEY_MAX + 1];
  CGfxBitmap *Bitmap;
};

// A chained hash table that doubles its buckets as it fills.
struct IMAGE_TABLE {
  IMAGE_ENTRY **Buckets;
  UINT32 BucketCount;
  UINT32 Count;
};

IMAGE_TABLE mTables[CACHE_KINDS];
CGfxBitmap **mPlaceholder;

IMAGE_ENTRY *Find(IMAGE_TABLE *Table, const UINT8 *Key, UINT32 Length) {
  if (Table->BucketCount == 0) {
    return NULL;
  }
  UINT32 Hash = GfxJenkinsHash(Key, Length);
  for (IMAGE_ENTRY *Entry = Table->Buckets[Hash & (Table->BucketCount - 1)]; Entry != NULL; Entry = Entry->Next) {
    if (Entry->Hash == Hash && Entry->KeyLength == Length && DxeCompareMem(Entry->Key, Key, Length) == 0) {
      return Entry;
    }
  }
  return NULL;
}

// Grows the buckets when the table holds twice as many entries; a table
// that cannot grow keeps working with longer chains.
VOID Grow(IMAGE_TABLE *Table) {
  if (Table->BucketCount != 0 && Table->Count < Table->BucketCount * 2) {
    return;
  }
  UINT32 Count = Table->BucketCount == 0 ? 32 : Table->BucketCount * 2;
  IMAGE_ENTRY **Buckets = (IMAGE_ENTRY **)RtlZeroAlloc(Count * sizeof(IMAGE_ENTRY *));
  if (Buckets == NULL) {
    return;
  }
  for (UINT32 Index = 0; Index < Table->BucketCount; Index++) {
    IMAGE_ENTRY *Entry = Table->Buckets[Index];
    while (Entry != NULL) {
      IMAGE_ENTRY *Next = Entry->Next;
      Entry->Next = Buckets[Entry->Hash & (Count - 1)];
      Buckets[Entry->Hash & (Count - 1)] = Entry;
      Entry = Next;
    }
  }
  RtlFree(Table->Buckets);
  Table->Buckets = Buckets;
  Table->BucketCount = Count;
}

// Adds an entry holding the caller's reference of Bitmap; FALSE (nothing
// added) when memory runs out.
BOOLEAN Add(IMAGE_TABLE *Table, const UINT8 *Key, UINT32 Length, CGfxBitmap *Bitmap) {
  Grow(Table);
  if (Table->BucketCount == 0) {
    return FALSE;
  }
  IMAGE_ENTRY *Entry = (IMAGE_ENTRY *)RtlZeroAlloc(sizeof(IMAGE_ENTRY));
  if (Entry == NULL) {
    return FALSE;
  }
  Entry->Hash = GfxJenkinsHash(Key, Length);
  Entry->KeyLength = Length;
  CopyMem(Entry->Key, Key, Length);
  Entry->Bitmap = Bitmap;
  UINT32 Bucket = Entry->Hash & (Table->BucketCount - 1);
  Entry->Next = Table->Buckets[Bucket];
  Table->Buckets[Bucket] = Entry;
  Table->Count++;
  return TRUE;
}

CGfxBitmap *Placeholder(CGfxBitmap **Holder) {
  if (Holder == NULL) {
    Holder = GetPlaceholderImage();
  }
  return Holder != NULL ? *Holder : NULL;
}

// Looks the key up; on a miss decodes with Decode(Context) and keeps a
// success.  The placeholder when the decode fails or the entry cannot be
// kept (then the bitmap is let go).
CGfxBitmap *Request(CGfxBitmap **Holder, CACHE_KIND Kind, const UINT8 *Key, UINT32 Length,
                    CGfxBitmap *(*Decode)(const VOID *Context), const VOID *Context) {
  IMAGE_ENTRY *Entry = Find(&mTables[Kind], Key, Length);
  if (Entry != NULL) {
    return Entry->Bitmap;
  }
  CGfxBitmap *Bitmap = Decode(Context);
  if (Bitmap == NULL) {
    return Placeholder(Holder);
  }
  if (!Add(&mTables[Kind], Key, Length, Bitmap)) {
    Bitmap->Release();
    return Placeholder(Holder);
  }
  return Bitmap;
}

CGfxBitmap *DecodePathContext(const VOID *Context) { return DecodeImageFile((const CHAR8 *)Context); }

struct ID_REQUEST {
  const EFI_GUID *Source;
  UINT16 Id;
};

CGfxBitmap *DecodeIdContext(const VOID *Context) {
  const ID_REQUEST *Request = (const ID_REQUEST *)Context;
  return DecodePlatformImage(Request->Source, Request->Id);
}

CGfxBitmap *DecodeFvContext(const VOID *Context) { return DecodeFvFileImage((const EFI_GUID *)Context); }

// Decodes an open stream with the factory's decoder; NULL on failure.
CGfxBitmap *DecodeStream(PORT_STREAM *Stream) {
  CImageDecoder *Decoder = DecoderFactory(Stream);
  if (Decoder == NULL) {
    return NULL;
  }
  CGfxBitmap *Bitmap = NULL;
  if (!Decoder->Decode(Stream, &Bitmap) && Bitmap != NULL) {
    Bitmap->Release();
    Bitmap = NULL;
  }
  delete Decoder;
  return Bitmap;
}

}  // namespace

CGfxBitmap **GetPlaceholderImage(VOID) {
  if (mPlaceholder != NULL) {
    return mPlaceholder;
  }
  CGfxBitmap **Holder = (CGfxBitmap **)RtlZeroAlloc(sizeof(CGfxBitmap *));
  if (Holder == NULL) {
    return NULL;
  }
  *Holder = DecodeImageFile(IMAGE_PLACEHOLDER_PATH);
  if (*Holder == NULL) {
    // Callers use the placeholder's size without a check: an empty image of
    // one transparent pixel stands in.
    *Holder = CGfxBitmap::Create(1, 1);
  }
  if (*Holder == NULL) {
    RtlFree(Holder);
    return NULL;
  }
  mPlaceholder = Holder;
  return Holder;
}

/**
  The cached bitmap of Path, else a newly decoded one that is cached.  A path
  longer than the key field is refused (the placeholder), so that two long
  paths can never share a key.
**/
CGfxBitmap *LoadImageByPath(CGfxBitmap **Holder, const CHAR8 *Path) {
  if (Path == NULL) {
    return Placeholder(Holder);
  }
  UINT32 Length = 0;
  while (Length <= IMAGE_PATH_KEY_MAX && Path[Length] != 0) {
    Length++;
  }
  if (Length > IMAGE_PATH_KEY_MAX) {
    return Placeholder(Holder);
  }
  return Request(Holder, CACHE_PATH, (const UINT8 *)Path, Length + 1, DecodePathContext, Path);
}

/**
  Id non-zero: the id cache under (Source, Id), so that two image files with
  the same ids keep apart; else DecodePlatformImage.  Id 0: the GUID cache
  under Source, else DecodeFvFileImage.
**/
CGfxBitmap *LoadImageById(CGfxBitmap **Holder, const EFI_GUID *Source, UINT16 Id) {
  if (Source == NULL) {
    return Placeholder(Holder);
  }
  if (Id == 0) {
    return Request(Holder, CACHE_GUID, (const UINT8 *)Source, sizeof(EFI_GUID), DecodeFvContext, Source);
  }
  UINT8 Key[sizeof(EFI_GUID) + sizeof(UINT16)];
  CopyMem(Key, Source, sizeof(EFI_GUID));
  CopyMem(Key + sizeof(EFI_GUID), &Id, sizeof(UINT16));
  ID_REQUEST Context = {Source, Id};
  return Request(Holder, CACHE_ID, Key, sizeof(Key), DecodeIdContext, &Context);
}

/**
  A new bitmap from BLT pixels under Key.  The copy is bounded by Length and
  by the bitmap; each pixel's fourth byte (reserved in the BLT layout) is
  made opaque.  An entry of the same key gets the new bitmap; the cache's
  reference of the old one is dropped, and widgets still showing it keep
  theirs.
**/
CGfxBitmap *LoadImageFromPixels(CGfxBitmap **Holder, const VOID *Pixels, UINTN Length, INT32 Width, INT32 Height,
                                const UINT8 *Key) {
  if (Pixels == NULL || Length == 0 || Key == NULL || Width <= 0 || Height <= 0) {
    return Placeholder(Holder);
  }
  CGfxBitmap *Bitmap = CGfxBitmap::Create(Width, Height);
  UINT32 *Out = Bitmap != NULL ? Bitmap->Pixels() : NULL;
  if (Out == NULL) {
    if (Bitmap != NULL) Bitmap->Release();
    return Placeholder(Holder);
  }
  UINTN Total = (UINTN)Width * (UINTN)Height;
  UINTN Count = Length / 4 < Total ? Length / 4 : Total;
  const UINT8 *In = (const UINT8 *)Pixels;
  for (UINTN Index = 0; Index < Count; Index++) {
    const UINT8 *P = In + Index * 4;
    Out[Index] = 0xFF000000u | ((UINT32)P[2] << 16) | ((UINT32)P[1] << 8) | P[0];
  }
  Bitmap->MarkDirty();
  IMAGE_ENTRY *Entry = Find(&mTables[CACHE_GUID], Key, 16);
  if (Entry != NULL) {
    Entry->Bitmap->Release();
    Entry->Bitmap = Bitmap;
    return Bitmap;
  }
  if (!Add(&mTables[CACHE_GUID], Key, 16, Bitmap)) {
    Bitmap->Release();
    return Placeholder(Holder);
  }
  return Bitmap;
}

CGfxBitmap *DecodeImageFile(const CHAR8 *Path) {
  PORT_STREAM *Stream = PortOpen(Path, PORT_MODE_READ);
  if (Stream == NULL) {
    return NULL;
  }
  CGfxBitmap *Bitmap = DecodeStream(Stream);
  PortStreamClose(Stream);
  return Bitmap;
}

CGfxBitmap *DecodeImageBytes(const VOID *Data, UINTN Size) {
  if (Data == NULL || Size == 0 || Size > IMAGE_MAX_FILE_BYTES) {
    return NULL;
  }
  PORT_STREAM *Stream = PortOpenMemory(Data, (UINT32)Size, FALSE);
  if (Stream == NULL) {
    return NULL;
  }
  CGfxBitmap *Bitmap = DecodeStream(Stream);
  PortStreamClose(Stream);
  return Bitmap;
}

/**
  The raw section of File from the first firmware volume that has it,
  decoded.  The section's bytes are freed whatever the decode gives.
**/
CGfxBitmap *DecodeFvFileImage(const EFI_GUID *File) {
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &Count, &Handles))) {
    return NULL;
  }
  VOID *Data = NULL;
  UINTN Size = 0;
  if (EFI_ERROR(ReadFvRawSection(File, &Data, &Size, Count, Handles)) || Data == NULL) {
    return NULL;
  }
  CGfxBitmap *Bitmap = DecodeImageBytes(Data, Size);
  DxeFreePool(Data);
  return Bitmap;
}

/**
  The bytes of image Id from GuiPlatformProtocol, decoded: ids 2385-2414 and
  2415-2444 are indexed images (index 0 to 29, group kind 28), any other id
  a plain image.  An error, no data or a size of 0 gives NULL; the bytes
  (pool memory) are freed whatever the decode gives.
**/
CGfxBitmap *DecodePlatformImage(const EFI_GUID *Source, UINT16 Id) {
  GUI_PLATFORM_PROTOCOL *Platform = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gGuiPlatformProtocolGuid, NULL, (VOID **)&Platform)) || Platform == NULL) {
    return NULL;
  }
  VOID *Data = NULL;
  UINTN Size = 0;
  EFI_STATUS Status;
  if (Id >= IMAGE_INDEXED_FIRST_A && Id < IMAGE_INDEXED_FIRST_A + IMAGE_INDEXED_COUNT) {
    Status = Platform->GetIndexedImage(Platform, Source, Id, IMAGE_INDEXED_KIND, Id - IMAGE_INDEXED_FIRST_A, &Data,
                                       &Size);
  } else if (Id >= IMAGE_INDEXED_FIRST_B && Id < IMAGE_INDEXED_FIRST_B + IMAGE_INDEXED_COUNT) {
    Status = Platform->GetIndexedImage(Platform, Source, Id, IMAGE_INDEXED_KIND, Id - IMAGE_INDEXED_FIRST_B, &Data,
                                       &Size);
  } else {
    Status = Platform->GetImage(Platform, Source, Id, &Data, &Size);
  }
  CGfxBitmap *Bitmap = NULL;
  if (!EFI_ERROR(Status) && Data != NULL && Size != 0) {
    Bitmap = DecodeImageBytes(Data, Size);
  }
  DxeFreePool(Data);
  return Bitmap;
}

UINT32 ImageCacheCount(VOID) { return mTables[CACHE_PATH].Count + mTables[CACHE_ID].Count + mTables[CACHE_GUID].Count; }

VOID FreeImageCaches(VOID) {
  for (UINTN Kind = 0; Kind < CACHE_KINDS; Kind++) {
    IMAGE_TABLE *Table = &mTables[Kind];
    for (UINT32 Index = 0; Index < Table->BucketCount; Index++) {
      IMAGE_ENTRY *Entry = Table->Buckets[Index];
      while (Entry != NULL) {
        IMAGE_ENTRY *Next = Entry->Next;
        Entry->Bitmap->Release();
        RtlFree(Entry);
        Entry = Next;
      }
    }
    RtlFree(Table->Buckets);
    Table->Buckets = NULL;
    Table->BucketCount = 0;
    Table->Count = 0;
  }
  if (mPlaceholder != NULL) {
    (*mPlaceholder)->Release();
    RtlFree(mPlaceholder);
    mPlaceholder = NULL;
  }
}
