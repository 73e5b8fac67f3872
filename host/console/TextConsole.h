// The text console: a simple text output over a grid of cells with modes,
// cursor and attributes, and a record of the calls it received; with it the
// keyboard (console input), console control and the display's graphics
// output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"
#include "host/console/ConsoleControl.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/KeyInput.h"
#include "host/console/PointerInput.h"
#include "protocol/SimpleTextOut.h"

namespace host {

class Firmware;

struct TextCell {
  CHAR16 Char = u' ';
  UINT8 Attribute = EFI_LIGHTGRAY;
  bool operator==(const TextCell &Other) const { return Char == Other.Char && Attribute == Other.Attribute; }
};

struct TextMode {
  UINTN Columns;
  UINTN Rows;
  bool Valid = true;  // QueryMode fails for an invalid mode
};

class TextConsole {
 public:
  explicit TextConsole(Firmware &Platform);
  ~TextConsole();

  // Installs the output on a console handle with a device path and enters it
  // in the system table (ConOut and StdErr).
  void InstallOutput();
  void UninstallOutput();
  EFI_HANDLE OutputHandle() const { return OutHandle_; }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Output() { return &Out_; }

  // The keyboard behind ConIn and console control; each is installed on its
  // own (InstallStandardPlatform installs both).
  KeyInput &Input() { return Input_; }
  ConsoleControlDevice &Control() { return Control_; }
  // The display's graphics output (installed by the board when it has one).
  GraphicsOutputDevice &Graphics() { return Graphics_; }
  // The board's pointer device (installed by the board when it has one).
  PointerInput &Pointer() { return Pointer_; }

  // From now on the console is drawn over the display at the display's
  // present size, as the graphics console of standard firmware is: while
  // the display is in another size (a mode some other driver set under it),
  // ClearScreen, SetMode and OutputString fail with EFI_INVALID_PARAMETER,
  // as their screen-sized Blt would.  By default the console follows the
  // display's mode, as the board's does.
  void DrawOverDisplay();

  // Modes before InstallOutput: mode 0 must be 80 x 25.  By default mode 0
  // is 80 x 25, mode 1 80 x 50 marked invalid, mode 2 100 x 31.
  void SetModes(const std::vector<TextMode> &Modes);

  // The protocol's services.
  EFI_STATUS Reset(BOOLEAN Extended);
  EFI_STATUS OutputString(const CHAR16 *String);
  EFI_STATUS TestString(const CHAR16 *String);
  EFI_STATUS QueryMode(UINTN Mode, UINTN *Columns, UINTN *Rows);
  EFI_STATUS SetMode(UINTN Mode);
  EFI_STATUS SetAttribute(UINTN Attribute);
  EFI_STATUS ClearScreen();
  EFI_STATUS SetCursorPosition(UINTN Column, UINTN Row);
  EFI_STATUS EnableCursor(BOOLEAN Visible);

  // Inspection.
  UINTN Columns() const;
  UINTN Rows() const;
  const TextCell &Cell(UINTN Column, UINTN Row) const;
  // A wide glyph takes two cells: its character, then a placeholder cell
  // whose Char is 0.
  std::u16string RowText(UINTN Row) const;  // trailing blanks kept, placeholders left out
  std::string Dump() const;                 // rows as ASCII, '?' beyond it
  bool Contains(const std::string &Text) const;
  // Calls per service name ("OutputString", "ClearScreen", ...).
  int Calls(const std::string &Service) const;
  // Characters written through OutputString so far.
  size_t CharactersWritten() const { return CharsWritten_; }
  void ResetCounters();

 private:
  void ApplyMode(UINTN Mode);
  bool ModeUsable(UINTN Mode) const;
  void Clear();
  void Scroll();
  void NewLine();
  void PutGlyph(CHAR16 Char, UINTN Width);
  // DrawOverDisplay's console while the display is not in its size.
  bool DisplayMovedUnder() const;

  struct Impl;
  Impl *P_;
  Firmware &Platform_;
  EFI_HANDLE OutHandle_ = nullptr;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Out_;
  EFI_SIMPLE_TEXT_OUTPUT_MODE Mode_;
  size_t CharsWritten_ = 0;
  KeyInput Input_;
  ConsoleControlDevice Control_;
  GraphicsOutputDevice Graphics_;
  PointerInput Pointer_;
  bool OverDisplay_ = false;
  UINT32 DisplayWidth_ = 0;
  UINT32 DisplayHeight_ = 0;
};

}  // namespace host
