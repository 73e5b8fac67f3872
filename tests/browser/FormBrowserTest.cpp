// The engine's Form Browser2 as other drivers use it once the driver runs
// on the sample board: SendForm over a few handles, refused while a session
// runs, and BrowserCallback from inside a driver's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "browser/BrowserTest.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/expr/Expression.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/vars/VariableCache.h"

#include "host/board/SampleForms.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/TextConsole.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/hii/ForeignFormBrowser.h"
#include "host/ifr/IfrBuilder.h"
#include "host/console/KeyInput.h"
#include "host/rt/Variables.h"
#include "support/DriverTest.h"
#include "support/GuiSession.h"

namespace testing_support {
namespace {

const EFI_GUID kDataGuid = {0x0D5E3F71, 0x2B49, 0x4C86, {0x9A, 0x13, 0x7E, 0x60, 0xC2, 0x48, 0xB5, 0x1D}};
const EFI_GUID kNamesGuid = {0x1E6F4082, 0x3C5A, 0x4D97, {0xAB, 0x24, 0x8F, 0x71, 0xD3, 0x59, 0xC6, 0x2E}};
const EFI_GUID kEfiGuid = {0x2F705193, 0x4D6B, 0x4EA8, {0xBC, 0x35, 0x90, 0x82, 0xE4, 0x6A, 0xD7, 0x3F}};
const EFI_GUID kOwnerFormset = {0x3081A2B4, 0x5E7C, 0x4FB9, {0xCD, 0x46, 0xA1, 0x93, 0xF5, 0x7B, 0xE8, 0x40}};
enum : EFI_QUESTION_ID { kOnBuffer = 1, kOnNames = 2, kOnEfi = 3 };
// What a session answers that the user left.
constexpr EFI_STATUS kSessionEnded = EFI_SUCCESS;
constexpr EFI_STRING_ID kLevelName = 3;
constexpr uint64_t kSecond = 10000000;

host::IfrQuestion Q(EFI_QUESTION_ID Id, EFI_VARSTORE_ID Store, uint16_t Info) {
  host::IfrQuestion Question;
  Question.Prompt = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = Store;
  Question.VarStoreInfo = Info;
  Question.Flags = EFI_IFR_FLAG_CALLBACK;
  return Question;
}

std::vector<uint8_t> OwnerFormset() {
  host::IfrBuilder B;
  B.FormSet(kOwnerFormset, 1, 1);
  B.Varstore(kDataGuid, 1, 8, "Data");
  B.VarstoreNameValue(2, kNamesGuid);
  B.VarstoreEfi(3, kEfiGuid, 7, 4, "EfiData");
  B.Form(1, 1);
  B.Numeric(Q(kOnBuffer, 1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Numeric(Q(kOnNames, 2, kLevelName), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Numeric(Q(kOnEfi, 3, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();
  B.Close();
  return host::IfrBuilder::PackageList(
      TestFormsetGuid(0x31), {B.FormPackage(), host::IfrBuilder::StringPackage("en-US", {{1, u"Owner"}, {kLevelName, u"Level"}})});
}

std::vector<std::string> gBoxes;
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gBoxes.push_back(host::ToAscii(Title) + ": " + host::ToAscii(Message) + " (" + std::to_string(Type) + ")");
  return EFI_SUCCESS;
}

class FormBrowserTest : public DriverTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.TextConsole = false;  // the consoles are connected once the driver runs
    Options.KeyInput = false;
    Options.ConsoleControl = false;
    return Options;
  }
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_EQ(StartDriver(), EFI_SUCCESS);
    // The consoles arrive: the POST screen is set up then, not by SendForm.
    host::GraphicsOutputDevice &Display = Fw().console().Graphics();
    Display.SetEdid(host::GraphicsOutputDevice::MakeEdid(1920, 1080));
    Display.Install();
    Fw().console().Control().SetGraphicsPresent(true);
    Fw().console().Control().Install();
    Fw().console().InstallOutput();
    Fw().console().Input().Install();
    ASSERT_NE(ConsoleControl, nullptr);
    static const EFI_GUID PathGuid = {0x41923C5D, 0x6F8E, 0x40CA, {0xDE, 0x57, 0xB2, 0xA4, 0x06, 0x8C, 0xF9, 0x51}};
    Owner_ = std::make_unique<host::ConfigAccessDriver>(Fw(), PathGuid);
    Owner_->Buffer(kDataGuid, u"Data") = {1, 2, 3, 4, 5, 6, 7, 8};
    Owner_->Names()[u"Level"] = {9};
    Fw().variables().Put(u"EfiData", kEfiGuid, 7, {1, 2, 3, 4});
    Handle_ = Owner_->Publish(OwnerFormset());
    ASSERT_NE(Handle_, nullptr);
    ASSERT_EQ(Bs()->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, nullptr, (VOID **)&Browser_), EFI_SUCCESS);
    gBoxes.clear();
    MarkResident();

  }
  void TearDown() override {
    ReleaseExpressionStacks();  // the evaluator keeps them once a parse made them
    ReleaseGuiSessionState();
    Owner_.reset();
    DriverTest::TearDown();
  }
  // A session the user leaves as soon as it shows: Esc asks "Quit without
  // saving?", Enter answers Yes.
  EFI_STATUS SendForm(std::vector<EFI_HII_HANDLE> Handles, const EFI_GUID *Formset = nullptr,
                      EFI_BROWSER_ACTION_REQUEST *Request = nullptr) {
    Fw().console().Input().Press(host::KeyStroke::Esc(), kSecond);
    Fw().console().Input().Press(host::KeyStroke::Enter(), kSecond + kSecond / 2);
    EFI_STATUS Status = Browser_->SendForm(Browser_, Handles.empty() ? nullptr : Handles.data(), Handles.size(),
                                           Formset, 1, nullptr, Request);
    Fw().console().Input().Clear();
    return Status;
  }
  // BrowserCallback, retrieving into a text.
  EFI_STATUS Retrieve(const EFI_GUID *Guid, const CHAR16 *Name, std::u16string *Results) {
    UINTN Size = 0;
    EFI_STATUS Status = Browser_->BrowserCallback(Browser_, &Size, nullptr, TRUE, Guid, Name);
    if (Status != EFI_BUFFER_TOO_SMALL) {
      return Status;
    }
    std::vector<CHAR16> Buffer(Size / sizeof(CHAR16));
    Status = Browser_->BrowserCallback(Browser_, &Size, Buffer.data(), TRUE, Guid, Name);
    if (Status == EFI_SUCCESS) {
      EXPECT_EQ(Size, (std::u16string(Buffer.data()).size() + 1) * sizeof(CHAR16)) << "the size counts the NUL";
      *Results = Buffer.data();
    }
    return Status;
  }
  EFI_STATUS Set(const EFI_GUID *Guid, const CHAR16 *Name, std::u16string Results) {
    UINTN Size = (Results.size() + 1) * sizeof(CHAR16);
    return Browser_->BrowserCallback(Browser_, &Size, (EFI_STRING)Results.c_str(), FALSE, Guid, Name);
  }
  // Runs Body inside the owner's callback for Question's first RETRIEVE.
  void InsideRetrieve(EFI_QUESTION_ID Question, std::function<void()> Body) {
    Owner_->OnCallback = [=](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                             host::ConfigCallbackAnswer &) {
      if (Call.Action == EFI_BROWSER_ACTION_RETRIEVE && Call.QuestionId == Question) {
        Body();
      }
    };
  }

  std::unique_ptr<host::ConfigAccessDriver> Owner_;
  EFI_HII_HANDLE Handle_ = nullptr;
  EFI_FORM_BROWSER2_PROTOCOL *Browser_ = nullptr;
};

TEST_F(FormBrowserTest, TheFirmwaresOwnBrowserMadeRoomForTheEngines) {
  EXPECT_EQ(Browser_, &gEngineFormBrowser2);
  EXPECT_FALSE(Board().PlatformBrowser()->Installed());
}

TEST_F(FormBrowserTest, SendFormIsRefusedWhileASessionRuns) {
  POST_MESSAGE_BOX Saved = gPostMessageProtocol.MessageBox;
  gPostMessageProtocol.MessageBox = RecordBox;
  SetupSessionActive = 1;
  EXPECT_EQ(SendForm({Handle_}), EFI_UNSUPPORTED);
  SetupSessionActive = 0;
  gPostMessageProtocol.MessageBox = Saved;
  EXPECT_EQ(gBoxes, (std::vector<std::string>{
                        "SendForm Unsupported: SendForm Not suppored Nestedly or from Valid Setup Context! (1)"}));
  EXPECT_TRUE(Owner_->Callbacks.empty());
  EXPECT_EQ(FormsetTable, nullptr);
}

TEST_F(FormBrowserTest, SendFormNeedsAHandleWithForms) {
  EXPECT_EQ(SendForm({}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Browser_->SendForm(Browser_, &Handle_, 0, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(SendForm({EngineHiiHandle}), EFI_NOT_FOUND) << "the engine's own list holds strings only";
  EXPECT_TRUE(Owner_->Callbacks.empty());
}

// Three handles, one of them without forms: the session holds the other two
// and the menu; the formset named is the top-level one.  The caller's task
// priority is its own again afterwards.
TEST_F(FormBrowserTest, ASessionHoldsTheHandlesWithFormsAndRunsAtApplicationLevel) {
  host::SampleForms &Forms = *Board().Forms();
  EFI_HII_HANDLE Device = Forms.Find("device")->HiiHandle;
  UINTN Formsets = 0;
  EFI_TPL SessionTpl = 0;
  bool OwnerTop = false, DeviceTop = true, Active = false;
  Owner_->OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                           host::ConfigCallbackAnswer &) {
    if (Call.Action != EFI_BROWSER_ACTION_FORM_OPEN || Formsets != 0) {
      return;
    }
    Formsets = FormsetCount;
    SessionTpl = Fw().events().CurrentTpl();
    Active = SetupSessionActive != 0;
    for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      EFI_HII_HANDLE Handle = Page->HiiHandle;
      bool Top = (Page->Flags & PAGE_FLAG_NOT_TOP_LEVEL) == 0;
      OwnerTop |= Handle == Handle_ && Top;
      DeviceTop &= !(Handle == Device && !Top);
    }
  };
  EFI_TPL Caller = Bs()->RaiseTPL(TPL_CALLBACK);
  EFI_BROWSER_ACTION_REQUEST Request = 0x55;
  EXPECT_EQ(SendForm({Handle_, Device, EngineHiiHandle}, &kOwnerFormset, &Request), kSessionEnded);
  EXPECT_EQ(Fw().events().CurrentTpl(), (EFI_TPL)TPL_CALLBACK);
  Bs()->RestoreTPL(Caller);

  EXPECT_EQ(Formsets, 3u);
  EXPECT_EQ(SessionTpl, (EFI_TPL)TPL_APPLICATION);
  EXPECT_TRUE(Active);
  EXPECT_TRUE(OwnerTop);
  EXPECT_FALSE(DeviceTop) << "the device formset is not the one named";
  EXPECT_FALSE(Forms.DeviceDriver().Callbacks.empty()) << "its interactive question was opened";
  EXPECT_TRUE(Forms.MainDriver().Callbacks.empty()) << "not in the session";
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
  EXPECT_EQ(SetupSessionActive, 0);
  EXPECT_EQ(SendFormHandles, nullptr);
  EXPECT_EQ(FormsetTable, nullptr) << "the session's tables are taken down";
}

TEST_F(FormBrowserTest, ADriversRequestComesBackAndItsPendingNotificationsAreDropped) {
  Owner_->OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                           host::ConfigCallbackAnswer &Answer) {
    if (Call.Action == EFI_BROWSER_ACTION_FORM_OPEN) {
      Answer.Request = EFI_BROWSER_ACTION_REQUEST_RESET;
      EXPECT_EQ(Owner_->Update(Handle_, OwnerFormset()), EFI_SUCCESS);
    }
  };
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  EXPECT_EQ(SendForm({Handle_}, nullptr, &Request), kSessionEnded);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);
  EXPECT_EQ(PackageNotificationCount(), 0u);
  EXPECT_EQ(NotificationsPending, 0);
}

TEST_F(FormBrowserTest, BrowserCallbackServesTheCachedBufferAndWritesBlocksAtTheirOffsets) {
  std::u16string First, ByName, Second;
  EFI_STATUS Partial = EFI_ABORTED;
  std::vector<uint8_t> Cached;
  InsideRetrieve(kOnBuffer, [&] {
    EXPECT_EQ(Retrieve(nullptr, nullptr, &First), EFI_SUCCESS);
    EXPECT_EQ(Retrieve(&kDataGuid, u"Data", &ByName), EFI_SUCCESS);
    Partial = Set(nullptr, nullptr, u"OFFSET=1&WIDTH=1&VALUE=5A&OFFSET=6&WIDTH=4&VALUE=CCBBAA99");
    EXPECT_EQ(Retrieve(nullptr, nullptr, &Second), EFI_SUCCESS);
    Cached.assign(gVariableCache[CurrentCallbackVariable].Buffer,
                  gVariableCache[CurrentCallbackVariable].Buffer + gVariableCache[CurrentCallbackVariable].Size);
  });
  ASSERT_EQ(SendForm({Handle_}), kSessionEnded);
  EXPECT_EQ(First, u"OFFSET=0&WIDTH=8&VALUE=0807060504030201");
  EXPECT_EQ(ByName, First);
  EXPECT_EQ(Partial, EFI_SUCCESS);
  EXPECT_EQ(Cached, (std::vector<uint8_t>{1, 0x5A, 3, 4, 5, 6, 0x99, 0xAA})) << "a block past the end is cut there";
  EXPECT_EQ(Second, u"OFFSET=0&WIDTH=8&VALUE=AA9906050403" u"5A01");
  EXPECT_EQ(Owner_->Buffer(kDataGuid, u"Data"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "only the cache";
}

TEST_F(FormBrowserTest, BrowserCallbackRefusesWhatItCannotServe) {
  struct Seen {
    EFI_STATUS ByContext = EFI_ABORTED, UnknownName = EFI_ABORTED, NamesByGuid = EFI_ABORTED,
               EfiByGuid = EFI_ABORTED, NullSize = EFI_ABORTED;
  };
  std::map<EFI_QUESTION_ID, Seen> Results;
  Owner_->OnCallback = [&](const host::ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *,
                           host::ConfigCallbackAnswer &) {
    if (Call.Action != EFI_BROWSER_ACTION_RETRIEVE) {
      return;
    }
    Seen &S = Results[Call.QuestionId];
    std::u16string Ignored;
    S.ByContext = Retrieve(nullptr, nullptr, &Ignored);
    S.UnknownName = Retrieve(&kDataGuid, u"Other", &Ignored);
    S.NamesByGuid = Retrieve(&kNamesGuid, u"Level", &Ignored);
    S.EfiByGuid = Retrieve(&kEfiGuid, u"EfiData", &Ignored);
    S.NullSize = Browser_->BrowserCallback(Browser_, nullptr, nullptr, TRUE, nullptr, nullptr);
  };
  ASSERT_EQ(SendForm({Handle_}), kSessionEnded);
  EXPECT_EQ(Results[kOnNames].ByContext, EFI_UNSUPPORTED) << "a name/value question";
  EXPECT_EQ(Results[kOnEfi].ByContext, EFI_INVALID_PARAMETER) << "an engine-kept variable";
  EXPECT_EQ(Results[kOnBuffer].UnknownName, EFI_NOT_FOUND);
  EXPECT_EQ(Results[kOnBuffer].NamesByGuid, EFI_NOT_FOUND) << "name/value stores are no candidates";
  EXPECT_EQ(Results[kOnBuffer].EfiByGuid, EFI_NOT_FOUND);
  EXPECT_EQ(Results[kOnBuffer].NullSize, EFI_INVALID_PARAMETER);

  UINTN Size = 0;
  EXPECT_EQ(Browser_->BrowserCallback(Browser_, &Size, nullptr, TRUE, &kDataGuid, u"Data"), EFI_UNSUPPORTED)
      << "outside a callback";
}

}  // namespace
}  // namespace testing_support
