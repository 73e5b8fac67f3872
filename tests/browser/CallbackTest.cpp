// Driver callbacks: what a driver is called with and what the cache holds
// after its answer, the action requests it returns, refresh groups it
// signals, and what it may do from inside its callback.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/SessionTest.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/vars/VariableCache.h"
#include "frontend/pages/FormPages.h"
#include "frontend/setup/ExitRequests.h"
#include "host/hii/ConfigRouting.h"
#include "host/rt/Variables.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

const EFI_GUID kRefreshGroup = {0x2C8E4A61, 0x9B07, 0x4D35, {0xA1, 0x6E, 0x53, 0x0F, 0xC4, 0x92, 0x7B, 0xD8}};
constexpr size_t kStoreSize = 24;
// Question ids: every kind on the first form, a refreshed one on the second.
enum : UINT16 {
  kOneOf = 1, kCheckbox, kNumeric, kString, kToSecond, kAction, kList, kOnSecond, kRefreshed, kToFirst
};
// Offsets in the store.
enum : UINT16 { oOneOf = 0, oCheckbox = 1, oNumeric = 2, oString = 4, oList = 10, oSkipped = 13, oSecond = 14,
                oRefreshed = 15 };

host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset, uint8_t Flags = EFI_IFR_FLAG_CALLBACK) {
  host::IfrQuestion Question;
  Question.Prompt = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = 1;
  Question.VarStoreInfo = Offset;
  Question.Flags = Flags;
  return Question;
}

