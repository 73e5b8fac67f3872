// The logo's bounds, its capture as a BMP, and the ACPI boot graphics table
// (BGRT) that hands the logo to the operating system.
#include "engine/post/PostScreen.h"

#include "engine/rtl/Rtl.h"
#include "protocol/AcpiTable.h"

VOID *BgrtTable;
UINTN BgrtTableKey;

#pragma pack(push, 1)
struct BGRT_TABLE {
  UINT32 Signature;
  UINT32 Length;
  UINT8 Revision;
  UINT8 Checksum;
  UINT8 OemId[6];
  UINT8 OemTableId[8];
  UINT32 OemRevision;
  UINT32 CreatorId;
  UINT32 CreatorRevision;
  UINT16 Version;
  UINT8 Status;
  UINT8 ImageType;
  UINT64 ImageAddress;
  UINT32 ImageOffsetX;
  UINT32 ImageOffsetY;
};
#pragma pack(pop)
static_assert(sizeof(BGRT_TABLE) == 56, "boot graphics table layout");
static_assert(offsetof(BGRT_TABLE, Status) == 38, "boot graphics table layout");
static_assert(offsetof(BGRT_TABLE, ImageAddress) == 40, "boot graphics table layout");
static_assert(offsetof(BGRT_TABLE, ImageOffsetY) == 52, "boot graphics table layout");

#define BGRT_STATUS_DISPLAYED 0x01
// The platform's OEM identity of its ACPI tables.
static const UINT8 mBgrtOemId[6] = {0x41, 0x4D, 0x44, 0, 0, 0};
static const UINT8 mBgrtOemTableId[8] = {'B', ' ', 'R', ' ', 'X', ' ', 0, 0};

#define BMP_HEADER_SIZE 54
#define LOGO_BMP_MIN_ALLOCATION (4u * 1024u * 1024u)

/**
  With Merge, the rectangle at *X, *Y of *Width x *Height joins the logo
  bounds: at state 1 it replaces them, above 1 the bounds grow to take it
  in; the state counts up (it stays at 255).  Nothing happens while tracking
  is off.  Without Merge the bounds are returned as a rectangle.
**/
VOID TrackLogoBounds(UINTN *X, UINTN *Y, UINTN *Width, UINTN *Height, BOOLEAN Merge) {
  if (!Merge) {
    *X = (UINTN)LogoBounds.Left;
    *Y = (UINTN)LogoBounds.Top;
    *Width = (UINTN)(LogoBounds.Right - LogoBounds.Left);
    *Height = (UINTN)(LogoBounds.Bottom - LogoBounds.Top);
    return;
  }
  if (LogoTrackingState == 0) {
    return;
  }
  UINT64 Right = (UINT64)*X + *Width;
  UINT64 Bottom = (UINT64)*Y + *Height;
  if (LogoTrackingState == 1) {
    LogoBounds.Left = *X;
    LogoBounds.Top = *Y;
    LogoBounds.Right = Right;
    LogoBounds.Bottom = Bottom;
  } else {
    LogoBounds.Left = *X < LogoBounds.Left ? *X : LogoBounds.Left;
    LogoBounds.Top = *Y < LogoBounds.Top ? *Y : LogoBounds.Top;
    LogoBounds.Right = Right > LogoBounds.Right ? Right : LogoBounds.Right;
    LogoBounds.Bottom = Bottom > LogoBounds.Bottom ? Bottom : LogoBounds.Bottom;
  }
  if (LogoTrackingState != 0xFF) {
    LogoTrackingState++;
  }
}

static VOID Put16(UINT8 *P, UINT16 V) {
  P[0] = (UINT8)V;
  P[1] = (UINT8)(V >> 8);
}
static VOID Put32(UINT8 *P, UINT32 V) {
  Put16(P, (UINT16)V);
  Put16(P + 2, (UINT16)(V >> 16));
}

