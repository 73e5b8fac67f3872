/*
 * Runs the text-mode browser without its real session loop. SetUp starts the driver, prepares the
 * session's tables and creates the application over their page list; tests then pick a page with
 * Show and send keys with Type. Type queues the keys on the scripted keyboard and calls Turn,
 * which draws if asked, reads one action and offers it to the page before the application. Results
 * are read from the console's cells or from the variable cache. State lives in engine globals such
 * as gApplication and the method tables, so TearDown releases the session before the driver goes.
 */
#include "browser/TextBrowserTest.h"

#include <gtest/gtest.h>

#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/expr/Expression.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleForms.h"
#include "host/console/TextConsole.h"

namespace testing_support {

namespace {
constexpr uint64_t kMs = 10000;
}

void TextBrowserTest::SetUp() {
  DriverTest::SetUp();
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);
  Fw().console().InstallOutput();
  Fw().console().Input().Install();
  PrepareTextPopupLayout();
  ASSERT_EQ(TextScreenColumns, 100u);
  // The copies must be taken before PrepareSetupTables, which replaces slots in these global
  // tables; afterwards the engine's own methods could no longer be read from them.
  Date_ = gDateMethods;
  Time_ = gTimeMethods;
  Numeric_ = gNumericMethods;
  PostState = POST_STATE_SETUP;
  ASSERT_EQ(PrepareSetupTables(), EFI_SUCCESS);
  // The session ran the board's overrides; the text-mode browser uses the
  // engine's own methods.
  gDateMethods = Date_;
  gTimeMethods = Time_;
  gNumericMethods = Numeric_;
  UI_OBJECT *Object = nullptr;
  ASSERT_EQ(gApplicationMethods.Create(&Object), EFI_SUCCESS);
  gApplication = (UI_APPLICATION *)Object;
  ASSERT_EQ(Object->Methods->Initialize(Object, PageList), EFI_SUCCESS);
}

void TextBrowserTest::TearDown() {
  CleanupSetupSession(EFI_SUCCESS);
  ReleaseExpressionStacks();
  ReleaseHiiStringCaches();
  EXPECT_EQ(SharedActionReader, nullptr);
  DriverTest::TearDown();
}

UINT16 TextBrowserTest::PageOfForm(UINT16 FormId) {
  const host::SampleFormset *Main = Board().Forms()->Find("main");
  for (UINTN PageId = 0; Main != nullptr && PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Info = TablePage(PageId);
    // The form id alone is not enough, since another formset may have a form with the same number;
    // the handle ties the page to the main one.
    if (Info->HiiHandle == Main->HiiHandle && Info->FormId == FormId) {
      return (UINT16)PageId;
    }
  }
  return 0xFFFF;
}

UI_CONTROL *TextBrowserTest::Question(UINT16 QuestionId) {
  UI_FRAME *Frame = Controls();
  for (UINT32 Index = 0; Index < Frame->ControlCount; Index++) {
    UI_CONTROL *Control = Frame->Controls[Index];
    if (Control != nullptr && Control->ControlInfo.QuestionId == QuestionId &&
        Control->ControlInfo.QuestionOpcode != nullptr) {
      return Control;
    }
  }
  return nullptr;
}

void TextBrowserTest::Show(UINT16 PageId) {
  ASSERT_LT(PageId, App()->PageCount);
  ApplicationSelectPage(App(), PageId, 0);
  Draw();
}

void TextBrowserTest::Draw() {
  // Cleared before drawing, so that a redraw requested while the page draws is still pending for
  // the next turn.
  App()->Redraw = 0;
  // While a popup is open the page stays behind it as it was drawn.
  if (!PageHasActiveEdit(Page())) {
    ResetScreenBuffer();
    MarkAllTextRowsDirty();
  }
  Page()->Methods->Draw(Page());
  FlushScreenBuffer();
}

void TextBrowserTest::Turn() {
  if (App()->Redraw) {
    Draw();
  }
  ACTION_READER *Reader = (ACTION_READER *)App()->ActionReader;
  Reader->Methods->ClearAction(Reader);
  if (EFI_ERROR(Reader->Methods->GetAction(Reader))) {
    return;
  }
  UI_PAGE *Current = Page();
  EFI_STATUS Status = Current->Methods->HandleAction(Current, Reader);
  // The application gets the action only when the page refused it. Page() is asked again because
  // handling the action may have changed the current page.
  if (EFI_ERROR(Status) && Page() != nullptr && !IsPageRestricted((UINT16)App()->CurrentPage)) {
    App()->Object.Methods->HandleAction(&App()->Object, Reader);
  }
  Reader->Methods->ClearAction(Reader);
  if (Reader->Kind == ACTION_KIND_NONE && Status == EFI_SUCCESS) {
    App()->Redraw = 1;
  }
}

void TextBrowserTest::Type(std::initializer_list<host::KeyStroke> Keys) {
  uint64_t Delay = 100 * kMs;
  for (const host::KeyStroke &Stroke : Keys) {
    Fw().console().Input().Press(Stroke, Delay);
    Delay += 200 * kMs;
  }
  // At least three turns run even with no key pending, which leaves time for work that follows the
  // last key. The limit of 1000 ends the loop if a key is never taken, and the check below then
  // reports it.
  for (int Turns = 0; Turns < 1000 && (Fw().console().Input().Pending() != 0 || Turns < 3) && !App()->Exit;
       Turns++) {
    Turn();
  }
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << "every key was taken";
  Draw();
}

std::string TextBrowserTest::Row(UINTN Row) { return host::ToAscii(Fw().console().RowText(Row)); }

int TextBrowserTest::RowWith(const std::string &Text) {
  for (UINTN Index = 0; Index < Fw().console().Rows(); Index++) {
    if (Row(Index).find(Text) != std::string::npos) {
      return (int)Index;
    }
  }
  return -1;
}

UINT8 TextBrowserTest::Attribute(UINTN Column, UINTN Row) { return Fw().console().Cell(Column, Row).Attribute; }

std::vector<uint8_t> TextBrowserTest::Value(UINT16 QuestionId, UINTN Width) {
  UI_CONTROL *Control = Question(QuestionId);
  EXPECT_NE(Control, nullptr);
  std::vector<uint8_t> Bytes(Width);
  // A missing question fails the test but still returns Width zero bytes, so the caller can
  // compare without a crash.
  if (Control != nullptr) {
    GetVariableValue(Control->ControlInfo.VariableIndex, ControlVarOffset(&Control->ControlInfo), (UINT32)Width,
                     Bytes.data(), FALSE);
  }
  return Bytes;
}

}  // namespace testing_support
