// The platform's GuiPlatformProtocol: it serves the images of the GUI's
// image resource file, a firmware-volume file whose raw section is an image
// container (host/gui/ImageContainer.h), by (file, id) and as indexed images
// (served from the same container under their own ids).  The bytes it hands
// out are pool memory that the caller frees with FreePool.  Calls are
// recorded, and answers can be made to fail for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

class GuiPlatform {
 public:
  explicit GuiPlatform(Firmware &Platform);
  ~GuiPlatform();
  GuiPlatform(const GuiPlatform &) = delete;
  GuiPlatform &operator=(const GuiPlatform &) = delete;

  enum Function { kOpen = 0x80, kGetImage = 0x88, kClose = 0x90, kGetIndexedImage = 0x98 };
  struct Call {
    Function Member;
    EFI_GUID Source;
    uint16_t Id;
    uint32_t Kind;
    uint32_t Index;
  };
  const std::vector<Call> &Calls() const { return Calls_; }
  size_t CallsTo(Function Member) const;

  enum class Answer { kServe, kError, kNullData, kZeroSize };
  // How the image functions answer from now on (kError: EFI_DEVICE_ERROR;
  // kNullData: success with no data but a size; kZeroSize: data of size 0).
  void SetAnswer(Answer Mode) { Answer_ = Mode; }

  struct Impl;

 private:
  friend struct Impl;
  friend struct GuiPlatformAccess;
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  std::vector<Call> Calls_;
  Answer Answer_ = Answer::kServe;
  Impl *P_;
};

}  // namespace host
