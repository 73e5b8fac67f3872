/*
 * Emulates a display whose screen is a vector of 32-bit pixels. Protocol calls enter the Gop
 * functions, which find the device through the Owner pointer beside the protocol and hand the call
 * on. Mode changes go through ApplyMode, which rebuilds the frame and the mode data that callers
 * see through the protocol; Blt then copies pixels to, from or within that frame and logs the
 * result. The inspection methods read the same frame and log. Modes, EDID and path have to be
 * settled before Install publishes pointers to them.
 */
#include "host/console/GraphicsOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/gui/PngFiles.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

// The cast relies on Protocol being the first member of Interface, so both share one address. This
// must point into such an Interface; a copy of the protocol alone has no Owner behind it.
GraphicsOutputDevice *DeviceOf(EFI_GRAPHICS_OUTPUT_PROTOCOL *This) {
  return This == nullptr ? nullptr : ((GraphicsOutputDevice::Interface *)This)->Owner;
}

EFI_STATUS EFIAPI GopQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 Mode, UINTN *SizeOfInfo,
                               EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  GraphicsOutputDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->QueryMode(Mode, SizeOfInfo, Info);
}
EFI_STATUS EFIAPI GopSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 Mode) {
  GraphicsOutputDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->SetMode(Mode);
}
EFI_STATUS EFIAPI GopBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer,
                         EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY,
                         UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta) {
  GraphicsOutputDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER
                           : Device->Blt(Buffer, Operation, SourceX, SourceY, DestinationX, DestinationY, Width,
                                         Height, Delta);
}

// The rectangle lies inside a W x H screen (and is not empty).
bool Inside(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINT32 W, UINT32 H) {
  // X <= W is tested before W - X is formed, so the subtraction cannot wrap, and a huge Width
  // cannot wrap a sum either. With W = 1024 and X = 1000, a Width of 24 fits and 25 does not.
  return Width != 0 && Height != 0 && X <= W && Y <= H && Width <= W - X && Height <= H - Y;
}

UINT32 Rgb(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P) { return (UINT32)P.Red << 16 | (UINT32)P.Green << 8 | P.Blue; }

int gDeviceCount;

}  // namespace

// The protocol points to Mode_ and Mode_ to Info_, all inside this object, which is why the class
// cannot be copied. Later mode changes show through the same pointers.
GraphicsOutputDevice::GraphicsOutputDevice(Firmware &Platform) : Platform_(Platform) {
  Interface_.Owner = this;
  Interface_.Protocol.QueryMode = GopQueryMode;
  Interface_.Protocol.SetMode = GopSetMode;
  Interface_.Protocol.Blt = GopBlt;
  Interface_.Protocol.Mode = &Mode_;
  Mode_.Info = &Info_;
  Mode_.SizeOfInfo = sizeof(Info_);
  // A vendor hardware node that tells the displays apart, then the end node.
  Path_.assign(24, 0);
  // The vendor node takes 20 bytes: a 4-byte header and a 16-byte GUID field, filled here with the
  // tag, zeros and the display's number in the last byte. The end node takes the remaining 4.
  Path_[0] = HARDWARE_DEVICE_PATH;
  Path_[1] = HW_VENDOR_DP;
  Path_[2] = 20;
  const char Tag[] = "HostDisplay";
  std::memcpy(&Path_[4], Tag, sizeof(Tag) - 1);
  // Only the low 8 bits of the count are kept, so the paths differ for up to 256 displays in a
  // row.
  Path_[19] = (uint8_t)(++gDeviceCount);
  Path_[20] = END_DEVICE_PATH_TYPE;
  Path_[21] = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  Path_[22] = 4;
  SetModes(DefaultModes());
}

GraphicsOutputDevice::~GraphicsOutputDevice() { Uninstall(); }

std::vector<GraphicsMode> GraphicsOutputDevice::DefaultModes() {
  return {{1024, 768}, {800, 600}, {1280, 1024}, {1920, 1080}, {3840, 2160}};
}

// An empty list or a Current beyond its end stops the program, because ApplyMode indexes Modes_
// without a check of its own.
void GraphicsOutputDevice::SetModes(const std::vector<GraphicsMode> &Modes, UINT32 Current) {
  if (Modes.empty() || Current >= Modes.size()) {
    std::fprintf(stderr, "host: a graphics output needs its current mode among its modes\n");
    std::abort();
  }
  Modes_ = Modes;
  Mode_.MaxMode = (UINT32)Modes.size();
  ApplyMode(Current);
}