// Form 1 links to form 2 and form 2 back to form 1.
IfrBuilder CallbackFormset() {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, kStoreSize, "Cb");
  B.Form(1, 1);
  B.OneOf(Q(kOneOf, oOneOf), EFI_IFR_TYPE_NUM_SIZE_8);
  for (uint8_t Value : {0, 1, 2}) {
    B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, Value);
  }
  B.Close();
  B.Checkbox(Q(kCheckbox, oCheckbox), 0);
  B.Numeric(Q(kNumeric, oNumeric), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1);
  B.String(Q(kString, oString), 0, 3);
  B.Ref(Q(kToSecond, 0, 0), 2);
  B.Action(Q(kAction, 0), 2);
  B.OrderedList(Q(kList, oList), 3);
  for (uint8_t Value : {1, 2, 3}) {
    B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, Value);
  }
  B.Close();
  B.Numeric(Q(RETRIEVE_SKIPPED_QUESTION_ID, oSkipped), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  B.Close();
  B.Form(2, 1);
  B.Numeric(Q(kOnSecond, oSecond, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Numeric(Q(kRefreshed, oRefreshed), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  B.RefreshId(kRefreshGroup);
  B.Close();
  B.Ref(Q(kToFirst, 0, 0), 1);
  B.Close();
  B.Close();
  return B;
}

class CallbackTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    UseEngineBlob();
    Store().assign(kStoreSize, 0);
    Handle_ = Publish(CallbackFormset(), 1,
                      {{1, u"Test"}, {2, host::ConfigHeader(kTestVarstoreGuid, u"Cb", Driver().DevicePath()) +
                                           u"&OFFSET=0&WIDTH=1&VALUE=07"}});
    ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
    ASSERT_NE(Question(kOneOf), nullptr);
    Variable_ = Question(kOneOf)->VariableIndex;
    GuiCurrentPageId = Question(kOneOf)->PageId;
  }
  void TearDown() override {
    GuiCurrentPageId = 0;
    GuiExitRequest = GUI_EXIT_NONE;
    SessionActionRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
    SessionTest::TearDown();
  }
  std::vector<uint8_t> &Store() { return Driver().Buffer(kTestVarstoreGuid, u"Cb"); }
  uint8_t CachedByte(UINT16 Offset) {
    uint8_t Byte = 0xEE;
    GetVariableValue(Variable_, Offset, 1, &Byte, FALSE);
    return Byte;
  }
  // The front end's change of a question: old value kept, new one cached,
  // then the callback.
  EFI_STATUS Change(UINT16 QuestionId, UINT16 Offset, uint8_t NewValue) {
    SaveControlPreviousValue(Question(QuestionId));
    EXPECT_EQ(SetVariableValue(Variable_, Offset, 1, &NewValue), EFI_SUCCESS);
    return RunControlCallback(Question(QuestionId), QuestionId, ENGINE_ACTION_CHANGE);
  }
  std::vector<EFI_BROWSER_ACTION> Actions() {
    std::vector<EFI_BROWSER_ACTION> List;
    for (const host::ConfigCallbackRecord &Call : Driver().Callbacks) {
      List.push_back(Call.Action);
    }
    return List;
  }
  EFI_HII_HANDLE Handle_ = nullptr;
  UINT32 Variable_ = 0;
};

constexpr EFI_BROWSER_ACTION kChanging = EFI_BROWSER_ACTION_CHANGING;
constexpr EFI_BROWSER_ACTION kChanged = EFI_BROWSER_ACTION_CHANGED;

// The user changes the one-of from 0 to 2; the driver answers.
TEST_F(CallbackTest, TheDriversAnswerToAChangeDecidesWhatTheCacheHolds) {
  struct Case {
    const char *Name;
    EFI_STATUS Answer;
    int ChangeTo;  // < 0: the value is left as given
    EFI_STATUS Result;
    uint8_t Cached;
    std::vector<EFI_BROWSER_ACTION> Calls;
  } Cases[] = {
      {"accepted", EFI_SUCCESS, -1, EFI_SUCCESS, 2, {kChanging, kChanged}},
      {"changed by the driver", EFI_SUCCESS, 1, EFI_SUCCESS, 1, {kChanging, kChanged}},
      {"not handled counts as accepted", EFI_NOT_FOUND, -1, EFI_NOT_FOUND, 2, {kChanging}},
      {"refused", EFI_UNSUPPORTED, -1, EFI_UNSUPPORTED, 0, {kChanging}},
  };
  for (const Case &C : Cases) {
    SetCache(Variable_, {0});
    Driver().Callbacks.clear();
    uint8_t SeenInCache = 0xEE;
    std::vector<uint8_t> SeenValues;
    Driver().OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *Value,
                              host::ConfigCallbackAnswer &Answer) {
      SeenValues.push_back(Value->u8);
      if (Call.Action == kChanging) {
        SeenInCache = CachedByte(oOneOf);
        Answer.Status = C.Answer;
        if (C.ChangeTo >= 0) {
          Value->u8 = (uint8_t)C.ChangeTo;
        }
      }
    };
    EXPECT_EQ(Change(kOneOf, oOneOf, 2), C.Result) << C.Name;
    EXPECT_EQ(CachedByte(oOneOf), C.Cached) << C.Name;
    EXPECT_EQ(Actions(), C.Calls) << C.Name;
    EXPECT_EQ(SeenInCache, 0) << C.Name << ": the old value stands while the driver decides";
    ASSERT_FALSE(SeenValues.empty());
    EXPECT_EQ(SeenValues[0], 2) << C.Name;
    if (SeenValues.size() > 1) {
      EXPECT_EQ(SeenValues[1], C.Cached) << C.Name << ": CHANGED carries the value kept";
    }
    EXPECT_EQ(Driver().Callbacks[0].Type, EFI_IFR_TYPE_NUM_SIZE_8);
    EXPECT_EQ(CurrentCallbackHandle, nullptr) << C.Name << ": the context is popped";
  }
}

TEST_F(CallbackTest, EachQuestionKindIsPassedWithItsType) {
  SetCache(Variable_, {0, 1, 0x34, 0x12, 'a', 0, 'b', 0, 0, 0, 3, 1, 2});
  struct Case {
    UINT16 QuestionId;
    UINT8 Type;
    std::vector<uint8_t> Value;  // the first bytes of the value
  } Cases[] = {
      {kOneOf, EFI_IFR_TYPE_NUM_SIZE_8, {0}},     {kCheckbox, EFI_IFR_TYPE_BOOLEAN, {1}},
      {kNumeric, EFI_IFR_TYPE_NUM_SIZE_16, {0x34, 0x12}}, {kToSecond, EFI_IFR_TYPE_REF, {0, 0}},
      {kAction, EFI_IFR_TYPE_OTHER, {2, 0}},      {kList, EFI_IFR_TYPE_BUFFER, {3, 1, 2}},
  };
  for (const Case &C : Cases) {
    Driver().Callbacks.clear();
    RunControlCallback(Question(C.QuestionId), C.QuestionId, ENGINE_ACTION_RETRIEVE);
    ASSERT_EQ(Driver().Callbacks.size(), 1u) << C.QuestionId;
    EXPECT_EQ(Driver().Callbacks[0].Type, C.Type) << C.QuestionId;
    EXPECT_EQ(std::vector<uint8_t>((uint8_t *)&Driver().Callbacks[0].Value,
                                   (uint8_t *)&Driver().Callbacks[0].Value + C.Value.size()),
              C.Value)
        << C.QuestionId;
  }
  Driver().Callbacks.clear();
  RunControlCallback(Question(kNumeric), kNumeric, ENGINE_ACTION_FORM_OPEN);
  EXPECT_EQ(Driver().Callbacks[0].Type, EFI_IFR_TYPE_UNDEFINED);
  EXPECT_EQ(RunControlCallback(Question(kNumeric), kNumeric, 99), EFI_UNSUPPORTED);
}

