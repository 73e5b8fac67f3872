// A platform with the common devices present: the status-code protocol, the
// text console, the HII protocols, the hand-off block list and the
// decompressor of firmware sections.  Boards and
// test fixtures start from it and add or leave out what they need.
#pragma once

#include "host/core/Firmware.h"

namespace host {

struct StandardPlatformOptions {
  bool StatusCode = true;
  bool TextConsole = true;
  bool KeyInput = true;        // ConIn with the simple text input,
  bool TextInputEx = true;     // its extended form
  bool KeyCodeInput = true;    // and the board's key-code input
  bool ConsoleControl = true;
  bool GraphicsOutput = false;  // the display's graphics output with its EDID
  bool PointerDevice = false;   // the board's pointer device
  unsigned Hii = 31;  // HiiDatabase::kAll
  bool Hobs = true;
  bool DevicePathToText = true;
  bool UnicodeCollation = true;
  bool Decompress = true;  // EFI_DECOMPRESS_PROTOCOL
};

void InstallStandardPlatform(Firmware &Platform, const StandardPlatformOptions &Options = {});

}  // namespace host
