// Helpers of the control tests: keys as the application records them, value
// records and bound values in pool memory (the controls own and free them),
// and the front end's services replaced by recorders.
#pragma once

#include <string>
#include <vector>

#include "engine/post/PostKeys.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {

// The application's current key: a character, or a scan code.
inline void SetKey(CHAR16 Char, UINT16 Scan = SCAN_NULL) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  App->KeyRecord = {};
  App->KeyRecord.Key.Key.UnicodeChar = Char;
  App->KeyRecord.Key.Key.ScanCode = Scan;
}

// The navigation action the key table gives a character.
inline UINT32 ActionOf(CHAR16 Char) {
  if (Char == u'+') return NavPlus;
  if (Char == u'-') return NavMinus;
  if (Char == u' ') return NavSpace;
  if ((Char >= u'a' && Char <= u'z') || (Char >= u'A' && Char <= u'Z')) return NavLetter;
  if (Char >= u'0' && Char <= u'9') return NavDigit;
  return NavNone;
}

// A copy of Size bytes in pool memory.
inline VOID *PoolCopy(const void *Data, size_t Size) {
  VOID *Copy = DxeAllocatePool(Size);
  CopyMem(Copy, Data, Size);
  return Copy;
}

inline VOID *PoolNumber(UINT64 Value) { return PoolCopy(&Value, sizeof(Value)); }
inline VOID *PoolText(const char16_t *Text) {
  return PoolCopy(Text, (std::char_traits<char16_t>::length(Text) + 1) * sizeof(char16_t));
}

// A numeric record of the layout of Format's width (the step also at full
// width where the layout has room for it).
inline VOID *NumericRecord(UINT32 Format, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Base) {
  UINT32 Width = NumberFormatWidth(Format);
  UINT32 Shift = Width == 1 ? 0 : Width == 2 ? 1 : Width == 4 ? 2 : 3;
  UINT32 Kind = (IsSignedNumberFormat(Format) ? VALUE_KIND_SIGNED_8 : VALUE_KIND_UNSIGNED_8) + Shift;
  switch (Width) {
    case 1: {
      NUMERIC_VALUE_RECORD8 R = {Kind, (UINT8)Minimum, (UINT8)Maximum, (UINT8)Step, Base};
      return PoolCopy(&R, sizeof(R));
    }
    case 2: {
      NUMERIC_VALUE_RECORD16 R = {Kind, (UINT16)Minimum, (UINT16)Maximum, (UINT8)Step, Base, (UINT16)Step};
      return PoolCopy(&R, sizeof(R));
    }
    case 4: {
      NUMERIC_VALUE_RECORD32 R = {Kind, (UINT32)Minimum, (UINT32)Maximum, (UINT16)Step, Base, (UINT32)Step};
      return PoolCopy(&R, sizeof(R));
    }
    default: {
      NUMERIC_VALUE_RECORD64 R = {Kind, Minimum, Maximum, (UINT32)Step, Base, Step};
      return PoolCopy(&R, sizeof(R));
    }
  }
}

inline VOID *StringRecord(UINT16 Minimum, UINT16 Maximum) {
  STRING_VALUE_RECORD R = {VALUE_KIND_STRING, Minimum, Maximum};
  return PoolCopy(&R, sizeof(R));
}

// The front end's services as recorders: message boxes and page refocusing
// are counted, the hosted window is the toolkit's own.
struct FrontEndCalls {
  int MessageBoxes = 0;
  UINT16 LastTitle = 0, LastText = 0;
  int PageShows = 0;
  int Hides = 0;
};
inline FrontEndCalls gFrontEnd;

inline UINT8 RecordMessageBox(UINT16 Title, UINT16 Text, UINT8 Type) {
  gFrontEnd.MessageBoxes++;
  gFrontEnd.LastTitle = Title;
  gFrontEnd.LastText = Text;
  return 0;
}
inline VOID RecordPageShow(CWidget *Widget, UINT64 Context) { gFrontEnd.PageShows++; }

class ControlTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    gFrontEnd = {};
    ResetGuiFrontEndHooks();
    GuiFrontEndHooks.ShowMessageBox = RecordMessageBox;
    GuiFrontEndHooks.ShowPageFocused = RecordPageShow;
    HostedWindow = {};
    Page = CTestItem::Make(Screen, 640, 480, "page", &Log);
  }
  void TearDown() override {
    ResetGuiFrontEndHooks();
    HostedWindow = {};
    ContainerTest::TearDown();
  }

  CTestItem *Page = nullptr;
};

}  // namespace gui_tests
