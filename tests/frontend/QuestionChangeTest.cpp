// A value chosen in a control of an engine page: the variable cache at the
// question's offset and width, the owning driver's callback (CHANGING, then
// CHANGED), a driver's refusal and its EFI_NOT_FOUND, the reset-required
// rule, the clock for a time question; the hot keys; the one-second refresh
// of a question with a refresh interval.
#include <cstring>
#include <string>
#include <vector>

#include "browser/controls/ControlData.h"
#include "engine/core/EngineState.h"
#include "engine/vars/VariableCache.h"
#include "frontend/FrontEndTest.h"
#include "frontend/bind/Binding.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "host/board/SampleForms.h"
#include "protocol/HiiConfigAccess.h"

namespace frontend_tests {
namespace {

#define FORM_ADVANCED 10002
#define QUESTION_MODE 0x200      // one-of, 1 byte at 0, interactive
#define QUESTION_TURBO 0x201     // checkbox, 1 byte at 1, reset required
#define QUESTION_FAN 0x202       // numeric, 2 bytes at 2
#define QUESTION_OWNER 0x204     // string, 10 characters at 20
#define QUESTION_COUNTER 0x209   // numeric, 4 bytes at 52, refresh interval 2 s

class QuestionChangeTest : public FrontEndTest {
 protected:
  host::ConfigAccessDriver &Driver() { return Board().Forms()->MainDriver(); }

  // Shows the Advanced form's page; answers its node.
  static GUI_NODE *EnterAdvanced() {
    GUI_NODE *Page = FindFormPageNodeByForm(FORM_ADVANCED);
    if (Page != nullptr) {
      EnterFormPage((UINT16)Page->Item->PageId);
    }
    return Page;
  }

  // The value node of a question on the page.
  static GUI_NODE *ValueNode(GUI_NODE *Page, UINT16 QuestionId) {
    for (GUI_NODE *Node = Page; Node != nullptr; Node = GuiNodeNext(Node, Page, FALSE)) {
      if (GuiNodeHasItem(Node) && Node->Item->Source == ITEM_SOURCE_ENGINE &&
          Node->Item->ItemKind == ITEM_KIND_VALUE && Node->Item->Data != nullptr &&
          ((CONTROL_INFO *)Node->Item->Data)->QuestionId == QuestionId) {
        return Node;
      }
    }
    return nullptr;
  }

  static CONTROL_INFO *Question(GUI_NODE *Node) { return (CONTROL_INFO *)Node->Item->Data; }

  static void Activate(GUI_NODE *Node, VOID *Value) {
    CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
    OnWidgetEvent((UINT64)(UINTN)Node->Item, &Event, Value);
  }

  // The cached bytes of the question.
  static std::vector<uint8_t> Cached(GUI_NODE *Node) {
    CONTROL_INFO *Control = Question(Node);
    std::vector<uint8_t> Bytes(ControlValueWidth(Control));
    GetVariableValue(Control->VariableIndex, ControlVarOffset(Control), (UINT32)Bytes.size(), Bytes.data(), FALSE);
    return Bytes;
  }

  // The option index of a one-of value node's option of that value.
  static UINT32 OptionIndex(GUI_NODE *Node, UINT64 Value) {
    const ONE_OF_OPTION_LIST *Options = (const ONE_OF_OPTION_LIST *)Node->Item->OptionList;
    for (UINT32 Index = 0; Options != nullptr && Index < Options->Count; Index++) {
      if (Options->Entries[Index].Value == Value) {
        return Index;
      }
    }
    return 0xFFFF;
  }