// A string passes as a temporary token in every language; the driver's text
// comes back bounded to the question's width and the token is emptied.
TEST_F(CallbackTest, AStringGoesOutAsATokenAndComesBackBounded) {
  SetCache(Variable_, {0, 0, 0, 0, 'a', 0, 'b', 0, 0, 0});
  EFI_STRING_ID Token = 0;
  Driver().OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *Value,
                            host::ConfigCallbackAnswer &) {
    if (Call.Action == kChanging) {
      EXPECT_EQ(Call.Text, u"ab");
      Token = Value->string;
      Driver().SetText(Token, u"WXYZ");
    }
  };
  SaveControlPreviousValue(Question(kString));
  ASSERT_EQ(RunControlCallback(Question(kString), kString, ENGINE_ACTION_CHANGE), EFI_SUCCESS);
  EXPECT_EQ(Actions(), (std::vector<EFI_BROWSER_ACTION>{kChanging, kChanged}));
  std::vector<uint8_t> Cached = Cache(Variable_);
  EXPECT_EQ(std::vector<uint8_t>(Cached.begin() + oString, Cached.begin() + oString + 6),
            (std::vector<uint8_t>{'W', 0, 'X', 0, 0, 0}));
  EXPECT_EQ(Driver().Text(Token), u"") << "the token is emptied again";
}

struct RequestCase {
  const char *Name;
  EFI_BROWSER_ACTION_REQUEST Request;
  UINT8 Exit;
  EFI_BROWSER_ACTION_REQUEST Session;
};

class ActionRequestTest : public CallbackTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(ActionRequestTest, ASessionRequestGoesToTheFrontEnd) {
  Driver().CallbackRequest = GetParam().Request;
  ASSERT_EQ(Change(kOneOf, oOneOf, 2), EFI_SUCCESS);
  EXPECT_EQ(GuiExitRequest, GetParam().Exit);
  EXPECT_EQ(SessionActionRequest, GetParam().Session);
  EXPECT_EQ(CachedByte(oOneOf), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ActionRequestTest,
    ::testing::Values(RequestCase{"Reset", EFI_BROWSER_ACTION_REQUEST_RESET, GUI_EXIT_RESET,
                                  EFI_BROWSER_ACTION_REQUEST_RESET},
                      RequestCase{"Submit", EFI_BROWSER_ACTION_REQUEST_SUBMIT, GUI_EXIT_SAVE,
                                  EFI_BROWSER_ACTION_REQUEST_SUBMIT},
                      RequestCase{"Exit", EFI_BROWSER_ACTION_REQUEST_EXIT, GUI_EXIT_DISCARD,
                                  EFI_BROWSER_ACTION_REQUEST_EXIT},
                      RequestCase{"Unknown", 42, GUI_EXIT_NONE, EFI_BROWSER_ACTION_REQUEST_NONE}),
    [](const ::testing::TestParamInfo<RequestCase> &Info) { return std::string(Info.param.Name); });

TEST_F(CallbackTest, FormDiscardKeepsTheAnswerOutAndGivesThePageItsStoredValuesBack) {
  Store()[oNumeric] = 0x55;
  SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
  uint16_t Edited = 0x1234;
  ASSERT_EQ(SetVariableValue(Variable_, oNumeric, 2, &Edited), EFI_SUCCESS);
  Driver().OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                            host::ConfigCallbackAnswer &Answer) {
    if (Call.Action == kChanging) {
      Answer.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD;
    }
  };
  ASSERT_EQ(Change(kOneOf, oOneOf, 2), EFI_SUCCESS);
  EXPECT_EQ(CachedByte(oOneOf), 0) << "not written back";
  EXPECT_EQ(CachedByte(oNumeric), 0x55) << "the stored value again";
  EXPECT_TRUE(Driver().Configurations.empty()) << "nothing is written";
}

