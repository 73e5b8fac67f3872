// The flash driver a test image carries, as a host image: LoadImage maps
// the bytes of Body() (the image's PE32 section) to it, and its start
// installs ImageFlashProtocol with a packed ImageFlashInfo on a handle of
// its own.  Install() publishes it directly instead, as the running
// firmware's own flash driver.
//
// Validate answers as set.  Flash counts the progress counter down through
// the set steps, calling the progress callback once per step with the
// step's phase code, and answers as set (a failure leaves the error text
// in the information record).  Every call is recorded.  Flash carries no
// pointer to its driver: it goes to the driver that was installed last of
// those still installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/ImageFlash.h"

namespace host {

class Firmware;

struct ImageFlashDriverOptions {
  std::string Model = "ZEB-KESTRA-EXTREME";
  std::string VersionPart1 = "24";
  std::string VersionPart2 = "05";
  std::string BuildDate = "05/10/2024";
  uint32_t Counter = 100;  // the counter's value when writing starts
  struct Step {
    uint8_t Phase;
    uint32_t Counter;  // the counter's value during the callback
  };
  std::vector<Step> Steps = {{0xF0, 100}, {0xF1, 75}, {0xF2, 50}, {0xF3, 25}, {0xFD, 0}};
  UINTN ValidateAnswer = 0;
  UINTN FlashAnswer = 0;
  std::string ErrorText = "Flash block 3 failed";
  EFI_STATUS StartStatus = EFI_SUCCESS;  // the image entry's answer
};

// How the platform's image verification treats the driver's image.
enum class ImageVerdict {
  Accepted,
  Refused,  // EFI_SECURITY_VIOLATION, with a handle that must not start
  Denied,   // EFI_ACCESS_DENIED, no handle
};

class ImageFlashDriver {
 public:
  ImageFlashDriver(Firmware &Platform, const ImageFlashDriverOptions &Options = {});
  ~ImageFlashDriver();
  ImageFlashDriver(const ImageFlashDriver &) = delete;
  ImageFlashDriver &operator=(const ImageFlashDriver &) = delete;

  // The PE32 body that identifies this driver's image (unique per driver).
  const std::vector<uint8_t> &Body() const { return Body_; }
  // Makes LoadImage know the body.
  void RegisterImage(ImageVerdict Verdict = ImageVerdict::Accepted);
  // Publishes the protocol (what the image's entry does).
  void Install();
  // Whether the protocol is still on the driver's handle.
  bool Installed() const;
  IMAGE_FLASH_PROTOCOL *Protocol() { return &Protocol_; }

  struct Call {
    const void *Image;
    std::vector<uint8_t> Head;  // the image's first 32 bytes
    uint32_t OptionWord;        // at the time of the call
    UINTN Argument;
    bool WithProgress;
  };
  int Starts = 0;
  std::vector<Call> Validates;
  std::vector<Call> Flashes;
  // Called from inside Flash after each progress callback returned.
  std::function<void(uint8_t Phase)> AfterProgress;
  uint32_t OptionWord() const { return OptionWord_; }

  ImageFlashDriverOptions Options;

 private:
  friend struct ImageFlashDriverAccess;
  Firmware &Platform_;
  std::vector<uint8_t> Body_;
  EFI_HANDLE Handle_ = nullptr;
  IMAGE_FLASH_PROTOCOL Protocol_{};
  IMAGE_FLASH_INFO Info_{};
  uint32_t OptionWord_ = 0;
  uint32_t Counter_ = 0;
  std::string ErrorText_;
};

}  // namespace host
