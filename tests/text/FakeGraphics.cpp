/*
 * Plays a display by drawing into a vector of pixels. The constructor fills the protocol, mode and
 * device path that Install publishes on one handle. A Blt through the protocol reaches the object
 * by way of the global gCurrent, is recorded in Calls, and then moves pixels between the caller's
 * buffer and Frame.
 */
#include "text/FakeGraphics.h"

#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/DevicePath.h"

namespace testing_support {

namespace {

// The object that FakeBlt draws to. The constructor sets it and the destructor clears it, so one
// FakeGraphics can be in use at a time.
FakeGraphics *gCurrent;

EFI_STATUS EFIAPI FakeQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 Mode, UINTN *Size,
                                EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI FakeSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 Mode) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI FakeBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer,
                          EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY,
                          UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta) {
  return gCurrent->Blt(Buffer, Operation, SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta);
}

}  // namespace

FakeGraphics::FakeGraphics(UINT32 W, UINT32 H) : Width(W), Height(H) {
  Frame.assign((size_t)W * H, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
  Info_.HorizontalResolution = W;
  Info_.VerticalResolution = H;
  Info_.PixelFormat = PixelBlueGreenRedReserved8BitPerColor;
  // Scan lines have no padding, so pixel (X, Y) is Frame[Y * Width + X].
  Info_.PixelsPerScanLine = W;
  Mode_.MaxMode = 1;
  Mode_.Info = &Info_;
  Mode_.SizeOfInfo = sizeof(Info_);
  Protocol_.QueryMode = FakeQueryMode;
  Protocol_.SetMode = FakeSetMode;
  Protocol_.Blt = FakeBlt;
  Protocol_.Mode = &Mode_;
  // A vendor node of 20 bytes (a 4-byte header and a 16-byte GUID) and a 4-byte end node fill the
  // 24 bytes of Path_.
  const UINT8 Path[24] = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0, 0x47, 0x4F, 0x50, 0x21, 1, 2, 3, 4, 5, 6, 7, 8,
                          9, 10, 11, 12, END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
  std::memcpy(Path_, Path, sizeof(Path_));
  gCurrent = this;
}

FakeGraphics::~FakeGraphics() {
  Uninstall();
  gCurrent = nullptr;
}

void FakeGraphics::Install() {
  host::Firmware::Current().protocols().InstallMultiple(
      &Handle_, {{&gEfiGraphicsOutputProtocolGuid, &Protocol_}, {&gEfiDevicePathProtocolGuid, Path_}});
}

void FakeGraphics::Uninstall() {
  // The firmware may be gone before this object is. The null handle makes a second call, such as
  // the destructor's after a test's own, do nothing.
  if (Handle_ != nullptr && host::Firmware::Exists()) {
    host::Firmware::Current().protocols().UninstallMultiple(
        Handle_, {{&gEfiGraphicsOutputProtocolGuid, &Protocol_}, {&gEfiDevicePathProtocolGuid, Path_}});
  }
  Handle_ = nullptr;
}

size_t FakeGraphics::Count(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation) const {
  size_t N = 0;
  for (const BltCall &Call : Calls) {
    N += Call.Operation == Operation ? 1 : 0;
  }
  return N;
}

EFI_STATUS FakeGraphics::Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation,
                             UINTN SourceX, UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN BltWidth,
                             UINTN BltHeight, UINTN Delta) {
  UINT32 Colour = 0;
  if (Buffer != nullptr) {
    // The pixel's four bytes as one number, blue lowest: blue 0x11, green 0x22, red 0x33 give
    // 0x332211.
    std::memcpy(&Colour, Buffer, sizeof(Colour));
  }
  // Recorded before the null check, so a refused call counts too.
  Calls.push_back({Operation, SourceX, SourceY, DestinationX, DestinationY, BltWidth, BltHeight, Colour});
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Delta is the buffer's row length in bytes, and zero means rows of BltWidth pixels: a Delta of
  // 400 gives a stride of 100.
  UINTN Stride = Delta == 0 ? BltWidth : Delta / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  for (UINTN Row = 0; Row < BltHeight; Row++) {
    for (UINTN Column = 0; Column < BltWidth; Column++) {
      switch (Operation) {
        case EfiBltVideoFill:
          // Pixels outside the frame are dropped one by one: a fill 8 wide at column 1020 of 1024
          // draws 4 columns.
          if (DestinationY + Row < Height && DestinationX + Column < Width) {
            Frame[(DestinationY + Row) * Width + DestinationX + Column] = Buffer[0];
          }
          break;
        case EfiBltBufferToVideo:
          if (DestinationY + Row < Height && DestinationX + Column < Width) {
            Frame[(DestinationY + Row) * Width + DestinationX + Column] =
                Buffer[(SourceY + Row) * Stride + SourceX + Column];
          }
          break;
        case EfiBltVideoToBltBuffer:
          // A source pixel outside the frame leaves its place in the buffer as it was.
          if (SourceY + Row < Height && SourceX + Column < Width) {
            Buffer[(DestinationY + Row) * Stride + DestinationX + Column] =
                Frame[(SourceY + Row) * Width + SourceX + Column];
          }
          break;
        default:
          break;
      }
    }
  }
  return EFI_SUCCESS;
}

}  // namespace testing_support
