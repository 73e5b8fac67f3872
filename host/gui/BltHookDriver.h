// Another driver's hosted screen: a BltHookProtocol driver (an on-screen
// keyboard, say) that draws a screen of a settable size at a settable
// origin.  Start and Resume make it active, Pause and Stop inactive; its
// screen is a fixed pattern (PatternPixel) that CopyScreen writes, width x
// height pixels, into whatever buffer it is given, as a real driver would.
// DrawScreen draws that pattern as a real driver does: one Blt of its whole
// screen at its origin through the graphics output it was given.  Every
// call is recorded; the protocol is published while the object lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

struct BLT_HOOK_PROTOCOL;
struct EFI_GRAPHICS_OUTPUT_PROTOCOL;

namespace host {

class Firmware;

class BltHookDriver {
 public:
  BltHookDriver(Firmware &Platform, uint32_t Width, uint32_t Height, uint32_t Top, uint32_t Left);
  ~BltHookDriver();
  BltHookDriver(const BltHookDriver &) = delete;
  BltHookDriver &operator=(const BltHookDriver &) = delete;

  BLT_HOOK_PROTOCOL *Protocol();
  // Calls as "start", "resume", "pause", "stop", "mode(N)", "size",
  // "origin", "setorigin(TOP,LEFT)", "pointer(on|off)", "graphics(on|off)",
  // "copy".
  const std::vector<std::string> &Calls() const { return Calls_; }
  void ClearCalls() { Calls_.clear(); }
  // Calls whose text starts with Prefix.
  size_t CallsTo(const std::string &Prefix) const;

  void SetSize(uint32_t Width, uint32_t Height) { Width_ = Width; Height_ = Height; }
  void SetOrigin(uint32_t Top, uint32_t Left) { Top_ = Top; Left_ = Left; }
  void SetActive(bool Active);
  uint32_t Width() const { return Width_; }
  uint32_t Height() const { return Height_; }
  uint32_t Top() const { return Top_; }
  uint32_t Left() const { return Left_; }
  uint64_t Mode() const { return Mode_; }
  bool Active() const;
  VOID *PointerInterface() const { return Pointer_; }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Graphics() const { return Graphics_; }

  // One buffer-to-video Blt of the whole pattern at the origin through the
  // graphics output it holds; EFI_NOT_READY without one.
  EFI_STATUS DrawScreen();

  // The BLT pixel (blue, green, red, reserved 0) of the screen at (X, Y).
  static uint32_t PatternPixel(uint32_t X, uint32_t Y) { return ((X & 0xFF) << 16) | ((Y & 0xFF) << 8) | 0x80; }

  struct Impl;

 private:
  friend struct BltHookAccess;
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  uint32_t Width_;
  uint32_t Height_;
  uint32_t Top_;
  uint32_t Left_;
  uint64_t Mode_ = 0;
  VOID *Pointer_ = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Graphics_ = nullptr;
  std::vector<std::string> Calls_;
  Impl *P_;
};

}  // namespace host
