// The host's display: modes, Blt in every direction with its bounds, the
// active EDID, the picture as PNG; and the ACPI table service.
#include <cstring>

#include "host/acpi/AcpiTables.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/TextConsole.h"
#include "protocol/DevicePath.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Runs each test on a platform with a display. The tests draw through the protocol, as a driver
// would, and look at the result through the device object.
class GraphicsOutputTest : public PlatformTest {
 protected:
  // Takes the default options and changes only the display, so the rest of the platform is the
  // standard one.
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    return Options;
  }
  host::GraphicsOutputDevice &Display() { return Fw().console().Graphics(); }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop() { return Display().Protocol(); }
};

// The pixel structure holds blue first, while Pixel() gives 0xRRGGBB: Px(255, 0, 0) reads back as
// 0xFF0000.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL Px(UINT8 R, UINT8 G, UINT8 B) { return EFI_GRAPHICS_OUTPUT_BLT_PIXEL{B, G, R, 0}; }

TEST_F(GraphicsOutputTest, TheDisplayOffersItsModesAndASetModeClearsTheScreen) {
  // MaxMode is a count, so the valid mode numbers are 0 to 4, and 5 below is the first one
  // refused.
  EXPECT_EQ(Gop()->Mode->MaxMode, 5u);
  EXPECT_EQ(Gop()->Mode->Info->HorizontalResolution, 1024u);
  const UINT32 Sizes[5][2] = {{1024, 768}, {800, 600}, {1280, 1024}, {1920, 1080}, {3840, 2160}};
  for (UINT32 Mode = 0; Mode < 5; Mode++) {
    UINTN Size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = nullptr;
    ASSERT_EQ(Gop()->QueryMode(Gop(), Mode, &Size, &Info), EFI_SUCCESS);
    EXPECT_EQ(Info->HorizontalResolution, Sizes[Mode][0]);
    EXPECT_EQ(Info->VerticalResolution, Sizes[Mode][1]);
    Bs()->FreePool(Info);  // the caller's copy
  }
  UINTN Size = 0;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = nullptr;
  EXPECT_EQ(Gop()->QueryMode(Gop(), 5, &Size, &Info), EFI_INVALID_PARAMETER);

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL White = Px(255, 255, 255);
  // Lights some pixels first. Without them the check for a dark screen after SetMode would prove
  // nothing.
  ASSERT_EQ(Gop()->Blt(Gop(), &White, EfiBltVideoFill, 0, 0, 0, 0, 10, 10, 0), EFI_SUCCESS);
  ASSERT_EQ(Gop()->SetMode(Gop(), 3), EFI_SUCCESS);
  EXPECT_EQ(Gop()->Mode->Info->HorizontalResolution, 1920u);
  EXPECT_EQ(Display().LitPixels(0, 0, 1920, 1080), 0u);
  // SetMode and QueryMode refuse an unknown mode number with different status codes.
  EXPECT_EQ(Gop()->SetMode(Gop(), 9), EFI_UNSUPPORTED);
}