// Form 1 links to form 2, form 2 back to form 1: every question of both is
// written once.
TEST_F(CallbackTest, FormSubmitWritesEachLinkedPageOnce) {
  std::vector<uint8_t> Edited(kStoreSize, 0);
  Edited[oSecond] = 0x77;
  Edited[oNumeric] = 0x11;
  SetCache(Variable_, Edited);
  Driver().OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                            host::ConfigCallbackAnswer &Answer) {
    if (Call.Action == kChanging) {
      Answer.Request = EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
    }
  };
  ASSERT_EQ(Change(kOneOf, oOneOf, 2), EFI_SUCCESS);
  // First form: one-of, checkbox, numeric, string, list, the skipped
  // numeric; second: two numerics.
  EXPECT_EQ(Driver().Configurations.size(), 8u);
  EXPECT_EQ(Store()[oSecond], 0x77);
  EXPECT_EQ(Store()[oNumeric], 0x11);
  EXPECT_EQ(Store()[oOneOf], 0) << "the value of the callback in progress is written back after the submit";
  EXPECT_EQ(CachedByte(oOneOf), 2);
}

TEST_F(CallbackTest, SessionStartsAndEndsReachEveryInteractiveQuestion) {
  SendActionToAllControls(ENGINE_ACTION_RETRIEVE);
  std::vector<UINT16> Retrieved;
  for (const host::ConfigCallbackRecord &Call : Driver().Callbacks) {
    EXPECT_EQ(Call.Action, (EFI_BROWSER_ACTION)EFI_BROWSER_ACTION_RETRIEVE);
    Retrieved.push_back(Call.QuestionId);
  }
  EXPECT_EQ(Retrieved, (std::vector<UINT16>{kOneOf, kCheckbox, kNumeric, kString, kAction, kList, kRefreshed}))
      << "the board's skipped question and the plain ones are left out";
  EXPECT_EQ(InCallbackFlag, 0);

  Driver().Callbacks.clear();
  SendActionToAllControls(ENGINE_ACTION_FORM_OPEN);
  ASSERT_EQ(Driver().Callbacks.size(), 8u) << "FORM_OPEN reaches the skipped question too";
  for (const host::ConfigCallbackRecord &Call : Driver().Callbacks) {
    EXPECT_EQ(Call.Type, EFI_IFR_TYPE_UNDEFINED);
  }
}

TEST_F(CallbackTest, ADriverSignallingItsRefreshGroupHasTheValueReadAgainAndCalledBack) {
  SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
  Store()[oRefreshed] = 0x42;
  ASSERT_EQ(Driver().SignalGroup(kRefreshGroup), EFI_SUCCESS);
  EXPECT_EQ(CachedByte(oRefreshed), 0x42);
  ASSERT_EQ(Actions(), (std::vector<EFI_BROWSER_ACTION>{kChanging, kChanged}));
  EXPECT_EQ(Driver().Callbacks[0].QuestionId, kRefreshed);
  EXPECT_EQ(Driver().Callbacks[0].Value.u8, 0x42);

  // A removed formset's refresh event is closed with it.
  ASSERT_EQ(RefreshEventCount, 1u);
  ASSERT_EQ(RemoveFormsetPages(Handle_), EFI_SUCCESS);
  EXPECT_EQ(RefreshEventCount, 0u);
}

// From inside its callback a driver replaces its formset: the change is only
// queued, and the next turn applies it with the same page ids.
TEST_F(CallbackTest, AFormsetReplacedFromInsideACallbackIsAppliedOnTheNextTurn) {
  UINT16 Page = Question(kOneOf)->PageId;
  Driver().OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                            host::ConfigCallbackAnswer &) {
    if (Call.Action == kChanging) {
      EXPECT_EQ(Driver().Update(Handle_, Replacement(CallbackFormset())), EFI_SUCCESS);
    }
  };
  ASSERT_EQ(Change(kOneOf, oOneOf, 2), EFI_SUCCESS);
  EXPECT_EQ(PackageNotificationCount(), 2u);
  EXPECT_EQ(HandleOfPage(Page), Handle_) << "nothing applied inside the callback";
  Driver().OnCallback = nullptr;

  ApplyPackageNotifications();
  ASSERT_NE(Question(kOneOf), nullptr);
  EXPECT_EQ(Question(kOneOf)->PageId, Page);
  EXPECT_EQ(TablePageCount(), 3u);
  EXPECT_EQ(CachedByte(oOneOf), 2) << "the cache keeps the session's edits";
}

