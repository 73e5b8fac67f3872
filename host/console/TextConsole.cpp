#include "host/console/TextConsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hii/HiiFont.h"
#include "host/tables/Tables.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

// The second cell of a wide glyph.
constexpr CHAR16 kWidePlaceholder = 0;

// The console's device: a vendor hardware node of its own.
constexpr EFI_GUID kTextConsoleDeviceGuid = {
    0x6C1F8E52, 0x3B0D, 0x4A7E, {0x9D, 0x41, 0x27, 0x5A, 0xC3, 0x88, 0x10, 0xE6}};

#pragma pack(push, 1)
struct ConsoleDevicePath {
  VENDOR_DEVICE_PATH Vendor;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

bool IsControl(CHAR16 C) { return C < 0x20 || (C >= 0x7F && C < 0xA0); }
bool IsSurrogate(CHAR16 C) { return C >= 0xD800 && C <= 0xDFFF; }

// Characters OutputString acts on without drawing them.
bool IsHandledControl(CHAR16 C) {
  return C == u'\r' || C == u'\n' || C == u'\b' || C == WIDE_CHAR || C == NARROW_CHAR;
}

bool IsShowable(CHAR16 C) { return IsHandledControl(C) || !(IsControl(C) || IsSurrogate(C)); }

TextConsole &ConsoleOf(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, bool *Ok) {
  TextConsole &Console = Firmware::Current().console();
  *Ok = This == Console.Output();
  return Console;
}

// The protocol's entry points: each finds the platform's console and checks
// that This is its interface.
EFI_STATUS EFIAPI OutReset(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN Extended) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.Reset(Extended) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutOutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, const CHAR16 *String) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.OutputString(String) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutTestString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, const CHAR16 *String) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.TestString(String) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutQueryMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Mode, UINTN *Columns, UINTN *Rows) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.QueryMode(Mode, Columns, Rows) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutSetMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Mode) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.SetMode(Mode) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutSetAttribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Attribute) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.SetAttribute(Attribute) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutClearScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.ClearScreen() : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutSetCursorPosition(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Column, UINTN Row) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.SetCursorPosition(Column, Row) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI OutEnableCursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN Visible) {
  bool Ok;
  TextConsole &C = ConsoleOf(This, &Ok);
  return Ok ? C.EnableCursor(Visible) : EFI_INVALID_PARAMETER;
}

}  // namespace

struct TextConsole::Impl {
  std::vector<TextMode> Modes{{80, 25, true}, {80, 50, false}, {100, 31, true}};
  UINTN Columns = 80;
  UINTN Rows = 25;
  std::vector<TextCell> Cells;
  bool Wide = false;  // WIDE_CHAR seen, NARROW_CHAR not yet
  std::map<std::string, int> Calls;
  ConsoleDevicePath Path{};
  TextCell Blank;  // default cell for out-of-range inspection

  TextCell &At(UINTN Column, UINTN Row) { return Cells[Row * Columns + Column]; }
};

TextConsole::TextConsole(Firmware &Platform)
    : P_(new Impl), Platform_(Platform), Out_{}, Mode_{}, Input_(Platform), Control_(Platform), Graphics_(Platform), Pointer_(Platform) {
  Out_.Reset = OutReset;
  Out_.OutputString = OutOutputString;
  Out_.TestString = OutTestString;
  Out_.QueryMode = OutQueryMode;
  Out_.SetMode = OutSetMode;
  Out_.SetAttribute = OutSetAttribute;
  Out_.ClearScreen = OutClearScreen;
  Out_.SetCursorPosition = OutSetCursorPosition;
  Out_.EnableCursor = OutEnableCursor;
  Out_.Mode = &Mode_;

  P_->Path.Vendor.Header.Type = HARDWARE_DEVICE_PATH;
  P_->Path.Vendor.Header.SubType = HW_VENDOR_DP;
  SetDevicePathNodeLength(&P_->Path.Vendor.Header, sizeof(VENDOR_DEVICE_PATH));
  P_->Path.Vendor.Guid = kTextConsoleDeviceGuid;
  P_->Path.End.Type = END_DEVICE_PATH_TYPE;
  P_->Path.End.SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(&P_->Path.End, sizeof(EFI_DEVICE_PATH_PROTOCOL));

  Mode_.Attribute = EFI_LIGHTGRAY;
  Mode_.CursorVisible = TRUE;
  ApplyMode(0);
}

