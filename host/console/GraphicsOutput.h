// A graphics output over an in-memory framebuffer: several modes, Blt in
// every direction, the active EDID of its display, a record of the calls it
// received, and the picture as PNG.
//
// The board's display is the console's (TextConsole::Graphics); tests may
// make more, for example a virtual graphics output without a device path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/EdidActive.h"
#include "protocol/GraphicsOutput.h"

namespace host {

class Firmware;

struct GraphicsMode {
  UINT32 Width;
  UINT32 Height;
};

struct BltRecord {
  EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation;
  UINTN SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta;
  EFI_STATUS Status;
  UINT32 FillColour;  // the fill pixel of a video fill, as 0x00RRGGBB
};

class GraphicsOutputDevice {
 public:
  explicit GraphicsOutputDevice(Firmware &Platform);
  ~GraphicsOutputDevice();
  GraphicsOutputDevice(const GraphicsOutputDevice &) = delete;
  GraphicsOutputDevice &operator=(const GraphicsOutputDevice &) = delete;

  // 1024 x 768 (mode 0, the start mode), 800 x 600, 1280 x 1024,
  // 1920 x 1080 and 3840 x 2160.
  static std::vector<GraphicsMode> DefaultModes();
  // Replaces the modes and sets the current one (the screen goes black).
  void SetModes(const std::vector<GraphicsMode> &Modes, UINT32 Current = 0);

  // Publishes the protocol on a new handle, with a device path as a
  // display's (or without, as a virtual output's), and with the active
  // EDID when one is set.  Once only until Uninstall.
  void Install(bool WithDevicePath = true);
  void Uninstall();
  bool Installed() const { return Handle_ != nullptr; }
  EFI_HANDLE Handle() const { return Handle_; }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Protocol();

  // The EDID the handle's EFI_EDID_ACTIVE_PROTOCOL reports (before Install).
  void SetEdid(const std::vector<uint8_t> &Edid) { Edid_ = Edid; }
  // A 128-byte EDID whose first detailed timing is Width x Height, marked as
  // the preferred timing unless Preferred is false.
  static std::vector<uint8_t> MakeEdid(UINT32 Width, UINT32 Height, bool Preferred = true);

  // The protocol's services.
  EFI_STATUS QueryMode(UINT32 Mode, UINTN *SizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info);
  EFI_STATUS SetMode(UINT32 Mode);
  EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX,
                 UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta);

  // Inspection.
  UINT32 Width() const { return Info_.HorizontalResolution; }
  UINT32 Height() const { return Info_.VerticalResolution; }
  UINT32 CurrentMode() const { return Mode_.Mode; }
  // The pixel as 0x00RRGGBB; 0 outside the screen.
  UINT32 Pixel(UINT32 X, UINT32 Y) const;
  // A checksum of the rectangle's blue, green and red bytes (FNV-1a), so a
  // test can pin a picture without listing it; the rectangle is cut to the
  // screen.
  UINT64 Checksum(UINT32 X, UINT32 Y, UINT32 Width, UINT32 Height) const;
  UINT64 Checksum() const { return Checksum(0, 0, Width(), Height()); }
  // Pixels of the rectangle that are not black.
  size_t LitPixels(UINT32 X, UINT32 Y, UINT32 Width, UINT32 Height) const;
  const std::vector<BltRecord> &Blts() const { return Blts_; }
  size_t BltCount(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation) const;
  int SetModeCalls() const { return SetModeCalls_; }
  void ClearLog();
  // The picture as PNG bytes, or written to a file.
  std::vector<uint8_t> Png() const;
  bool SavePng(const std::string &Path) const;
  // Called after every change of the picture (a Blt to the screen, a mode
  // change): the runner's window presents the frame.
  void SetPresentHook(std::function<void()> Hook) { Present_ = std::move(Hook); }
  const std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> &Frame() const { return Frame_; }

  struct Interface {
    EFI_GRAPHICS_OUTPUT_PROTOCOL Protocol;
    GraphicsOutputDevice *Owner;
  };

 private:
  void ApplyMode(UINT32 Mode);
  EFI_STATUS Record(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY, UINTN DestinationX,
                    UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta, EFI_STATUS Status, UINT32 Fill);

  Firmware &Platform_;
  Interface Interface_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Info_{};
  std::vector<GraphicsMode> Modes_;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Frame_;
  std::vector<uint8_t> Edid_;
  EFI_EDID_ACTIVE_PROTOCOL EdidActive_{};
  std::vector<uint8_t> Path_;
  bool HasPath_ = false;
  EFI_HANDLE Handle_ = nullptr;
  std::vector<BltRecord> Blts_;
  int SetModeCalls_ = 0;
  std::function<void()> Present_;
};

}  // namespace host