TEST_F(GraphicsOutputTest, BltMovesPixelsInEveryDirectionWithinTheScreen) {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Red = Px(255, 0, 0);
  // The coordinates are source x and y, then destination x and y, then width and height. The fill
  // covers columns 10 to 12 and rows 20 and 21, so (12, 21) is its last corner and (13, 21) lies
  // just outside.
  ASSERT_EQ(Gop()->Blt(Gop(), &Red, EfiBltVideoFill, 0, 0, 10, 20, 3, 2, 0), EFI_SUCCESS);
  EXPECT_EQ(Display().Pixel(10, 20), 0xFF0000u);
  EXPECT_EQ(Display().Pixel(12, 21), 0xFF0000u);
  EXPECT_EQ(Display().Pixel(13, 21), 0u);

  // A 2 x 2 picture from a buffer of rows 3 pixels long, from its (1, 0).
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Picture[6] = {Px(1, 1, 1), Px(2, 2, 2), Px(3, 3, 3),
                                              Px(4, 4, 4), Px(5, 5, 5), Px(6, 6, 6)};
  // The last argument is the row length in bytes, 3 pixels of 4 bytes. Starting at (1, 0), the
  // copy takes elements 1 and 2, then 4 and 5, which hold the values 2, 3, 5 and 6.
  ASSERT_EQ(Gop()->Blt(Gop(), Picture, EfiBltBufferToVideo, 1, 0, 100, 100, 2, 2, 3 * 4), EFI_SUCCESS);
  EXPECT_EQ(Display().Pixel(100, 100), 0x020202u);
  EXPECT_EQ(Display().Pixel(101, 101), 0x060606u);

  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Back[4] = {};
  // A row length of 0 is enough here because the rows of Back are exactly as wide as the copy.
  // Back[3] is then the second pixel of the second row.
  ASSERT_EQ(Gop()->Blt(Gop(), Back, EfiBltVideoToBltBuffer, 100, 100, 0, 0, 2, 2, 0), EFI_SUCCESS);
  EXPECT_EQ(Back[3].Red, 6);

  // Overlapping screen-to-screen copy.
  ASSERT_EQ(Gop()->Blt(Gop(), nullptr, EfiBltVideoToVideo, 100, 100, 101, 100, 2, 2, 0), EFI_SUCCESS);
  // The destination lies one column to the right of the source. A plain copy from left to right
  // would overwrite the second column before reading it, and (102, 101) would show 5 instead of 6.
  EXPECT_EQ(Display().Pixel(101, 100), 0x020202u);
  EXPECT_EQ(Display().Pixel(102, 101), 0x060606u);

  struct Case {
    const char *Why;
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation;
    // X and Y are the position on the screen, whether the screen is the source or the destination.
    UINTN X, Y, Width, Height;
  } Refused[] = {
      {"past the right edge", EfiBltVideoFill, 1020, 0, 5, 1},
      {"past the bottom", EfiBltBufferToVideo, 0, 767, 1, 2},
      {"no width", EfiBltVideoFill, 0, 0, 0, 1},
      {"a source past the screen", EfiBltVideoToBltBuffer, 1024, 0, 1, 1},
  };
  // Counted before the refused calls, so that anything they drew would change the number.
  size_t Lit = Display().LitPixels(0, 0, 1024, 768);
  for (const Case &C : Refused) {
    // Only the copy into a buffer has the screen as its source. The other operations take X and Y
    // as the destination: 1020 + 5 passes 1024, and 767 + 2 passes 768.
    bool FromScreen = C.Operation == EfiBltVideoToBltBuffer;
    EXPECT_EQ(Gop()->Blt(Gop(), Picture, C.Operation, FromScreen ? C.X : 0, FromScreen ? C.Y : 0,
                         FromScreen ? 0 : C.X, FromScreen ? 0 : C.Y, C.Width, C.Height, 0),
              EFI_INVALID_PARAMETER)
        << C.Why;
  }
  EXPECT_EQ(Display().LitPixels(0, 0, 1024, 768), Lit) << "nothing drawn by a refused Blt";
  // A refused Blt is still recorded, together with its status.
  EXPECT_EQ(Display().Blts().back().Status, EFI_INVALID_PARAMETER);
}

