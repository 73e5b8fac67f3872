// The board's drivers that the boot handshake consults, as recorders: each
// publishes its protocol while it lives, answers as a test sets it and
// counts the calls it received.  One of each per platform.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"
#include "protocol/OemBadging.h"
#include "protocol/PostBoardProtocols.h"

namespace host {

class Firmware;

// PostConnectProtocol with its two flags; QuerySetup answers Status and
// Answer.
class PostConnectDriver {
 public:
  explicit PostConnectDriver(Firmware &Platform);
  ~PostConnectDriver();
  POST_CONNECT_PROTOCOL &Protocol() { return Protocol_; }
  EFI_STATUS QueryStatus = EFI_SUCCESS;
  UINT8 Answer = 0;
  int QueryCalls = 0;
  int ConnectCalls = 0;

  static PostConnectDriver *Current;

 private:
  Firmware &Platform_;
  POST_CONNECT_PROTOCOL Protocol_{};
  EFI_HANDLE Handle_ = nullptr;
};

// PostConnectFilterProtocol: answers Answer (0 lets the question be asked).
class PostConnectFilterDriver {
 public:
  explicit PostConnectFilterDriver(Firmware &Platform);
  ~PostConnectFilterDriver();
  UINTN Answer = 0;
  int Calls = 0;
  POST_CONNECT_PROTOCOL *LastArgument = nullptr;

  static PostConnectFilterDriver *Current;

 private:
  Firmware &Platform_;
  POST_CONNECT_FILTER_PROTOCOL Protocol_{};
  EFI_HANDLE Handle_ = nullptr;
};

// BootLogoProtocol: GetImage hands out Image (its bytes, no size) at X, Y.
class BootLogoDriver {
 public:
  explicit BootLogoDriver(Firmware &Platform);
  ~BootLogoDriver();
  std::vector<uint8_t> Image;
  UINTN X = 0;
  UINTN Y = 0;
  EFI_STATUS GetImageStatus = EFI_SUCCESS;
  EFI_STATUS DoneStatus = EFI_SUCCESS;
  int GetImageCalls = 0;
  int DoneCalls = 0;

  struct Interface {
    BOOT_LOGO_PROTOCOL Protocol;
    BootLogoDriver *Owner;
  };

 private:
  Firmware &Platform_;
  Interface Interface_{};
  EFI_HANDLE Handle_ = nullptr;
};

// EFI_OEM_BADGING_PROTOCOL: hands out Images in order, each in a pool copy
// the caller frees, and fails after the last.
class OemBadgingDriver {
 public:
  explicit OemBadgingDriver(Firmware &Platform);
  ~OemBadgingDriver();
  struct Image {
    std::vector<uint8_t> Data;
    UINT32 Attribute;
    UINTN X, Y;
  };
  std::vector<Image> Images;
  int GetImageCalls = 0;

  struct Interface {
    EFI_OEM_BADGING_PROTOCOL Protocol;
    OemBadgingDriver *Owner;
  };

 private:
  Firmware &Platform_;
  Interface Interface_{};
  EFI_HANDLE Handle_ = nullptr;
};

// PasswordCheckStateProtocol: the record as a test fills it.
class PasswordCheckStateDriver {
 public:
  explicit PasswordCheckStateDriver(Firmware &Platform);
  ~PasswordCheckStateDriver();
  PASSWORD_CHECK_STATE_PROTOCOL &Record() { return Record_; }

 private:
  Firmware &Platform_;
  PASSWORD_CHECK_STATE_PROTOCOL Record_{};
  EFI_HANDLE Handle_ = nullptr;
};

}  // namespace host
