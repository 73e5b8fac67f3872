// Fixture of the toolkit core's tests: the board's display and pointer
// device on the platform, a screen widget of a chosen size attached to the
// compositor and the graphics output, loop turns, and recording controls
// and listeners.  The toolkit's singletons end with the test, before the
// pool balance is checked.
#pragma once

#include <string>
#include <vector>

#include "gui/anim/Clock.h"
#include "gui/anim/UpdateList.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/Compositor.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "host/bs/Events.h"
#include "host/console/TextConsole.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {

// A shared log of what recording objects saw, one line per call.
using CallLog = std::vector<std::string>;

inline std::string Joined(const CallLog &Log) {
  std::string Text;
  for (const std::string &Line : Log) {
    Text += (Text.empty() ? "" : " ") + Line;
  }
  return Text;
}

// A control that logs its events as "<name>.<event>" (pointer events with
// their coordinates) and consumes the keys it is told to.
class CRecordingControl : public CControl {
 public:
  static CRecordingControl *Create(CWidget *Parent, const char *Name, CallLog *Log) {
    CRecordingControl *Control = new (RtlNoThrow) CRecordingControl(Parent);
    Control->Name = Name;
    Control->Log = Log;
    return Control;
  }
  // The widget tree holds the control alone (the creator's reference
  // dropped), as the widget factory leaves it.
  static CWidget *Make(CWidget *Parent, const char *Name, CallLog *Log) {
    CRecordingControl *Control = Create(Parent, Name, Log);
    CWidget *Widget = Control->GetWidget();
    Control->Release();
    return Widget;
  }

  void Note(const std::string &What) {
    if (Log != nullptr) Log->push_back(Name + "." + What);
  }
  void NotePointer(const char *What, INT32 X, INT32 Y) {
    Note(std::string(What) + "(" + std::to_string(X) + "," + std::to_string(Y) + ")");
  }

  VOID DrawContent(CGfxCanvas *Canvas) override {
    Note("draw");
    if (DrawColor != 0) Canvas->DrawColor(DrawColor, GFX_MODE_SRC_OVER);
  }
  VOID OnPointerDown(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("down", X, Y); }
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("up", X, Y); }
  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("elsewhere", X, Y); }
  VOID OnClick(INT32 X, INT32 Y, UINT32 F, CWidget *H) override {
    NotePointer("click", X, Y);
    if (OnClickHook) OnClickHook(this);
  }
  VOID OnDragMove(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("drag", X, Y); }
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("hover", X, Y); }
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 F, CWidget *H) override { NotePointer("leave", X, Y); }
  BOOLEAN OnKey(UINT32 Action) override {
    Note("key" + std::to_string(Action));
    if (OnKeyHook) OnKeyHook(this);
    return Action == ConsumedKey;
  }
  VOID OnFocus() override { Note("focus"); }
  VOID OnBlur() override { Note("blur"); }
  VOID OnTimer(UINT64 Argument) override { Note("timer" + std::to_string(Argument)); }
  VOID OnNotify(UINT32 Code) override { Note("notify" + std::to_string(Code)); }
  VOID SyncWidgetState() override { Note("sync"); }
  ~CRecordingControl() override {
    if (Destroyed != nullptr) (*Destroyed)++;
  }

  std::string Name;
  CallLog *Log = nullptr;
  UINT32 ConsumedKey = 0xFFFFFFFF;
  UINT32 DrawColor = 0;
  int *Destroyed = nullptr;
  void (*OnClickHook)(CRecordingControl *Self) = nullptr;
  void (*OnKeyHook)(CRecordingControl *Self) = nullptr;

 protected:
  explicit CRecordingControl(CWidget *Parent) : CControl(Parent) {}
};

// A pointer listener that logs the calls it gets.
class CRecordingListener : public CPointerListener {
 public:
  CRecordingListener(const char *Name, CallLog *Log) : Name(Name), Log(Log) {}
  void Note(const char *What, INT32 X, INT32 Y) {
    Log->push_back(Name + "." + What + "(" + std::to_string(X) + "," + std::to_string(Y) + ")");
  }
  VOID Move(INT32 X, INT32 Y, UINT32) override { Note("move", X, Y); }
  VOID LeftDown(INT32 X, INT32 Y, UINT32) override { Note("ldown", X, Y); }
  VOID LeftUp(INT32 X, INT32 Y, UINT32) override { Note("lup", X, Y); }
  VOID RightDown(INT32 X, INT32 Y, UINT32) override { Note("rdown", X, Y); }
  VOID RightUp(INT32 X, INT32 Y, UINT32) override { Note("rup", X, Y); }
  VOID ThirdButton(INT32 X, INT32 Y, UINT32) override { Note("third", X, Y); }
  std::string Name;
  CallLog *Log;
};

class ToolkitTest : public GuiTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    Options.PointerDevice = true;
    return Options;
  }

  // The counter's frequency is measured (across a 1 ms stall) before a test
  // reads the clock.
  void SetUp() override {
    GuiTest::SetUp();
    ResetTscFrequency();
    GetTscFrequency();
    // The fixture's own blocks and the update list (which the first update
    // node makes) stay out of a test's balance checks.
    CUpdateList::GetInstance();
    MarkResident();
  }

  void TearDown() override {
    if (Screen != nullptr) {
      Screen->Release();
      Screen = nullptr;
    }
    FreeGuiToolkit();
    GuiTest::TearDown();
  }

  host::GraphicsOutputDevice &Display() { return Fw().console().Graphics(); }
  host::PointerInput &Pointer() { return Fw().console().Pointer(); }
  CGuiApplication *App() { return CGuiApplication::GetInstance(); }
  CScreenCompositor *Compositor() { return CScreenCompositor::GetInstance(); }

  // The display in a mode of Width x Height, the screen widget of that size
  // attached to the compositor, the graphics output filled in, and the
  // pointer device handed to the application.
  CWidget *MakeScreen(INT32 Width, INT32 Height) {
    Display().SetModes({{(UINT32)Width, (UINT32)Height}});
    Screen = CWidget::Create(nullptr);
    Screen->SetWidth(Width);
    Screen->SetHeight(Height);
    EXPECT_EQ(Compositor()->Attach(Screen), EFI_SUCCESS);
    CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
    Output->Gop = Display().Protocol();
    Output->ScreenWidth = (UINT32)Width;
    Output->ScreenHeight = (UINT32)Height;
    if (App()->PointerDevice == nullptr) {
      App()->PointerDevice = CPointerDevice::Create(Pointer().Protocol(), (UINT32)Width, (UINT32)Height);
    }
    return Screen;
  }

  // A bare widget of the given geometry under Parent.
  static CWidget *Box(CWidget *Parent, INT32 X, INT32 Y, INT32 Width, INT32 Height) {
    CWidget *Widget = CWidget::Create(Parent);
    Widget->SetX(X);
    Widget->SetY(Y);
    Widget->SetWidth(Width);
    Widget->SetHeight(Height);
    return Widget;
  }

  void Turns(int Count = 1) {
    for (int Index = 0; Index < Count; Index++) App()->RunTurn(FALSE);
  }

  // Moves the platform clock (and with it the toolkit's) by Ms.
  void AdvanceMs(uint64_t Ms) { Fw().events().Advance(Ms * 10000); }

  CWidget *Screen = nullptr;
};

}  // namespace gui_tests