// Mode must be a valid index into Modes_. The assign blackens the frame and may move its storage,
// so the base and size are taken after it; a frame buffer address read before a mode change must
// not be used afterwards.
void GraphicsOutputDevice::ApplyMode(UINT32 Mode) {
  Mode_.Mode = Mode;
  Info_.Version = 0;
  Info_.HorizontalResolution = Modes_[Mode].Width;
  Info_.VerticalResolution = Modes_[Mode].Height;
  Info_.PixelFormat = PixelBlueGreenRedReserved8BitPerColor;
  Info_.PixelsPerScanLine = Modes_[Mode].Width;
  Frame_.assign((size_t)Modes_[Mode].Width * Modes_[Mode].Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
  Mode_.FrameBufferBase = (EFI_PHYSICAL_ADDRESS)(uintptr_t)Frame_.data();
  Mode_.FrameBufferSize = Frame_.size() * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
}

EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutputDevice::Protocol() { return &Interface_.Protocol; }

void GraphicsOutputDevice::Install(bool WithDevicePath) {
  if (Handle_ != nullptr) {
    return;
  }
  // Remembered so that Uninstall names the same protocols that were installed here.
  HasPath_ = WithDevicePath;
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gEfiGraphicsOutputProtocolGuid, &Interface_.Protocol}};
  if (WithDevicePath) {
    Pairs.push_back({&gEfiDevicePathProtocolGuid, Path_.data()});
  }
  if (!Edid_.empty()) {
    EdidActive_.SizeOfEdid = (UINT32)Edid_.size();
    EdidActive_.Edid = Edid_.data();
    Pairs.push_back({&gEfiEdidActiveProtocolGuid, &EdidActive_});
  }
  // Handle_ is null here, which asks for a new handle; all the protocols appear on it together or
  // not at all.
  EFI_STATUS Status = Platform_.protocols().InstallMultiple(&Handle_, Pairs);
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the graphics output could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

void GraphicsOutputDevice::Uninstall() {
  // With no Firmware left there is no database to remove the protocols from, so only the handle is
  // forgotten.
  if (Handle_ == nullptr || !Firmware::Exists()) {
    Handle_ = nullptr;
    return;
  }
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gEfiGraphicsOutputProtocolGuid, &Interface_.Protocol}};
  if (HasPath_) {
    Pairs.push_back({&gEfiDevicePathProtocolGuid, Path_.data()});
  }
  // Tests the published record rather than Edid_, which SetEdid may have changed since Install.
  if (EdidActive_.Edid != nullptr) {
    Pairs.push_back({&gEfiEdidActiveProtocolGuid, &EdidActive_});
  }
  Platform_.protocols().UninstallMultiple(Handle_, Pairs);
  EdidActive_ = {};
  Handle_ = nullptr;
}

std::vector<uint8_t> GraphicsOutputDevice::MakeEdid(UINT32 Width, UINT32 Height, bool Preferred) {
  std::vector<uint8_t> Edid(128, 0);
  const uint8_t Header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memcpy(Edid.data(), Header, sizeof(Header));
  Edid[18] = 1;  // version 1.4
  Edid[19] = 4;
  Edid[24] = Preferred ? 0x02 : 0x00;
  Edid[54] = 0x01;  // a non-zero pixel clock marks a timing descriptor
  // The low 8 bits of each size have a byte of their own, and the next 4 go in the upper half of
  // another, so sizes up to 4095 fit. 1920 x 1080 is 0x780 x 0x438: bytes 56 and 58 become 0x80
  // and 0x70, bytes 59 and 61 become 0x38 and 0x40.
  Edid[56] = (uint8_t)Width;
  Edid[58] = (uint8_t)((Width >> 8) << 4);
  Edid[59] = (uint8_t)Height;
  Edid[61] = (uint8_t)((Height >> 8) << 4);
  unsigned Sum = 0;
  for (size_t Index = 0; Index < 127; Index++) {
    Sum += Edid[Index];
  }
  // Makes the sum of all 128 bytes a multiple of 256. When the others already sum to one, 256 is
  // cut to 0 by the cast.
  Edid[127] = (uint8_t)(256 - Sum % 256);
  return Edid;
}

