// A graphics output for the POST tests: a framebuffer of its own and a record
// of every Blt, installed on a handle with a device path as a display's is.
#pragma once

#include <vector>

#include "Uefi.h"
#include "protocol/GraphicsOutput.h"

namespace testing_support {

struct BltCall {
  EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation;
  UINTN SourceX, SourceY, DestinationX, DestinationY, Width, Height;
  UINT32 Colour;  // the first source pixel of a fill
};

class FakeGraphics {
 public:
  FakeGraphics(UINT32 Width = 1024, UINT32 Height = 768);
  ~FakeGraphics();
  void Install();
  void Uninstall();
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Protocol() { return &Protocol_; }
  std::vector<BltCall> Calls;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Frame;
  UINT32 Width, Height;
  // Calls of one operation.
  size_t Count(EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation) const;

  EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX,
                 UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN BltWidth, UINTN BltHeight, UINTN Delta);

 private:
  EFI_GRAPHICS_OUTPUT_PROTOCOL Protocol_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Info_{};
  EFI_HANDLE Handle_ = nullptr;
  UINT8 Path_[24];
};

}  // namespace testing_support