/**
  Reads the screen inside the logo bounds and makes a 24-bit BMP of it: a
  54-byte header, then the rows bottom-up, 3 bytes (blue, green, red) per
  pixel, each row padded to a multiple of 4 bytes.  The header's image and
  file sizes follow that row length.  The buffer is zeroed boot-services
  data of at least 4 MiB.

  @return the BMP, or NULL without logo bounds, graphics output or memory.
**/
VOID *CaptureLogoAsBmp(VOID) {
  UINTN X;
  UINTN Y;
  UINTN Width;
  UINTN Height;
  TrackLogoBounds(&X, &Y, &Width, &Height, FALSE);
  if (Width == 0 || Height == 0 || GraphicsOutput == NULL) {
    return NULL;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Capture =
      (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool(Width * Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (Capture == NULL) {
    return NULL;
  }
  if (EFI_ERROR(GraphicsOutput->Blt(GraphicsOutput, Capture, EfiBltVideoToBltBuffer, X, Y, 0, 0, Width, Height, 0))) {
    DxeFreePool(Capture);
    return NULL;
  }
  UINTN Stride = (Width * 3 + 3) & ~(UINTN)3;
  UINTN ImageSize = Stride * Height;
  UINTN Allocation = BMP_HEADER_SIZE + ImageSize;
  Allocation = Allocation < LOGO_BMP_MIN_ALLOCATION ? LOGO_BMP_MIN_ALLOCATION : Allocation;
  UINT8 *Bmp = (UINT8 *)DxeAllocateZeroPool(Allocation);
  if (Bmp == NULL) {
    DxeFreePool(Capture);
    return NULL;
  }
  Bmp[0] = 'B';
  Bmp[1] = 'M';
  Put32(Bmp + 2, (UINT32)(BMP_HEADER_SIZE + ImageSize));
  Put32(Bmp + 10, BMP_HEADER_SIZE);
  Put32(Bmp + 14, 40);
  Put32(Bmp + 18, (UINT32)Width);
  Put32(Bmp + 22, (UINT32)Height);
  Put16(Bmp + 26, 1);
  Put16(Bmp + 28, 24);
  Put32(Bmp + 34, (UINT32)ImageSize);
  for (UINTN Row = 0; Row < Height; Row++) {
    UINT8 *Target = Bmp + BMP_HEADER_SIZE + Row * Stride;
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Source = Capture + (Height - 1 - Row) * Width;
    for (UINTN Column = 0; Column < Width; Column++) {
      Target[Column * 3] = Source[Column].Blue;
      Target[Column * 3 + 1] = Source[Column].Green;
      Target[Column * 3 + 2] = Source[Column].Red;
    }
  }
  DxeFreePool(Capture);
  return Bmp;
}

static UINT8 TableSum(const UINT8 *Table, UINTN Size) {
  UINT8 Sum = 0;
  for (UINTN Index = 0; Index < Size; Index++) {
    Sum = (UINT8)(Sum + Table[Index]);
  }
  return Sum;
}

/**
  The 56-byte boot graphics table for Image at X, Y: version 1, a bitmap
  image, marked as displayed (the logo is on the screen while it is made),
  the checksum making all bytes sum to 0.

  @return the table in pool memory, or NULL.
**/
VOID *BuildBgrtTable(VOID *Image, UINT32 X, UINT32 Y) {
  BGRT_TABLE *Table = (BGRT_TABLE *)DxeAllocateZeroPool(sizeof(BGRT_TABLE));
  if (Table == NULL) {
    return NULL;
  }
  Table->Signature = SIGNATURE_32('B', 'G', 'R', 'T');
  Table->Length = sizeof(BGRT_TABLE);
  Table->Revision = 1;
  CopyMem(Table->OemId, mBgrtOemId, sizeof(Table->OemId));
  CopyMem(Table->OemTableId, mBgrtOemTableId, sizeof(Table->OemTableId));
  Table->OemRevision = 0x03242016;
  Table->CreatorId = SIGNATURE_32('B', 'R', 'X', ' ');
  Table->CreatorRevision = 0x00010013;
  Table->Version = 1;
  Table->Status = BGRT_STATUS_DISPLAYED;
  Table->ImageType = 0;
  Table->ImageAddress = (UINT64)(UINTN)Image;
  Table->ImageOffsetX = X;
  Table->ImageOffsetY = Y;
  Table->Checksum = (UINT8)(0 - TableSum((const UINT8 *)Table, sizeof(BGRT_TABLE)));
  return Table;
}

static EFI_ACPI_TABLE_PROTOCOL *LocateAcpiTable(VOID) {
  EFI_ACPI_TABLE_PROTOCOL *Acpi = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiAcpiTableProtocolGuid, NULL, (VOID **)&Acpi))) {
    return NULL;
  }
  return Acpi;
}