// QueryMode: a pool copy of the mode's information, which the caller frees.
EFI_STATUS GraphicsOutputDevice::QueryMode(UINT32 Mode, UINTN *SizeOfInfo,
                                           EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  if (SizeOfInfo == nullptr || Info == nullptr || Mode >= Modes_.size()) {
    return EFI_INVALID_PARAMETER;
  }
  // The current mode's information supplies the version and pixel format, which are the same for
  // each mode; only the sizes are replaced. The outputs are written only after the allocation
  // succeeds.
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Copy = nullptr;
  EFI_STATUS Status = Platform_.pool().Allocate(EfiBootServicesData, sizeof(*Copy), (void **)&Copy);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  *Copy = Info_;
  Copy->HorizontalResolution = Modes_[Mode].Width;
  Copy->VerticalResolution = Modes_[Mode].Height;
  Copy->PixelsPerScanLine = Modes_[Mode].Width;
  *SizeOfInfo = sizeof(*Copy);
  *Info = Copy;
  return EFI_SUCCESS;
}

// SetMode: the screen goes black, also when the mode is the current one.
EFI_STATUS GraphicsOutputDevice::SetMode(UINT32 Mode) {
  // Counts refused modes as well.
  SetModeCalls_++;
  if (Mode >= Modes_.size()) {
    return EFI_UNSUPPORTED;
  }
  ApplyMode(Mode);
  if (Present_) {
    Present_();
  }
  return EFI_SUCCESS;
}

// Blt in the four directions.  Delta 0 means rows of Width pixels.  Every
// rectangle must lie inside the screen and not be empty, else
// EFI_INVALID_PARAMETER and nothing is drawn.
EFI_STATUS GraphicsOutputDevice::Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation,
                                     UINTN SourceX, UINTN SourceY, UINTN DestinationX, UINTN DestinationY,
                                     UINTN Width, UINTN Height, UINTN Delta) {
  // The parameters Width and Height hide the methods of the same name, hence this->.
  UINT32 W = this->Width();
  UINT32 H = this->Height();
  // Read before the arguments are checked, so the log holds the colour of a refused fill too;
  // without a buffer it is 0.
  UINT32 Fill = Operation == EfiBltVideoFill && Buffer != nullptr ? Rgb(Buffer[0]) : 0;
  auto Answer = [&](EFI_STATUS Status) {
    return Record(Operation, SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta, Status, Fill);
  };
  if (Operation >= EfiGraphicsOutputBltOperationMax || (Operation != EfiBltVideoToVideo && Buffer == nullptr)) {
    return Answer(EFI_INVALID_PARAMETER);
  }
  // Delta counts bytes and Stride counts pixels of 4 bytes: a Delta of 4096 gives rows of 1024
  // pixels. It applies to the caller's buffer only, as screen rows are W pixels long.
  UINTN Stride = Delta == 0 ? Width : Delta / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  auto At = [&](UINTN X, UINTN Y) -> EFI_GRAPHICS_OUTPUT_BLT_PIXEL & { return Frame_[Y * W + X]; };
  switch (Operation) {
    case EfiBltVideoFill: {
      if (!Inside(DestinationX, DestinationY, Width, Height, W, H)) {
        return Answer(EFI_INVALID_PARAMETER);
      }
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour = Buffer[0];
      Colour.Reserved = 0;
      for (UINTN Y = 0; Y < Height; Y++) {
        for (UINTN X = 0; X < Width; X++) {
          At(DestinationX + X, DestinationY + Y) = Colour;
        }
      }
      break;
    }
    case EfiBltVideoToBltBuffer:
      if (!Inside(SourceX, SourceY, Width, Height, W, H)) {
        return Answer(EFI_INVALID_PARAMETER);
      }
      for (UINTN Y = 0; Y < Height; Y++) {
        for (UINTN X = 0; X < Width; X++) {
          // Only the screen rectangle can be checked. The caller must provide a buffer that
          // reaches the last row and column addressed here.
          Buffer[(DestinationY + Y) * Stride + DestinationX + X] = At(SourceX + X, SourceY + Y);
        }
      }
      // Returns at once, since the screen is unchanged and needs no presenting.
      return Answer(EFI_SUCCESS);
    case EfiBltBufferToVideo:
      if (!Inside(DestinationX, DestinationY, Width, Height, W, H)) {
        return Answer(EFI_INVALID_PARAMETER);
      }
      // Row by row as 32-bit words, the reserved byte cleared.
      for (UINTN Y = 0; Y < Height; Y++) {
        const UINT32 *From = (const UINT32 *)&Buffer[(SourceY + Y) * Stride + SourceX];
        UINT32 *To = (UINT32 *)&At(DestinationX, DestinationY + Y);
        for (UINTN X = 0; X < Width; X++) {
          To[X] = From[X] & 0x00FFFFFFu;
        }
      }
      break;
    case EfiBltVideoToVideo: {
      if (!Inside(SourceX, SourceY, Width, Height, W, H) || !Inside(DestinationX, DestinationY, Width, Height, W, H)) {
        return Answer(EFI_INVALID_PARAMETER);
      }
      // The rectangles may overlap, so the whole source is read before anything is written; a
      // direct copy could read pixels it had already replaced. The checks above bound the size of
      // the copy by that of the screen.
      std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Copy(Width * Height);
      for (UINTN Y = 0; Y < Height; Y++) {
        for (UINTN X = 0; X < Width; X++) {
          Copy[Y * Width + X] = At(SourceX + X, SourceY + Y);
        }
      }
      for (UINTN Y = 0; Y < Height; Y++) {
        for (UINTN X = 0; X < Width; X++) {
          At(DestinationX + X, DestinationY + Y) = Copy[Y * Width + X];
        }
      }
      break;
    }
    default:
      return Answer(EFI_INVALID_PARAMETER);
  }
  // Logged before the hook runs, so the hook already finds this call in Blts().
  EFI_STATUS Status = Answer(EFI_SUCCESS);
  if (Present_) {
    Present_();
  }
  return Status;
}

