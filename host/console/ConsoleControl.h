// Console control: the console's text or graphics mode and the input lock,
// on a handle of its own.
#pragma once

#include <string>

#include "Uefi.h"
#include "protocol/ConsoleControl.h"

namespace host {

class Firmware;

class ConsoleControlDevice {
 public:
  explicit ConsoleControlDevice(Firmware &Platform);
  ~ConsoleControlDevice();

  void Install();
  void Uninstall();
  EFI_HANDLE Handle() const { return Handle_; }
  EFI_CONSOLE_CONTROL_PROTOCOL *Protocol() { return &Protocol_; }

  EFI_STATUS GetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode, BOOLEAN *GopUgaExists, BOOLEAN *StdInLocked);
  EFI_STATUS SetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE Mode);
  EFI_STATUS LockStdIn(const CHAR16 *Password);

  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode() const { return Mode_; }
  bool InputLocked() const { return Locked_; }
  // Whether GetMode reports a graphics output (the board sets it when it has
  // one).
  void SetGraphicsPresent(bool Present) { GraphicsPresent_ = Present; }
  int SetModeCalls() const { return SetModeCalls_; }

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  EFI_CONSOLE_CONTROL_PROTOCOL Protocol_{};
  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode_ = EfiConsoleControlScreenText;
  bool Locked_ = false;
  bool GraphicsPresent_ = false;
  std::u16string Password_;
  int SetModeCalls_ = 0;
};

}  // namespace host