// The table and the image it names.
static VOID FreeBgrt(VOID *Table) {
  DxeFreePool((VOID *)(UINTN)((BGRT_TABLE *)Table)->ImageAddress);
  DxeFreePool(Table);
}

/**
  Installs a boot graphics table for Image at X, Y.  On success the table
  and Image are the engine's, and the table installed before is uninstalled
  and freed with its image, so that one table stands for the logo.  On
  failure the previous table stays and Image remains the caller's.

  @return EFI_SUCCESS; the LocateProtocol or InstallAcpiTable failure;
          EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS InstallBgrtTable(VOID *Image, UINTN X, UINTN Y, BOOLEAN KeepImages) {
  EFI_ACPI_TABLE_PROTOCOL *Acpi = LocateAcpiTable();
  if (Acpi == NULL) {
    return EFI_NOT_FOUND;
  }
  VOID *Table = BuildBgrtTable(Image, (UINT32)X, (UINT32)Y);
  if (Table == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Key = 0;
  EFI_STATUS Status = Acpi->InstallAcpiTable(Acpi, Table, sizeof(BGRT_TABLE), &Key);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Table);
    return Status;
  }
  if (BgrtTable != NULL && !EFI_ERROR(Acpi->UninstallAcpiTable(Acpi, BgrtTableKey))) {
    FreeBgrt(BgrtTable);
  }
  BgrtTable = Table;
  BgrtTableKey = Key;
  return EFI_SUCCESS;
}

/**
  The logo is no longer on the screen: the kept table's status becomes 0,
  its checksum takes up the value removed, and the table is uninstalled and
  installed again under a new key.
**/
VOID ClearBgrtDisplayedStatus(VOID) {
  if (BgrtTable == NULL) {
    return;
  }
  BGRT_TABLE *Table = (BGRT_TABLE *)BgrtTable;
  Table->Checksum = (UINT8)(Table->Checksum + Table->Status);
  Table->Status = 0;
  EFI_ACPI_TABLE_PROTOCOL *Acpi = LocateAcpiTable();
  if (Acpi == NULL || EFI_ERROR(Acpi->UninstallAcpiTable(Acpi, BgrtTableKey))) {
    return;
  }
  UINTN Key = 0;
  if (!EFI_ERROR(Acpi->InstallAcpiTable(Acpi, Table, sizeof(BGRT_TABLE), &Key))) {
    BgrtTableKey = Key;
  }
}

EFI_STATUS EFIAPI ClearLogoDisplayedStatus(VOID) {
  ClearBgrtDisplayedStatus();
  return EFI_SUCCESS;
}

// Before a legacy boot: the table goes, with its image.
VOID RemoveBgrtTable(VOID) {
  EFI_ACPI_TABLE_PROTOCOL *Acpi = LocateAcpiTable();
  if (BgrtTable == NULL || Acpi == NULL) {
    return;
  }
  if (!EFI_ERROR(Acpi->UninstallAcpiTable(Acpi, BgrtTableKey))) {
    FreeBgrt(BgrtTable);
    BgrtTable = NULL;
    BgrtTableKey = 0;
  }
}
