// Fixture of the container and control tests: a screen with the pointer
// dispatcher and the focus manager, focusable items as the widget factory
// makes them, a recording event handler, attribute lists, and time moved
// on the virtual clock with loop turns.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "engine/post/PostKeys.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/props/PropertyTable.h"
#include "host/board/SampleGuiResources.h"
#include "host/fv/FirmwareVolumes.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {

// A focusable interactive control of a given size, registered in the focus
// order, that logs the keys it gets and the notices that reach it.
class CTestItem : public CInteractiveControl {
 public:
  static CTestItem *Make(CWidget *Parent, INT32 Width, INT32 Height, const char *Name = "item",
                         CallLog *Log = nullptr) {
    CTestItem *Item = new (RtlNoThrow) CTestItem(Parent);
    Item->Release();
    Item->Name = Name;
    Item->Log = Log;
    CWidget *Widget = Item->GetWidget();
    Widget->SetWidth(Width);
    Widget->SetHeight(Height);
    Widget->SetInteractive(TRUE);
    Item->SetState(CONTROL_STATE_NORMAL);
    Item->RegisterFocus();
    return Item;
  }
  BOOLEAN OnKey(UINT32 Action) override {
    if (Log != nullptr) Log->push_back(Name + ".key" + std::to_string(Action));
    return CInteractiveControl::OnKey(Action);
  }
  VOID OnNotify(UINT32 Code) override {
    if (Log != nullptr) Log->push_back(Name + ".notify" + std::to_string(Code));
    CInteractiveControl::OnNotify(Code);
  }
  std::string Name;
  CallLog *Log = nullptr;

 protected:
  explicit CTestItem(CWidget *Parent) : CInteractiveControl(Parent) {}
};

struct RecordedEvent {
  UINT64 Context;
  UINT32 Code;
  VOID *Value;
  UINT32 Word;  // the first 32 bits the value points to (events 3 and 9)
};
inline std::vector<RecordedEvent> gRecordedEvents;
// The result byte a handler writes for the page's unused keys.
inline UINT8 gKeyResult = 0;

inline VOID RecordEvents(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  BOOLEAN Points = Value != nullptr && (Event->Code == 3 || Event->Code == 9);
  gRecordedEvents.push_back({Context, Event->Code, Value, Points ? *(UINT32 *)Value : 0xFFFFFFFFu});
}
// Also answers a page's unused key with gKeyResult in its result byte.
inline VOID RecordAndAnswer(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  gRecordedEvents.push_back({Context, Event->Code, Value, 0xFFFFFFFFu});
  if (Value != nullptr) *(UINT8 *)Value = gKeyResult;
}

class ContainerTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    gRecordedEvents.clear();
    gKeyResult = 0;
    ScreenScaleX = ScreenScaleY = 1.0f;
    MakeScreen(640, 480);
    Dispatcher = CPointerDispatcher::GetInstance();
    Dispatcher->SetRoot(Screen);
    Focus = Dispatcher->FocusManager;
  }
  void TearDown() override {
    FreeAttributeList(&List);
    ToolkitTest::TearDown();
    Resources.reset();
  }

  // A recording control as large as the screen ("holder"), under which a
  // test's container logs the notices it passes on.
  CWidget *MakeHolder() {
    CWidget *Holder = CRecordingControl::Make(Screen, "holder", &Log);
    Holder->SetWidth(Screen->GetWidth());
    Holder->SetHeight(Screen->GetHeight());
    return Holder;
  }
  // The sample board's fonts and GUI image file on the platform.
  void LoadBoardResources() {
    host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
    Resources = std::make_unique<host::SampleGuiResources>(Fw(), Main);
    RegisterEmbeddedFonts();
    ASSERT_NE(gDefaultTypeface, nullptr);
  }
  // A pool copy of Text, as bound data is handed over.
  static VOID *PoolText(const char16_t *Text) {
    UINTN Size = (std::char_traits<char16_t>::length(Text) + 1) * 2;
    VOID *Copy = DxeAllocatePool(Size);
    CopyMem(Copy, Text, Size);
    return Copy;
  }

  void Append(UINT32 Id, UINT16 Length, const void *Data) { AttributeListAppend(&List, Id, Length, Data); }
  void Append32(UINT32 Id, UINT32 Value) { Append(Id, 4, &Value); }
  void Append8(UINT32 Id, UINT8 Value) { Append(Id, 1, &Value); }
  void Append16(UINT32 Id, UINT16 Value) { Append(Id, 2, &Value); }

  static VOID Place(CControl *Control, INT32 X, INT32 Y, INT32 Width, INT32 Height) {
    CWidget *Widget = Control->GetWidget();
    Widget->SetX(X);
    Widget->SetY(Y);
    Widget->SetWidth(Width);
    Widget->SetHeight(Height);
  }

  // A key reaching the focused widget as the focus manager delivers it.
  void Key(UINT32 Action) { Focus->DispatchKey(Action); }
  CWidget *Focused() { return Focus->FocusedWidget(); }

  // Ms of virtual time in 10 ms turns (animations and deferred updates run).
  void Run(UINT32 Ms) {
    for (UINT32 Done = 0; Done < Ms; Done += 10) {
      AdvanceMs(10);
      Turns();
    }
  }

  CPointerDispatcher *Dispatcher = nullptr;
  CFocusManager *Focus = nullptr;
  ATTRIBUTE_RECORD *List = nullptr;
  CallLog Log;
  std::unique_ptr<host::SampleGuiResources> Resources;
};

}  // namespace gui_tests
