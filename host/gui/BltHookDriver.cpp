#include "host/gui/BltHookDriver.h"

#include <cstdio>
#include <cstdlib>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/BltHook.h"
#include "protocol/GraphicsOutput.h"

namespace host {

struct BltHookDriver::Impl {
  BLT_HOOK_PROTOCOL Protocol;  // first
  BltHookDriver *Owner;
};

struct BltHookAccess {
  static BltHookDriver *Of(BLT_HOOK_PROTOCOL *This) { return reinterpret_cast<BltHookDriver::Impl *>(This)->Owner; }
  static void Note(BLT_HOOK_PROTOCOL *This, const std::string &Call) { Of(This)->Calls_.push_back(Call); }
  static void SetMode(BLT_HOOK_PROTOCOL *This, uint64_t Mode) { Of(This)->Mode_ = Mode; }
  static void SetPointer(BLT_HOOK_PROTOCOL *This, VOID *Pointer) { Of(This)->Pointer_ = Pointer; }
  static void SetGraphics(BLT_HOOK_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop) { Of(This)->Graphics_ = Gop; }
};

namespace {

bool PlatformAlive(Firmware &Platform) { return Firmware::Exists() && &Firmware::Current() == &Platform; }

EFI_STATUS EFIAPI BhStart(BLT_HOOK_PROTOCOL *This) {
  BltHookAccess::Note(This, "start");
  This->Active = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhResume(BLT_HOOK_PROTOCOL *This) {
  BltHookAccess::Note(This, "resume");
  This->Active = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhPause(BLT_HOOK_PROTOCOL *This) {
  BltHookAccess::Note(This, "pause");
  This->Active = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhStop(BLT_HOOK_PROTOCOL *This) {
  BltHookAccess::Note(This, "stop");
  This->Active = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhSetMode(BLT_HOOK_PROTOCOL *This, UINTN Mode) {
  BltHookAccess::Note(This, "mode(" + std::to_string(Mode) + ")");
  BltHookAccess::SetMode(This, Mode);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhGetSize(BLT_HOOK_PROTOCOL *This, UINT32 *Width, UINT32 *Height) {
  BltHookAccess::Note(This, "size");
  if (Width == nullptr || Height == nullptr) return EFI_INVALID_PARAMETER;
  *Width = BltHookAccess::Of(This)->Width();
  *Height = BltHookAccess::Of(This)->Height();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhSetOrigin(BLT_HOOK_PROTOCOL *This, UINTN Reserved, UINT32 Top, UINT32 Left) {
  BltHookAccess::Note(This, "setorigin(" + std::to_string(Top) + "," + std::to_string(Left) + ")");
  BltHookAccess::Of(This)->SetOrigin(Top, Left);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhGetOrigin(BLT_HOOK_PROTOCOL *This, UINTN Reserved, UINT32 *Top, UINT32 *Left) {
  BltHookAccess::Note(This, "origin");
  if (Top == nullptr || Left == nullptr) return EFI_INVALID_PARAMETER;
  *Top = BltHookAccess::Of(This)->Top();
  *Left = BltHookAccess::Of(This)->Left();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhSetPointer(BLT_HOOK_PROTOCOL *This, VOID *Pointer) {
  BltHookAccess::Note(This, Pointer != nullptr ? "pointer(on)" : "pointer(off)");
  BltHookAccess::SetPointer(This, Pointer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhSetGraphics(BLT_HOOK_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop, BOOLEAN Enable) {
  BltHookAccess::Note(This, Enable ? "graphics(on)" : "graphics(off)");
  BltHookAccess::SetGraphics(This, Enable ? Gop : nullptr);
  return EFI_SUCCESS;
}

// Writes the whole screen, as large as the driver says it is.
EFI_STATUS EFIAPI BhCopyScreen(BLT_HOOK_PROTOCOL *This, VOID *Buffer) {
  BltHookAccess::Note(This, "copy");
  if (Buffer == nullptr) return EFI_INVALID_PARAMETER;
  BltHookDriver *Driver = BltHookAccess::Of(This);
  uint32_t *Pixels = static_cast<uint32_t *>(Buffer);
  uint32_t Width = Driver->Width(), Height = Driver->Height();
  for (uint32_t Y = 0; Y < Height; Y++) {
    for (uint32_t X = 0; X < Width; X++) Pixels[(size_t)Y * Width + X] = BltHookDriver::PatternPixel(X, Y);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BhUnused(VOID) { return EFI_UNSUPPORTED; }

}  // namespace

BltHookDriver::BltHookDriver(Firmware &Platform, uint32_t Width, uint32_t Height, uint32_t Top, uint32_t Left)
    : Platform_(Platform), Width_(Width), Height_(Height), Top_(Top), Left_(Left), P_(new Impl{}) {
  BLT_HOOK_PROTOCOL &Protocol = P_->Protocol;
  Protocol.Start = BhStart;
  Protocol.Reserved1[0] = Protocol.Reserved1[1] = (VOID *)BhUnused;
  Protocol.Resume = BhResume;
  Protocol.Pause = BhPause;
  Protocol.Reserved5[0] = Protocol.Reserved5[1] = (VOID *)BhUnused;
  Protocol.SetMode = BhSetMode;
  Protocol.GetSize = BhGetSize;
  Protocol.SetOrigin = BhSetOrigin;
  Protocol.GetOrigin = BhGetOrigin;
  Protocol.SetPointer = BhSetPointer;
  Protocol.Stop = BhStop;
  Protocol.SetGraphics = BhSetGraphics;
  Protocol.Reserved15 = (VOID *)BhUnused;
  Protocol.CopyScreen = BhCopyScreen;
  P_->Owner = this;
  if (EFI_ERROR(Platform_.protocols().Install(&Handle_, &gBltHookProtocolGuid, &P_->Protocol))) {
    std::fprintf(stderr, "host: the BLT hook protocol could not be published\n");
    std::abort();
  }
}

BltHookDriver::~BltHookDriver() {
  if (PlatformAlive(Platform_)) Platform_.protocols().Uninstall(Handle_, &gBltHookProtocolGuid, &P_->Protocol);
  delete P_;
}

BLT_HOOK_PROTOCOL *BltHookDriver::Protocol() { return &P_->Protocol; }

EFI_STATUS BltHookDriver::DrawScreen() {
  if (Graphics_ == nullptr) return EFI_NOT_READY;
  std::vector<uint32_t> Pixels((size_t)Width_ * Height_);
  for (uint32_t Y = 0; Y < Height_; Y++) {
    for (uint32_t X = 0; X < Width_; X++) Pixels[(size_t)Y * Width_ + X] = PatternPixel(X, Y);
  }
  return Graphics_->Blt(Graphics_, (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Pixels.data(), EfiBltBufferToVideo, 0, 0, Left_,
                        Top_, Width_, Height_, 0);
}

bool BltHookDriver::Active() const { return P_->Protocol.Active != 0; }

void BltHookDriver::SetActive(bool Active) { P_->Protocol.Active = Active ? 1 : 0; }

size_t BltHookDriver::CallsTo(const std::string &Prefix) const {
  size_t Count = 0;
  for (const std::string &Call : Calls_) Count += Call.compare(0, Prefix.size(), Prefix) == 0 ? 1 : 0;
  return Count;
}

}  // namespace host