TextConsole::~TextConsole() {
  UninstallOutput();
  delete P_;
}

// Publishes the output: a new handle with the text output and the console's
// device path, entered in the system table as ConOut and StdErr.  A second
// call while installed does nothing.
void TextConsole::InstallOutput() {
  if (OutHandle_ != nullptr) {
    return;
  }
  // The system table names the console output before its protocol arrives,
  // as the console splitter has it, so that listeners for the protocol find
  // the console output in place.
  EFI_HANDLE Handle = nullptr;
  EFI_STATUS Status = Platform_.protocols().Install(&Handle, &gEfiDevicePathProtocolGuid, &P_->Path);
  if (!EFI_ERROR(Status)) {
    OutHandle_ = Handle;
    Platform_.tables().SetConsoleOut(OutHandle_, &Out_);
    Platform_.tables().SetStandardError(OutHandle_, &Out_);
    Status = Platform_.protocols().Install(&Handle, &gEfiSimpleTextOutProtocolGuid, &Out_);
  }
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the text console could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

// Takes the output out of the system table and the protocol database.
void TextConsole::UninstallOutput() {
  if (OutHandle_ == nullptr) {
    return;
  }
  Platform_.tables().SetConsoleOut(nullptr, nullptr);
  Platform_.tables().SetStandardError(nullptr, nullptr);
  Platform_.protocols().UninstallMultiple(
      OutHandle_, {{&gEfiSimpleTextOutProtocolGuid, &Out_}, {&gEfiDevicePathProtocolGuid, &P_->Path}});
  OutHandle_ = nullptr;
}

void TextConsole::SetModes(const std::vector<TextMode> &Modes) {
  if (Modes.empty() || Modes[0].Columns != 80 || Modes[0].Rows != 25 || !Modes[0].Valid) {
    std::fprintf(stderr, "host: text mode 0 must be a valid 80 x 25 mode\n");
    std::abort();
  }
  P_->Modes = Modes;
  ApplyMode(0);
}

// Makes Mode the current mode: the grid takes its size, blanks with the
// current attribute, the cursor goes home.
void TextConsole::ApplyMode(UINTN Mode) {
  P_->Columns = P_->Modes[Mode].Columns;
  P_->Rows = P_->Modes[Mode].Rows;
  P_->Cells.assign(P_->Columns * P_->Rows, TextCell{});
  Mode_.MaxMode = (INT32)P_->Modes.size();
  Mode_.Mode = (INT32)Mode;
  Clear();
}

void TextConsole::Clear() {
  TextCell Blank;
  Blank.Attribute = (UINT8)Mode_.Attribute;
  for (TextCell &Cell : P_->Cells) {
    Cell = Blank;
  }
  Mode_.CursorColumn = 0;
  Mode_.CursorRow = 0;
}

// Moves every row up by one and blanks the bottom row with the current
// attribute.
void TextConsole::Scroll() {
  UINTN Columns = P_->Columns;
  std::memmove(P_->Cells.data(), P_->Cells.data() + Columns, (P_->Rows - 1) * Columns * sizeof(TextCell));
  TextCell Blank;
  Blank.Attribute = (UINT8)Mode_.Attribute;
  for (UINTN Column = 0; Column < Columns; Column++) {
    P_->At(Column, P_->Rows - 1) = Blank;
  }
}

// Line feed: the next row, scrolling at the bottom.
void TextConsole::NewLine() {
  if ((UINTN)Mode_.CursorRow + 1 >= P_->Rows) {
    Scroll();
  } else {
    Mode_.CursorRow++;
  }
}

// Writes one glyph of Width cells (1 or 2) at the cursor and advances it,
// wrapping at the end of the row.  A glyph whose other half is overwritten
// is blanked, so no half glyph remains.
void TextConsole::PutGlyph(CHAR16 Char, UINTN Width) {
  if (Width > P_->Columns) {
    Width = P_->Columns;
  }
  if ((UINTN)Mode_.CursorColumn + Width > P_->Columns) {
    Mode_.CursorColumn = 0;
    NewLine();
  }
  UINTN Row = (UINTN)Mode_.CursorRow;
  UINTN First = (UINTN)Mode_.CursorColumn;
  UINTN Last = First + Width - 1;
  if (P_->At(First, Row).Char == kWidePlaceholder && First > 0) {
    P_->At(First - 1, Row).Char = u' ';
  }
  if (Last + 1 < P_->Columns && P_->At(Last + 1, Row).Char == kWidePlaceholder) {
    P_->At(Last + 1, Row).Char = u' ';
  }
  UINT8 Attribute = (UINT8)Mode_.Attribute;
  P_->At(First, Row) = TextCell{Char, Attribute};
  if (Width == 2) {
    P_->At(Last, Row) = TextCell{kWidePlaceholder, Attribute};
  }
  Mode_.CursorColumn = (INT32)(Last + 1);
  if ((UINTN)Mode_.CursorColumn >= P_->Columns) {
    Mode_.CursorColumn = 0;
    NewLine();
  }
}

// Draws String at the cursor with the current attribute.  CR, LF, backspace
// and the width markers act on the cursor; wide glyphs (and every glyph
// between WIDE_CHAR and NARROW_CHAR) take two cells; characters that cannot
// be shown are left out and make the answer EFI_WARN_UNKNOWN_GLYPH.
void TextConsole::DrawOverDisplay() {
  OverDisplay_ = true;
  DisplayWidth_ = Graphics_.Width();
  DisplayHeight_ = Graphics_.Height();
}

bool TextConsole::DisplayMovedUnder() const {
  return OverDisplay_ && Graphics_.Installed() &&
         (Graphics_.Width() != DisplayWidth_ || Graphics_.Height() != DisplayHeight_);
}

EFI_STATUS TextConsole::OutputString(const CHAR16 *String) {
  P_->Calls["OutputString"]++;
  if (String == nullptr || DisplayMovedUnder()) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  for (; *String != 0; String++) {
    CHAR16 C = *String;
    CharsWritten_++;
    switch (C) {
      case u'\r':
        Mode_.CursorColumn = 0;
        break;
      case u'\n':
        NewLine();
        break;
      case u'\b':
        if (Mode_.CursorColumn > 0) {
          Mode_.CursorColumn--;
        }
        break;
      case WIDE_CHAR:
        P_->Wide = true;
        break;
      case NARROW_CHAR:
        P_->Wide = false;
        break;
      default:
        if (!IsShowable(C)) {
          Status = EFI_WARN_UNKNOWN_GLYPH;
        } else {
          // A glyph of the font's wide size takes two cells, as it does on
          // a graphics console.
          PutGlyph(C, P_->Wide || GlyphWidth(C) > EFI_GLYPH_WIDTH ? 2 : 1);
        }
        break;
    }
  }
  return Status;
}

// EFI_SUCCESS when every character of String can be shown, else
// EFI_UNSUPPORTED.
EFI_STATUS TextConsole::TestString(const CHAR16 *String) {
  P_->Calls["TestString"]++;
  if (String == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (; *String != 0; String++) {
    if (!IsShowable(*String)) {
      return EFI_UNSUPPORTED;
    }
  }
  return EFI_SUCCESS;
}

bool TextConsole::ModeUsable(UINTN Mode) const { return Mode < P_->Modes.size() && P_->Modes[Mode].Valid; }

// The size of Mode; EFI_UNSUPPORTED for a mode that does not exist or is
// marked invalid.
EFI_STATUS TextConsole::QueryMode(UINTN Mode, UINTN *Columns, UINTN *Rows) {
  P_->Calls["QueryMode"]++;
  if (Columns == nullptr || Rows == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!ModeUsable(Mode)) {
    return EFI_UNSUPPORTED;
  }
  *Columns = P_->Modes[Mode].Columns;
  *Rows = P_->Modes[Mode].Rows;
  return EFI_SUCCESS;
}

// Switches to Mode and clears the screen; EFI_UNSUPPORTED as QueryMode.
EFI_STATUS TextConsole::SetMode(UINTN Mode) {
  P_->Calls["SetMode"]++;
  if (!ModeUsable(Mode)) {
    return EFI_UNSUPPORTED;
  }
  if (DisplayMovedUnder()) {
    return EFI_INVALID_PARAMETER;
  }
  ApplyMode(Mode);
  return EFI_SUCCESS;
}

// The attribute of the characters written from now on; bits above the
// seven of foreground and background are EFI_UNSUPPORTED.
EFI_STATUS TextConsole::SetAttribute(UINTN Attribute) {
  P_->Calls["SetAttribute"]++;
  if (Attribute > 0x7F) {
    return EFI_UNSUPPORTED;
  }
  Mode_.Attribute = (INT32)Attribute;
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::ClearScreen() {
  P_->Calls["ClearScreen"]++;
  if (DisplayMovedUnder()) {
    return EFI_INVALID_PARAMETER;
  }
  Clear();
  return EFI_SUCCESS;
}

// Moves the cursor; EFI_UNSUPPORTED outside the current mode.
EFI_STATUS TextConsole::SetCursorPosition(UINTN Column, UINTN Row) {
  P_->Calls["SetCursorPosition"]++;
  if (Column >= P_->Columns || Row >= P_->Rows) {
    return EFI_UNSUPPORTED;
  }
  Mode_.CursorColumn = (INT32)Column;
  Mode_.CursorRow = (INT32)Row;
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::EnableCursor(BOOLEAN Visible) {
  P_->Calls["EnableCursor"]++;
  Mode_.CursorVisible = Visible ? TRUE : FALSE;
  return EFI_SUCCESS;
}

// Mode 0, light grey on black, a clear screen and narrow characters.
EFI_STATUS TextConsole::Reset(BOOLEAN Extended) {
  P_->Calls["Reset"]++;
  Mode_.Attribute = EFI_LIGHTGRAY;
  P_->Wide = false;
  ApplyMode(0);
  return EFI_SUCCESS;
}

UINTN TextConsole::Columns() const { return P_->Columns; }
UINTN TextConsole::Rows() const { return P_->Rows; }

const TextCell &TextConsole::Cell(UINTN Column, UINTN Row) const {
  if (Column >= P_->Columns || Row >= P_->Rows) {
    return P_->Blank;
  }
  return P_->Cells[Row * P_->Columns + Column];
}

// The characters of Row as shown: a wide glyph counts once.
std::u16string TextConsole::RowText(UINTN Row) const {
  std::u16string Text;
  if (Row >= P_->Rows) {
    return Text;
  }
  for (UINTN Column = 0; Column < P_->Columns; Column++) {
    CHAR16 C = P_->Cells[Row * P_->Columns + Column].Char;
    if (C != kWidePlaceholder) {
      Text.push_back(C);
    }
  }
  return Text;
}

std::string TextConsole::Dump() const {
  std::string Out;
  for (UINTN Row = 0; Row < P_->Rows; Row++) {
    for (CHAR16 C : RowText(Row)) {
      Out.push_back(C >= 0x20 && C < 0x7F ? (char)C : '?');
    }
    Out.push_back('\n');
  }
  return Out;
}

bool TextConsole::Contains(const std::string &Text) const { return Dump().find(Text) != std::string::npos; }

int TextConsole::Calls(const std::string &Service) const {
  auto It = P_->Calls.find(Service);
  return It == P_->Calls.end() ? 0 : It->second;
}

void TextConsole::ResetCounters() {
  P_->Calls.clear();
  CharsWritten_ = 0;
}

}  // namespace host
