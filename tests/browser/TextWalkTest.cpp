// The text-mode browser over the sample board's forms: the screen of the
// wide layout cell by cell, a scripted walk that changes a value of each
// question kind, the focus moving over suppressed controls, and Esc and the
// menu bar moving between pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/TextBrowserTest.h"
#include "browser/records/Tables.h"
#include "engine/post/PostKeys.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleForms.h"
#include "host/console/TextConsole.h"
#include "engine/rtl/Rtl.h"

namespace testing_support {
namespace {

// Questions of the sample board's forms.
enum : UINT16 {
  kDate = 0x100, kTime = 0x101, kToAdvanced = 0x102, kMode = 0x200, kTurbo = 0x201, kFanLevel = 0x202, kPassword = 0x203,
  kOwner = 0x204, kBootOrder = 0x205, kApply = 0x206, kModeName = 0x208,
};

class TextWalkTest : public TextBrowserTest {
 protected:
  void SetUp() override {
    TextBrowserTest::SetUp();
    Main_ = PageOfForm(10001);
    Advanced_ = PageOfForm(10002);
    ASSERT_NE(Main_, 0xFFFF);
    ASSERT_NE(Advanced_, 0xFFFF);
  }
  std::string Centred(const std::string &Text) {
    size_t Left = (100 - Text.size()) / 2;
    return std::string(Left, ' ') + Text + std::string(100 - Left - Text.size(), ' ');
  }
  // Keys to the focused control of the Advanced page, found from the top.
  void Focus(UINT16 QuestionId) {
    for (UINT32 Index = 0; Index < Controls()->ControlCount; Index++) {
      UI_CONTROL *Control = Controls()->Controls[Index];
      if (Control != nullptr && Control->ControlInfo.QuestionId == QuestionId &&
          Control->ControlInfo.QuestionOpcode != nullptr) {
        ASSERT_TRUE(FrameFocusControl(Controls(), Index));
        Draw();
        return;
      }
    }
    FAIL() << "no question " << QuestionId;
  }
  std::vector<uint8_t> Text16(const std::u16string &Text, size_t Bytes) {
    std::vector<uint8_t> Out(Bytes, 0);
    std::memcpy(Out.data(), Text.data(), std::min(Bytes, Text.size() * 2));
    return Out;
  }
  UINT16 Main_ = 0;
  UINT16 Advanced_ = 0;
};

TEST_F(TextWalkTest, TheMainPageFillsTheFramesOfTheWideLayout) {
  Show(Main_);
  EXPECT_EQ(Row(0), Centred("Sample Setup")) << "the title frame";
  EXPECT_EQ(Row(1).substr(0, 93),
            "   Sample Setup  Driver Health  User Credential  RAID Configuration  Front Page  Boot Manager");
  EXPECT_EQ(Attribute(4, 1), 0x71) << "the current page's entry";
  EXPECT_EQ(Attribute(18, 1), 0x17) << "the other entries";
  struct Line {
    UINTN Row;
    const char *Prompt;
    const char *Value;  // from the value column, 40
  } Lines[] = {
      {3, "Board information", ""},  {4, "Version 1.0", ""},     {5, "System Date", "[Monday 01/01/2024]"},
      {6, "Alarm Time", "[00:00:00]"}, {7, "Advanced Settings", ""}, {11, "Stored Link", ""},
  };
  for (const Line &L : Lines) {
    EXPECT_EQ(Row(L.Row).substr(3, std::strlen(L.Prompt)), L.Prompt) << L.Row;
    EXPECT_EQ(Row(L.Row).substr(40, std::strlen(L.Value)), L.Value) << L.Row;
  }
  EXPECT_EQ(Row(7)[1], '?') << "the link mark, two columns left";
  EXPECT_EQ(Attribute(3, 5), 0x7F) << "the focused date";
  EXPECT_EQ(Attribute(3, 6), 0x71) << "a control without focus";
  EXPECT_EQ(Attribute(3, 4), 0x78) << "the TEXT statement's grey prompt";
  EXPECT_EQ(Row(3).substr(67, 18), "Sample board setup") << "the focused control's help";
  EXPECT_EQ(Row(16).substr(67, 20), "??: Select Screen   ");
  EXPECT_EQ(Row(20).substr(67, 16), "F1: General Help");
  EXPECT_EQ(Row(24).substr(67, 9), "Esc: Exit");
  EXPECT_EQ(Row(30).substr(0, 99), Centred("Version 1.00").substr(0, 99)) << "the footer";
}

TEST_F(TextWalkTest, AScriptedWalkChangesAValueOfEachQuestionKind) {
  Show(Main_);
  // The date in the clock: plus steps its month.
  EFI_TIME Before;
  ASSERT_EQ(gRT->GetTime(&Before, nullptr), EFI_SUCCESS);
  Type({Key(u'+')});
  EFI_TIME After;
  ASSERT_EQ(gRT->GetTime(&After, nullptr), EFI_SUCCESS);
  EXPECT_EQ(After.Month, Before.Month % 12 + 1);
  // The time in the Setup store: Tab to the minutes, plus.
  Type({Scan(SCAN_DOWN), Key(u'\t'), Key(u'+')});
  EXPECT_EQ(Value(kTime, 3), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(Row(6).substr(40, 10), "[00:01:00]");

  // To the Advanced page through its link.
  Type({Scan(SCAN_DOWN), Enter()});
  ASSERT_EQ(App()->CurrentPage, Advanced_);
  EXPECT_EQ(Row(0), Centred("Advanced"));

  // ONE_OF, interactive: the option list, Down, Enter; the driver hears it.
  Board().Forms()->MainDriver().Callbacks.clear();
  Type({Enter()});
  int Off = RowWith(" Off   ");
  ASSERT_GT(Off, 0) << "the option list is open";
  EXPECT_EQ(Row(Off + 1).find("On"), Row(Off).find("Off"));
  EXPECT_EQ(Row(3).substr(3, 14), "Operating Mode") << "the page stays behind the list";
  Type({Scan(SCAN_DOWN), Enter()});
  EXPECT_EQ(Value(kMode, 1), (std::vector<uint8_t>{1}));
  EXPECT_EQ(Row(3).substr(40, 4), "[On]");
  bool Heard = false;
  for (const host::ConfigCallbackRecord &Call : Board().Forms()->MainDriver().Callbacks) {
    Heard = Heard || (Call.QuestionId == kMode && Call.Action == EFI_BROWSER_ACTION_CHANGED);
  }
  EXPECT_TRUE(Heard);

  // CHECKBOX: plus toggles it; the question asks for a reset.
  Focus(kTurbo);
  std::vector<uint8_t> Turbo = Value(kTurbo, 1);
  ResetRequiredFlag = 0;
  Type({Key(u'+')});
  EXPECT_EQ(Value(kTurbo, 1)[0], Turbo[0] ^ 1);
  EXPECT_EQ(ResetRequiredFlag, 1);

  // NUMERIC of width 1: typed from scratch; out of range it is refused.
  Focus(kModeName);
  Type({Key(u'3'), Enter()});
  EXPECT_EQ(Value(kModeName, 1), (std::vector<uint8_t>{3}));
  Type({Key(u'9'), Enter(), Enter()});
  EXPECT_EQ(Value(kModeName, 1), (std::vector<uint8_t>{3})) << "9 is outside 0..3";
  int Mode = RowWith("   Mode  ");
  ASSERT_GT(Mode, 0);
  EXPECT_EQ(Row(Mode).substr(40, 2), "3 ") << "the text restored";

  // PASSWORD: none set, the new one twice.
  Focus(kPassword);
  Type({Enter(), Key(u'a'), Key(u'b'), Key(u'c'), Enter(), Key(u'a'), Key(u'b'), Key(u'c'), Enter()});
  EXPECT_EQ(Value(kPassword, 16), Text16(u"abc", 16));

  // STRING.
  Focus(kOwner);
  Type({Enter(), Key(u'B'), Key(u'o'), Key(u'b'), Enter()});
  EXPECT_EQ(Value(kOwner, 20), Text16(u"Bob", 20));
  EXPECT_EQ(Row(RowWith("Owner Name")).substr(40, 3), "Bob");

  // ORDERED_LIST: the second item moved up.
  Focus(kBootOrder);
  Type({Enter(), Scan(SCAN_DOWN), Key(u'+'), Enter()});
  EXPECT_EQ(Value(kBootOrder, 3), (std::vector<uint8_t>{2, 1, 3}));
  EXPECT_EQ(Row(RowWith("Boot Order")).substr(40, 8), "[Second]");

  // ACTION, interactive: its driver is called.
  Focus(kApply);
  Board().Forms()->MainDriver().Callbacks.clear();
  Type({Enter()});
  ASSERT_FALSE(Board().Forms()->MainDriver().Callbacks.empty());
  EXPECT_EQ(Board().Forms()->MainDriver().Callbacks[0].QuestionId, kApply);

  // RESET_BUTTON: the page's questions take the defaults of DefaultId 0.
  int Reset = RowWith("Load Defaults");
  ASSERT_GT(Reset, 0);
  UI_CONTROL *Button = nullptr;
  for (UINT32 Index = 0; Index < Controls()->ControlCount; Index++) {
    UI_CONTROL *Control = Controls()->Controls[Index];
    if (Control != nullptr && Control->ControlInfo.ControlType == CONTROL_TYPE_RESET_BUTTON) {
      ASSERT_TRUE(FrameFocusControl(Controls(), Index));
      Button = Control;
    }
  }
  ASSERT_NE(Button, nullptr);
  Type({Enter()});
  EXPECT_EQ(Value(kFanLevel, 2), (std::vector<uint8_t>{50, 0}));

  // Esc goes back to the page the link was taken from.
  Type({Esc()});
  EXPECT_EQ(App()->CurrentPage, Main_);
  EXPECT_EQ(Row(0), Centred("Sample Setup"));
}

TEST_F(TextWalkTest, EscAndTheMenuBarMoveBetweenPages) {
  Show(Main_);
  Type({Scan(SCAN_DOWN), Scan(SCAN_DOWN), Enter()});
  ASSERT_EQ(App()->CurrentPage, Advanced_);
  EXPECT_EQ(PageHistoryCount, 1u);
  Type({Scan(SCAN_DOWN), Esc()});
  EXPECT_EQ(App()->CurrentPage, Main_) << "back where the link was taken";
  EXPECT_EQ(PageHistoryCount, 0u);
  EXPECT_EQ(Attribute(3, 7), 0x7F) << "on the link still";
  EXPECT_EQ(((UI_PAGE *)App()->Pages[Advanced_])->Frames[FRAME_KIND_CONTROLS]->CurrentControl, 0u)
      << "the page left starts again at its first control";

  // The menu bar's Right: the next top-level page, the history cleared.
  Type({Scan(SCAN_DOWN), Scan(SCAN_DOWN), Enter(), Scan(SCAN_RIGHT)});
  UINT16 Health = (UINT16)App()->CurrentPage;
  EXPECT_NE(Health, Advanced_);
  EXPECT_EQ(TablePage(Health)->ParentPageId, 0);
  EXPECT_EQ(PageHistoryCount, 0u);
  EXPECT_EQ(Attribute(17, 1), 0x71) << "its entry is the current one";
}

TEST_F(TextWalkTest, EscOnATopLevelPageLeavesOnceConfirmed) {
  Show(Main_);
  Type({Esc(), Scan(SCAN_RIGHT), Enter()});
  EXPECT_EQ(App()->Exit, 0) << "No";
  EXPECT_EQ(App()->CurrentPage, Main_);
  Type({Esc(), Enter()});
  EXPECT_EQ(App()->Exit, 1) << "Yes";
}

TEST_F(TextWalkTest, TheScreenAreasAndHotKeysTakeWhatThePageLeaves) {
  Show(Advanced_);
  auto Click = [](UINT32 Column, UINT32 Row, UINT32 Event) {
    ACTION_DATA Action{};
    Action.Methods = &gActionReaderMethods;
    Action.Kind = ACTION_KIND_CLICK;
    Action.Payload.Click = {Row, Column, Event};
    return Action;
  };
  UI_OBJECT *Application = &App()->Object;
  // The key help's ninth row is Esc: back to the parent page.
  ACTION_DATA Back = Click(70, 16 + 8, 4);
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Back), EFI_SUCCESS);
  EXPECT_EQ(App()->CurrentPage, Main_);
  // The help area takes a click and does nothing.
  ACTION_DATA Help = Click(80, 5, 4);
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Help), EFI_SUCCESS);
  // The narrow layout's areas do not answer on the wide screen.
  ACTION_DATA Outside = Click(66, 2, 4);
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Outside), EFI_UNSUPPORTED);
  // A hot key of the setup table, and a lock key, are used.
  ACTION_DATA Key{};
  Key.Methods = &gActionReaderMethods;
  Key.Kind = ACTION_KIND_KEY;
  Key.Payload.Key.Key.Key.ScanCode = SCAN_F10;
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Key), EFI_SUCCESS);
  Key.Payload.Key.Key.Key.ScanCode = SCAN_NULL;
  Key.Payload.Key.EfiKey = KEY_CODE_NUM_LOCK;
  Key.Payload.Key.Key.Key.UnicodeChar = u'5';
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Key), EFI_SUCCESS);
  Key.Payload.Key.EfiKey = 0;
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Key), EFI_UNSUPPORTED);
  // The pointer's cancel button in the controls area leaves once confirmed.
  Fw().console().Input().Press(Enter(), 100 * 10000);
  ACTION_DATA Cancel = Click(10, 10, 1);
  EXPECT_EQ(Application->Methods->HandleAction(Application, &Cancel), EFI_SUCCESS);
  EXPECT_EQ(App()->Exit, 1);
}

TEST_F(TextWalkTest, AFormsetRemovedDuringTheSessionRebuildsThePages) {
  Show(Main_);
  const host::SampleFormset *Device = Board().Forms()->Find("device");
  ASSERT_NE(Device, nullptr);
  UINT16 DevicePage = 0xFFFF;
  for (UINT32 PageId = 0; PageId < App()->PageCount; PageId++) {
    if (TablePage(PageId)->HiiHandle == Device->HiiHandle) {
      DevicePage = (UINT16)PageId;
    }
  }
  ASSERT_NE(DevicePage, 0xFFFF);
  ASSERT_NE(App()->Pages[DevicePage], nullptr);
  ASSERT_EQ(Board().Forms()->DeviceDriver().Unpublish(Device->HiiHandle), EFI_SUCCESS);
  Type({Scan(SCAN_DOWN)});
  EXPECT_EQ(App()->Pages[DevicePage], nullptr) << "the removed formset's page is gone";
  EXPECT_EQ(App()->CurrentPage, Main_);
  EXPECT_EQ(Row(3).substr(3, 17), "Board information");
}

}  // namespace
}  // namespace testing_support