TEST_F(CallbackTest, TheCallbackContextIsBoundedAndBalanced) {
  SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
  for (int Depth = 0; Depth < CALLBACK_CONTEXT_DEPTH; Depth++) {
    ASSERT_EQ(PushCallbackContext(Handle_, (UINT32)Depth), EFI_SUCCESS);
  }
  EXPECT_EQ(PushCallbackContext(Handle_, 99), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(CurrentCallbackVariable, (UINT32)CALLBACK_CONTEXT_DEPTH - 1);
  EXPECT_EQ(RunControlCallback(Question(kNumeric), kNumeric, ENGINE_ACTION_RETRIEVE), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(Driver().Callbacks.empty()) << "a call without its context is skipped";
  for (int Depth = 0; Depth < CALLBACK_CONTEXT_DEPTH; Depth++) {
    PopCallbackContext();
  }
  EXPECT_EQ(CurrentCallbackHandle, nullptr);

  // Errors pop what they pushed.
  Driver().CallbackStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(RunControlCallback(Question(kNumeric), kNumeric, ENGINE_ACTION_RETRIEVE), EFI_DEVICE_ERROR);
  EXPECT_EQ(CurrentCallbackHandle, nullptr);
  CONTROL_INFO Orphan = *Question(kNumeric);
  Orphan.HiiHandle = (EFI_HII_HANDLE)&Orphan;
  EXPECT_NE(RunControlCallback(&Orphan, kNumeric, ENGINE_ACTION_RETRIEVE), EFI_SUCCESS) << "no driver";
  EXPECT_EQ(CurrentCallbackHandle, nullptr);
}

TEST_F(CallbackTest, AnActionRoutesItsConfigurationToItsDriver) {
  ASSERT_EQ(RunActionConfig(Question(kAction)), EFI_SUCCESS);
  ASSERT_EQ(Driver().Configurations.size(), 1u);
  EXPECT_EQ(Store()[0], 7);
  EXPECT_EQ(RunActionConfig(Question(kNumeric)), EFI_SUCCESS) << "nothing to route";
  EXPECT_EQ(Driver().Configurations.size(), 1u);
  EXPECT_EQ(RunActionConfig(nullptr), EFI_UNSUPPORTED);
}

// A variable the store does not hold yet is written whole from the cache.
TEST_F(CallbackTest, SubmittingAVariableAbsentFromNvramWritesItFromTheCache) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(2), 1, 1);
  B.VarstoreEfi(1, kTestVarstoreGuid, 7, 12, "Absent");
  B.Form(1, 1);
  B.Numeric(Q(1, 8, 0), EFI_IFR_TYPE_NUM_SIZE_32, 0, 0xFFFFFFFF, 1);
  B.Close();
  B.Close();
  Publish(B, 2);
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  CONTROL_INFO *Control = nullptr;
  for (UINTN PageId = 1; PageId < TablePageCount() && Control == nullptr; PageId++) {
    if (Page((UINT16)PageId)->FormId == 1 && TablePageIdInfo(Page((UINT16)PageId)->PageIdIndex)->FormsetGuid.Data4[7] == 2) {
      Control = TablePageControl(Page((UINT16)PageId), 0);
    }
  }
  ASSERT_NE(Control, nullptr);
  UINT32 Value = 0xA1B2C3D4;
  ASSERT_EQ(AccessCacheValue(TRUE, gVariableCache, Control->VariableIndex, 8, 4, &Value), EFI_SUCCESS);
  ASSERT_EQ(SubmitPage(Control->PageId), EFI_SUCCESS);
  std::vector<uint8_t> Stored;
  ASSERT_TRUE(Fw().variables().Read(u"Absent", kTestVarstoreGuid, &Stored));
  EXPECT_EQ(Stored, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}));
}

}  // namespace
}  // namespace testing_support