  // The actions the driver saw for a question since the last Forget.
  std::vector<EFI_BROWSER_ACTION> Actions(UINT16 QuestionId) {
    std::vector<EFI_BROWSER_ACTION> Seen;
    for (const host::ConfigCallbackRecord &Call : Driver().Callbacks) {
      if (Call.QuestionId == QuestionId &&
          (Call.Action == EFI_BROWSER_ACTION_CHANGING || Call.Action == EFI_BROWSER_ACTION_CHANGED)) {
        Seen.push_back(Call.Action);
      }
    }
    return Seen;
  }
  void Forget() { Driver().Callbacks.clear(); }
};

using Acts = std::vector<EFI_BROWSER_ACTION>;

// An interactive one-of: the driver's answer decides whether the choice
// stays in the cache and whether it hears CHANGED; a choice beyond the
// option list is nothing.  A reset-required question raises the flag only
// when the change went through.
TEST_F(QuestionChangeTest, AOneOfChoiceReachesTheCacheAndTheDriver) {
  struct Case {
    const char *Name;
    EFI_STATUS Answer;
    bool Kept;  // the choice stays in the cache
    Acts Seen;
    UINT8 Reset;
  };
  const Case Cases[] = {
      {"accepted", EFI_SUCCESS, true, {EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, 1},
      {"refused", EFI_ACCESS_DENIED, false, {EFI_BROWSER_ACTION_CHANGING}, 0},
      {"no callback of its own", EFI_NOT_FOUND, true, {EFI_BROWSER_ACTION_CHANGING}, 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Before, After;
    UINT8 Reset = 0;
    Acts Seen;
    ASSERT_EQ(RunSessionOnce([&] {
                GUI_NODE *Page = EnterAdvanced();
                ASSERT_NE(Page, nullptr);
                GUI_NODE *Mode = ValueNode(Page, QUESTION_MODE);
                ASSERT_NE(Mode, nullptr);
                ASSERT_EQ(Mode->NodeType, (UINT32)NODE_TYPE_COMBO_BOX);
                // The flag of the row's question, for the reset rule.
                Question(Mode)->Flags |= CONTROL_FLAG_RESET_REQUIRED;
                Before = Cached(Mode);
                Driver().CallbackStatus = C.Answer;
                Forget();
                ResetRequiredFlag = 0;
                UINT32 Beyond = 100;
                Activate(Mode, &Beyond);
                EXPECT_EQ(Cached(Mode), Before) << "an index beyond the options changes nothing";
                EXPECT_TRUE(Actions(QUESTION_MODE).empty());
                UINT32 Index = OptionIndex(Mode, Before[0] == 0 ? 1 : 0);
                ASSERT_NE(Index, 0xFFFFu);
                Activate(Mode, &Index);
                After = Cached(Mode);
                Seen = Actions(QUESTION_MODE);
                Reset = ResetRequiredFlag;
                ResetRequiredFlag = 0;
                Question(Mode)->Flags &= ~CONTROL_FLAG_RESET_REQUIRED;
                Driver().CallbackStatus = EFI_SUCCESS;
              }),
              EFI_SUCCESS);
    ASSERT_EQ(Before.size(), 1u);
    EXPECT_EQ(After, std::vector<uint8_t>{(uint8_t)(C.Kept ? Before[0] ^ 1 : Before[0])});
    EXPECT_EQ(Seen, C.Seen);
    EXPECT_EQ(Reset, C.Reset);
  }
}

// Questions without a callback of their own: the value at the question's
// offset and width, nothing beside it; a reset-required checkbox raises the
// flag; a string is cut to its length.
TEST_F(QuestionChangeTest, ACheckboxANumberAndATextAreWrittenAtTheirWidth) {
  std::vector<uint8_t> Turbo, Fan, Owner, Neighbours;
  UINT8 Reset = 0;
  ASSERT_EQ(RunSessionOnce([&] {
              GUI_NODE *Page = EnterAdvanced();
              ASSERT_NE(Page, nullptr);
              GUI_NODE *TurboNode = ValueNode(Page, QUESTION_TURBO);
              GUI_NODE *FanNode = ValueNode(Page, QUESTION_FAN);
              GUI_NODE *OwnerNode = ValueNode(Page, QUESTION_OWNER);
              ASSERT_TRUE(TurboNode != nullptr && FanNode != nullptr && OwnerNode != nullptr);
              EXPECT_EQ(TurboNode->NodeType, (UINT32)NODE_TYPE_TOGGLE);
              EXPECT_EQ(FanNode->NodeType, (UINT32)NODE_TYPE_EDIT);
              ResetRequiredFlag = 0;
              UINT8 Off = 0;
              Activate(TurboNode, &Off);
              Reset = ResetRequiredFlag;
              ResetRequiredFlag = 0;
              UINT64 Level = 0x1234;
              Activate(FanNode, &Level);
              Activate(OwnerNode, (VOID *)u"A name far beyond ten");
              Turbo = Cached(TurboNode);
              Fan = Cached(FanNode);
              Owner = Cached(OwnerNode);
              // Bytes 4 to 5: between the number and the text.
              Neighbours.resize(2);
              GetVariableValue(Question(FanNode)->VariableIndex, 4, 2, Neighbours.data(), FALSE);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Turbo, std::vector<uint8_t>{0});
  EXPECT_EQ(Reset, 1) << "the checkbox requires a reset";
  EXPECT_EQ(Fan, (std::vector<uint8_t>{0x34, 0x12}));
  ASSERT_EQ(Owner.size(), 20u);
  EXPECT_EQ(std::u16string((const char16_t *)Owner.data(), 10), u"A name far");
  EXPECT_EQ(Neighbours, (std::vector<uint8_t>{0, 0})) << "nothing written past the number's width";
}

// The hot keys reach the table's handlers: Ctrl+F10 is no F10; F10 asks to
// save and leave, and Enter (yes) ends the session with the change saved.
TEST_F(QuestionChangeTest, F10SavesTheChangeAndLeavesButNotWithCtrlHeld) {
  host::KeyStroke CtrlF10 = host::KeyStroke::Scan(SCAN_F10);
  CtrlF10.ShiftState = EFI_LEFT_CONTROL_PRESSED;
  int Turns = 0;
  bool SessionLived = false;
  // F10 opens the save review, whose Ok saves and resets.
  host::ScenarioResult Result = Fw().RunScenario([&] { RunSession([&](int Turn) {
    Turns = Turn;
    if (Turn == 1) {
      GUI_NODE *Page = EnterAdvanced();
      GUI_NODE *Fan = Page != nullptr ? ValueNode(Page, QUESTION_FAN) : nullptr;
      if (Fan == nullptr) {
        ADD_FAILURE() << "no fan level row";
        return true;
      }
      UINT64 Level = 45;
      Activate(Fan, &Level);
      Keys().Press(CtrlF10, kSecond / 2);
      Keys().Press(host::KeyStroke::Scan(SCAN_F10), 2 * kSecond);
      Keys().Press(host::KeyStroke::Enter(), 5 * kSecond / 2);
    }
    if (Keys().Pending() == 2) {
      SessionLived = true;  // Ctrl+F10 read, the session's loop still turns
    }
    return Turn > 100000;  // the keys should have ended it long before
  }); });
  EXPECT_TRUE(Result.Reset) << "F10 and Enter save and reset";
  ResetRequiredFlag = 0;
  SetupSessionActive = 0;
  EXPECT_LT(Turns, 100000) << "F10 and Enter leave the session";
  EXPECT_TRUE(SessionLived) << "Ctrl+F10 leaves the session running";
  const std::vector<uint8_t> &Setup = Driver().Buffer(host::SampleForms::kSetupStoreGuid, u"Setup");
  ASSERT_GE(Setup.size(), 4u);
  EXPECT_EQ(Setup[2], 45) << "the saved fan level";
}

// The shown page's one-second tick re-reads a question of a 2-second
// refresh interval from its driver every second.
TEST_F(QuestionChangeTest, ARefreshQuestionFollowsItsDriver) {
  std::vector<uint8_t> Seen;
  uint64_t Start = 0;
  EFI_STATUS Status = RunSession([&](int Turn) {
    static GUI_NODE *Counter;
    uint64_t Now = Fw().clock().Now();
    if (Turn == 1) {
      Start = Now;
      GUI_NODE *Page = EnterAdvanced();
      Counter = Page != nullptr ? ValueNode(Page, QUESTION_COUNTER) : nullptr;
      if (Counter == nullptr) {
        ADD_FAILURE() << "no counter row";
        return true;
      }
      EXPECT_EQ(Counter->Item->RefreshReload, 1) << "every second";
      std::vector<uint8_t> &Store = Driver().Buffer(host::SampleForms::kSetupStoreGuid, u"Setup");
      Store[52] = 0x5A;
      return false;
    }
    if (Now - Start >= 3 * kSecond) {
      Seen = Cached(Counter);
      return true;
    }
    return false;
  });
  EXPECT_EQ(Status, EFI_SUCCESS);
  EXPECT_EQ(Seen, (std::vector<uint8_t>{0x5A, 0, 0, 0}));
}

// A stored value that is none of the options: the display takes the
// standard default (option "On", value 1) and stores it, as the session's
// next save would write it.
TEST_F(QuestionChangeTest, AValueOfNoOptionShowsAndStoresTheDefault) {
  std::vector<uint8_t> Stored;
  UINT64 Shown = 0xFF;
  UINT32 ShownSize = 0;
  UINT32 DefaultIndex = 0xFFFF;
  ASSERT_EQ(RunSessionOnce([&] {
              GUI_NODE *Page = EnterAdvanced();
              ASSERT_NE(Page, nullptr);
              GUI_NODE *Mode = ValueNode(Page, QUESTION_MODE);
              ASSERT_NE(Mode, nullptr);
              CONTROL_INFO *Control = Question(Mode);
              UINT8 Stray = 7;
              ASSERT_EQ(SetVariableValue(Control->VariableIndex, ControlVarOffset(Control), 1, &Stray), EFI_SUCCESS);
              VOID *Data = nullptr;
              FetchBoundData(Mode->Item, &Data, &ShownSize);
              ASSERT_NE(Data, nullptr);
              std::memcpy(&Shown, Data, sizeof(Shown));
              gBS->FreePool(Data);
              Stored = Cached(Mode);
              DefaultIndex = OptionIndex(Mode, 1);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Stored, std::vector<uint8_t>{1});
  EXPECT_EQ(ShownSize, 8u) << "the option index as 8 bytes";
  EXPECT_EQ(Shown, DefaultIndex);
}

}  // namespace
}  // namespace frontend_tests