TEST_F(GraphicsOutputTest, TheDisplayCarriesADevicePathAndItsEdid) {
  VOID *Path = nullptr;
  EXPECT_EQ(Bs()->HandleProtocol(Display().Handle(), &gEfiDevicePathProtocolGuid, &Path), EFI_SUCCESS);
  EFI_EDID_ACTIVE_PROTOCOL *Edid = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(Display().Handle(), &gEfiEdidActiveProtocolGuid, (VOID **)&Edid), EFI_SUCCESS);
  ASSERT_EQ(Edid->SizeOfEdid, 128u);
  const UINT8 *E = Edid->Edid;
  EXPECT_EQ(E[24] & 0x02, 0x02) << "the first detailed timing is the preferred one";
  // The first detailed timing starts at byte 54. It keeps the low 8 bits of the width in byte 56
  // and the upper 4 in the high half of byte 58: 7 * 256 + 128 = 1920.
  EXPECT_EQ((E[58] >> 4) * 256 + E[56], 1920);
  EXPECT_EQ((E[61] >> 4) * 256 + E[59], 1080);
  unsigned Sum = 0;
  for (UINT32 Index = 0; Index < 128; Index++) Sum += E[Index];
  // The last EDID byte is a checksum that brings the sum of all 128 bytes to a multiple of 256.
  EXPECT_EQ(Sum % 256, 0u);

  host::GraphicsOutputDevice Virtual(Fw());
  // Installed with false, the display gets a handle without a device path, so the lookup answers
  // EFI_UNSUPPORTED.
  Virtual.Install(false);
  EXPECT_EQ(Bs()->HandleProtocol(Virtual.Handle(), &gEfiDevicePathProtocolGuid, &Path), EFI_UNSUPPORTED);
}

TEST_F(GraphicsOutputTest, ThePictureIsWrittenAsPng) {
  std::vector<uint8_t> Png = Display().Png();
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. The check is fatal because the
  // header is indexed next.
  ASSERT_GT(Png.size(), 33u);
  EXPECT_EQ(std::memcmp(Png.data() + 1, "PNG", 3), 0);
  // PNG numbers are big-endian. The width follows the signature, the chunk length and the chunk
  // type, 8 + 4 + 4 = 16 bytes in.
  EXPECT_EQ((Png[16] << 24 | Png[17] << 16 | Png[18] << 8 | Png[19]), 1024) << "IHDR width";
  EXPECT_EQ((Png[20] << 24 | Png[21] << 16 | Png[22] << 8 | Png[23]), 768) << "IHDR height";
}

TEST_F(GraphicsOutputTest, AcpiTablesAreKeptAsCopiesUnderNewKeys) {
  host::AcpiTableDevice Acpi(Fw());
  Acpi.Install();
  EFI_ACPI_TABLE_PROTOCOL *Protocol = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&gEfiAcpiTableProtocolGuid, nullptr, (VOID **)&Protocol), EFI_SUCCESS);
  std::vector<uint8_t> Table(40, 0);
  std::memcpy(Table.data(), "TEST", 4);
  // The length field at offset 4 is 32-bit little-endian, so 40 fits its lowest byte and the other
  // three stay 0.
  Table[4] = 40;
  UINTN First = 0, Second = 0;
  ASSERT_EQ(Protocol->InstallAcpiTable(Protocol, Table.data(), Table.size(), &First), EFI_SUCCESS);
  // Changes the caller's table after the first installation. A stored table that shared this
  // memory would show 7 in place of 0.
  Table[9] = 7;
  ASSERT_EQ(Protocol->InstallAcpiTable(Protocol, Table.data(), Table.size(), &Second), EFI_SUCCESS);
  EXPECT_NE(First, Second);
  EXPECT_EQ(Acpi.WithSignature("TEST").size(), 2u);
  EXPECT_EQ(Acpi.Tables().at(First)[9], 0) << "a copy as given";
  // First is passed as the output key here and is used again below, so a refused installation has
  // to leave it unchanged.
  EXPECT_EQ(Protocol->InstallAcpiTable(Protocol, Table.data(), 39, &First), EFI_INVALID_PARAMETER)
      << "the length field must match";
  EXPECT_EQ(Protocol->UninstallAcpiTable(Protocol, First), EFI_SUCCESS);
  EXPECT_EQ(Protocol->UninstallAcpiTable(Protocol, First), EFI_NOT_FOUND);
  EXPECT_EQ(Acpi.WithSignature("TEST").size(), 1u);
}

}  // namespace
