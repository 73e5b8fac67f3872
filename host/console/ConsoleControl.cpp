/*
 * Keeps the console's screen mode and input lock and offers them as a firmware protocol. A
 * protocol call enters a Cc function, which finds the device through the current Firmware and
 * passes the call to the method of the same purpose. The methods only change the device's own
 * fields; the handle exists between Install and Uninstall.
 */
#include "host/console/ConsoleControl.h"

#include <cstdio>
#include <cstdlib>

#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// The interface has no link back to its device, so the current console's device is looked up and
// This must be the address of its protocol; a copy of the table is refused.
ConsoleControlDevice *DeviceOf(EFI_CONSOLE_CONTROL_PROTOCOL *This) {
  if (This == nullptr || !Firmware::Exists()) {
    return nullptr;
  }
  ConsoleControlDevice &Device = Firmware::Current().console().Control();
  return This == Device.Protocol() ? &Device : nullptr;
}

EFI_STATUS EFIAPI CcGetMode(EFI_CONSOLE_CONTROL_PROTOCOL *This, EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode,
                            BOOLEAN *GopUgaExists, BOOLEAN *StdInLocked) {
  ConsoleControlDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->GetMode(Mode, GopUgaExists, StdInLocked);
}
// A call refused here does not reach the device and so is not counted in SetModeCalls.
EFI_STATUS EFIAPI CcSetMode(EFI_CONSOLE_CONTROL_PROTOCOL *This, EFI_CONSOLE_CONTROL_SCREEN_MODE Mode) {
  ConsoleControlDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->SetMode(Mode);
}
EFI_STATUS EFIAPI CcLockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL *This, CHAR16 *Password) {
  ConsoleControlDevice *Device = DeviceOf(This);
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->LockStdIn(Password);
}

}  // namespace

ConsoleControlDevice::ConsoleControlDevice(Firmware &Platform) : Platform_(Platform) {
  Protocol_.GetMode = CcGetMode;
  Protocol_.SetMode = CcSetMode;
  Protocol_.LockStdIn = CcLockStdIn;
}

ConsoleControlDevice::~ConsoleControlDevice() { Uninstall(); }

// A second call does nothing while the handle exists. The database receives the address of
// Protocol_, so the device must outlive the installation.
void ConsoleControlDevice::Install() {
  if (Handle_ != nullptr) {
    return;
  }
  EFI_STATUS Status = Platform_.protocols().Install(&Handle_, &gEfiConsoleControlProtocolGuid, &Protocol_);
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: console control could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

void ConsoleControlDevice::Uninstall() {
  if (Handle_ != nullptr) {
    Platform_.protocols().Uninstall(Handle_, &gEfiConsoleControlProtocolGuid, &Protocol_);
    Handle_ = nullptr;
  }
}

EFI_STATUS ConsoleControlDevice::GetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode, BOOLEAN *GopUgaExists,
                                         BOOLEAN *StdInLocked) {
  if (Mode == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Mode = Mode_;
  if (GopUgaExists != nullptr) {
    *GopUgaExists = GraphicsPresent_ ? TRUE : FALSE;
  }
  if (StdInLocked != nullptr) {
    *StdInLocked = Locked_ ? TRUE : FALSE;
  }
  return EFI_SUCCESS;
}

// Graphics mode needs a graphics output; EFI_INVALID_PARAMETER for a mode
// that does not exist.
EFI_STATUS ConsoleControlDevice::SetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE Mode) {
  // Counted before the checks, so refused calls count too.
  SetModeCalls_++;
  // The unsigned cast makes a negative value large, so one comparison covers both ends of the
  // range.
  if ((unsigned)Mode >= (unsigned)EfiConsoleControlScreenMaxValue) {
    return EFI_INVALID_PARAMETER;
  }
  if (Mode == EfiConsoleControlScreenGraphics && !GraphicsPresent_) {
    return EFI_UNSUPPORTED;
  }
  Mode_ = Mode;
  return EFI_SUCCESS;
}

// The first call locks the input with the password; a call with the same
// password unlocks it.  A wrong password keeps it locked and answers
// EFI_DEVICE_ERROR.
EFI_STATUS ConsoleControlDevice::LockStdIn(const CHAR16 *Password) {
  if (Password == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Locked_) {
    Locked_ = true;
    // Keeps a copy of the text, so the caller may reuse its buffer after locking.
    Password_ = Password;
    return EFI_SUCCESS;
  }
  // Compares the characters, not the pointers; case matters.
  if (Password_ == Password) {
    Locked_ = false;
    Password_.clear();
    return EFI_SUCCESS;
  }
  return EFI_DEVICE_ERROR;
}

}  // namespace host
