#include "host/flash/ImageFlashDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/image/Images.h"

namespace host {

namespace {

// Drivers installed, oldest first.
std::vector<ImageFlashDriver *> gInstalled;

ImageFlashDriver::Call Record(const void *Image, uint32_t OptionWord, UINTN Argument, bool WithProgress) {
  ImageFlashDriver::Call Call{Image, {}, OptionWord, Argument, WithProgress};
  if (Image != nullptr) {
    Call.Head.assign((const uint8_t *)Image, (const uint8_t *)Image + 32);
  }
  return Call;
}

}  // namespace

struct ImageFlashDriverAccess {
  static ImageFlashDriver *Latest() {
    for (auto It = gInstalled.rbegin(); It != gInstalled.rend(); ++It) {
      if ((*It)->Installed()) {
        return *It;
      }
    }
    return nullptr;
  }

  static UINTN EFIAPI Flash(VOID *Image, IMAGE_FLASH_PROGRESS Progress, UINTN Argument) {
    ImageFlashDriver *Driver = Latest();
    if (Driver == nullptr) {
      return EFI_DEVICE_ERROR;
    }
    Driver->Flashes.push_back(Record(Image, Driver->OptionWord_, Argument, Progress != nullptr));
    Driver->Counter_ = Driver->Options.Counter;
    for (const ImageFlashDriverOptions::Step &Step : Driver->Options.Steps) {
      Driver->Counter_ = Step.Counter;
      uint8_t Report[32] = {};
      Report[IMAGE_FLASH_PROGRESS_PHASE_OFFSET] = Step.Phase;
      if (Progress != nullptr) {
        Progress(Report);
      }
      if (Driver->AfterProgress) {
        Driver->AfterProgress(Step.Phase);
      }
    }
    if (Driver->Options.FlashAnswer != 0) {
      Driver->ErrorText_ = Driver->Options.ErrorText;
      Driver->Info_.ErrorText = (CHAR8 *)Driver->ErrorText_.c_str();
    }
    return Driver->Options.FlashAnswer;
  }

  static UINTN EFIAPI Validate(VOID *Image, IMAGE_FLASH_PROGRESS Progress, UINTN Argument,
                               IMAGE_FLASH_PROTOCOL *This) {
    for (ImageFlashDriver *Driver : gInstalled) {
      if (Driver->Protocol() == This) {
        Driver->Validates.push_back(Record(Image, Driver->OptionWord_, Argument, Progress != nullptr));
        if (Progress != nullptr) {
          uint8_t Report[32] = {};
          Progress(Report);
        }
        return Driver->Options.ValidateAnswer;
      }
    }
    return EFI_INVALID_PARAMETER;
  }
};

ImageFlashDriver::ImageFlashDriver(Firmware &Platform, const ImageFlashDriverOptions &DriverOptions)
    : Options(DriverOptions), Platform_(Platform) {
  static int Serial = 0;
  char Marker[64];
  std::snprintf(Marker, sizeof(Marker), "MZ host flash driver %d", ++Serial);
  Body_.assign(Marker, Marker + std::strlen(Marker));
  Body_.resize(256, 0);
}

ImageFlashDriver::~ImageFlashDriver() {
  if (Installed() && Firmware::Exists() && &Firmware::Current() == &Platform_) {
    Platform_.protocols().Uninstall(Handle_, &gImageFlashProtocolGuid, &Protocol_);
  }
  gInstalled.erase(std::remove(gInstalled.begin(), gInstalled.end(), this), gInstalled.end());
}

void ImageFlashDriver::RegisterImage(ImageVerdict Verdict) {
  if (Verdict == ImageVerdict::Denied) {
    Platform_.images().DenyLoadableBuffer(Body_, EFI_ACCESS_DENIED);
    return;
  }
  Platform_.images().RegisterLoadableBuffer(
      Body_,
      [this](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
        Starts++;
        if (EFI_ERROR(Options.StartStatus)) {
          return Options.StartStatus;
        }
        Install();
        return EFI_SUCCESS;
      },
      Verdict == ImageVerdict::Accepted);
}

void ImageFlashDriver::Install() {
  Info_ = IMAGE_FLASH_INFO{};
  Info_.VersionPart1 = (CHAR8 *)Options.VersionPart1.c_str();
  Info_.VersionPart2 = (CHAR8 *)Options.VersionPart2.c_str();
  Info_.BuildDate = (CHAR8 *)Options.BuildDate.c_str();
  Info_.OptionWord = &OptionWord_;
  Info_.ProgressCounter = &Counter_;
  Info_.ModelName = (CHAR8 *)Options.Model.c_str();
  Info_.ErrorText = (CHAR8 *)"";
  Counter_ = Options.Counter;
  Protocol_.Info = &Info_;
  Protocol_.Flash = ImageFlashDriverAccess::Flash;
  Protocol_.Validate = ImageFlashDriverAccess::Validate;
  Handle_ = nullptr;
  Platform_.protocols().Install(&Handle_, &gImageFlashProtocolGuid, &Protocol_);
  gInstalled.erase(std::remove(gInstalled.begin(), gInstalled.end(), this), gInstalled.end());
  gInstalled.push_back(this);
}

bool ImageFlashDriver::Installed() const {
  return Handle_ != nullptr && Firmware::Exists() && &Firmware::Current() == &Platform_ &&
         Platform_.protocols().Find(Handle_, gImageFlashProtocolGuid) == &Protocol_;
}

}  // namespace host