// Passes Status through, so that Blt can log and return in one step.
EFI_STATUS GraphicsOutputDevice::Record(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY,
                                        UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                                        UINTN Delta, EFI_STATUS Status, UINT32 Fill) {
  Blts_.push_back({Operation, SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta, Status, Fill});
  return Status;
}

UINT32 GraphicsOutputDevice::Pixel(UINT32 X, UINT32 Y) const {
  if (X >= Width() || Y >= Height()) {
    return 0;
  }
  return Rgb(Frame_[(size_t)Y * Width() + X]);
}

UINT64 GraphicsOutputDevice::Checksum(UINT32 X, UINT32 Y, UINT32 W, UINT32 H) const {
  UINT64 Hash = 1469598103934665603ULL;
  for (UINT32 Row = Y; Row < Y + H && Row < Height(); Row++) {
    for (UINT32 Column = X; Column < X + W && Column < Width(); Column++) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P = Frame_[(size_t)Row * Width() + Column];
      // The reserved byte is left out, so it cannot change the result. The order of rows, columns
      // and colours matters, and a rectangle with no pixels on the screen gives the start value.
      for (UINT8 Byte : {P.Blue, P.Green, P.Red}) {
        Hash = (Hash ^ Byte) * 1099511628211ULL;
      }
    }
  }
  return Hash;
}

size_t GraphicsOutputDevice::LitPixels(UINT32 X, UINT32 Y, UINT32 W, UINT32 H) const {
  size_t Count = 0;
  for (UINT32 Row = Y; Row < Y + H && Row < Height(); Row++) {
    for (UINT32 Column = X; Column < X + W && Column < Width(); Column++) {
      // Pixel drops the reserved byte, so a pixel with only that byte set counts as black.
      Count += Pixel(Column, Row) != 0 ? 1 : 0;
    }
  }
  return Count;
}

size_t GraphicsOutputDevice::BltCount(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation) const {
  size_t Count = 0;
  for (const BltRecord &R : Blts_) {
    Count += R.Operation == Operation ? 1 : 0;
  }
  return Count;
}

// Clears the call log only; the picture and the current mode stay.
void GraphicsOutputDevice::ClearLog() {
  Blts_.clear();
  SetModeCalls_ = 0;
}

std::vector<uint8_t> GraphicsOutputDevice::Png() const {
  std::vector<uint32_t> Pixels(Frame_.size());
  for (size_t Index = 0; Index < Frame_.size(); Index++) {
    // Sets the top byte to 0xFF as opaque alpha: a black pixel becomes 0xFF000000.
    Pixels[Index] = 0xFF000000u | Rgb(Frame_[Index]);
  }
  return EncodePng((int)Width(), (int)Height(), Pixels.data());
}

bool GraphicsOutputDevice::SavePng(const std::string &Path) const {
  std::vector<uint8_t> Bytes = Png();
  // An empty result counts as a failed encoding, and no file is written then.
  return !Bytes.empty() && WriteHostFile(Path, Bytes);
}

}  // namespace host
