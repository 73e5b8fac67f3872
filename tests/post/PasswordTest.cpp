// Setup and boot passwords: the encoding, the checks at boot and at setup
// entry with the login levels they give, the prompt's attempts, events and
// lock-out, the masked input, the window's geometry, and that no password
// is left in freed memory, the debug output or a variable.
#include <algorithm>
#include <functional>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/Password.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/PostBoardDrivers.h"
#include "host/bs/Pool.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "post/PostFixture.h"
#include "protocol/ExternalSetupUi.h"
#include "protocol/StatusCode.h"
#include "resources/strings/SetupStrings.h"

namespace post_tests {
namespace {

using host::KeyStroke;

// The stored form of a password, computed here from the rule: upper case,
// then character j (from 1) XORed with j x the multiplier, over 40 bytes.
std::vector<uint8_t> Encoded(const std::u16string &Text) {
  std::vector<uint8_t> Bytes(PASSWORD_BYTES, 0);
  for (size_t J = 0; J < PASSWORD_CHARACTERS; J++) {
    char16_t C = J < Text.size() ? Text[J] : 0;
    if (C >= u'a' && C <= u'z') {
      C = (char16_t)(C - u'a' + u'A');
    }
    C ^= (char16_t)((J + 1) * PasswordEncodingMultiplier);
    Bytes[2 * J] = (uint8_t)C;
    Bytes[2 * J + 1] = (uint8_t)(C >> 8);
  }
  return Bytes;
}

std::vector<uint8_t> Plain(const std::u16string &Text) {
  std::vector<uint8_t> Bytes(PASSWORD_BYTES, 0);
  std::memcpy(Bytes.data(), Text.data(), std::min(Text.size() * 2, Bytes.size()));
  return Bytes;
}

// The harness's end of a machine that waits for ever.
VOID EFIAPI StopMachine(EFI_EVENT, VOID *) { host::Firmware::Current().RequestReset(EfiResetShutdown, EFI_ABORTED); }

const std::u16string kFirstPassword = u"USERpass1";
const std::u16string kSecondPassword = u"Admin22";

class PasswordTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    WatchNamedEvents({{&gPasswordPromptStartEventGuid, "start"},
                      {&gPasswordPromptEndEventGuid, "end"},
                      {&gInvalidPasswordEventGuid, "invalid"},
                      {&gUserPasswordEventGuid, "user"},
                      {&gAdminPasswordEventGuid, "admin"}});
  }
  void TearDown() override {
    LoginLevel = 0;
    PostTest::TearDown();
  }
  // The engine store with the slots as given (empty: not set).
  void PutStore(const std::vector<uint8_t> &First, const std::vector<uint8_t> &Second) {
    std::vector<uint8_t> Store(ENGINE_STORE_SIZE, 0);
    std::copy(First.begin(), First.end(), Store.begin());
    std::copy(Second.begin(), Second.end(), Store.begin() + PASSWORD_BYTES);
    Fw().variables().Put(u"BRXWIQSetup", gEngineStoreVariableGuid,
                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Store);
  }
  void PutPasswords(bool First, bool Second) {
    PutStore(First ? Encoded(kFirstPassword) : std::vector<uint8_t>(),
             Second ? Encoded(kSecondPassword) : std::vector<uint8_t>());
  }
  int SystemAccess() {
    std::vector<uint8_t> Value;
    UINT32 Attributes = 0;
    if (!Fw().variables().Read(u"SystemAccess", gSystemAccessVariableGuid, &Value, &Attributes) ||
        Value.size() != 1) {
      return -1;
    }
    EXPECT_EQ(Attributes, (UINT32)EFI_VARIABLE_BOOTSERVICE_ACCESS);
    return Value[0];
  }
  void ForgetLogin() {
    LoginLevel = 0;
    Rt()->SetVariable(u"SystemAccess", &gSystemAccessVariableGuid, 0, 0, nullptr);
    EventTrail().clear();
    Keyboard().Clear();
  }
  // Runs Body until it returns, or until a reset 10 s later ends a wait
  // for ever; answers whether it was stopped.
  bool RunStopped(const std::function<void()> &Body) {
    EFI_EVENT Stop = nullptr;
    EXPECT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, StopMachine, nullptr, &Stop), EFI_SUCCESS);
    Bs()->SetTimer(Stop, TimerRelative, 10 * kSecond);
    host::ScenarioResult Result = Fw().RunScenario(Body);
    Bs()->CloseEvent(Stop);
    return Result.Reset;
  }
};

TEST(PasswordEncodingTest, UpperCaseThenEachCharacterXoredWithItsMask) {
  std::vector<uint8_t> Bytes = Plain(u"abC!z");
  EncodePassword(Bytes.data(), Bytes.size());
  EXPECT_EQ(Bytes, Encoded(u"ABC!Z"));
  EXPECT_EQ(Bytes, Encoded(u"abc!z")) << "case does not matter";
  std::vector<uint8_t> Twice = Bytes;
  EncodePassword(Twice.data(), Twice.size());
  EXPECT_EQ(Twice, Plain(u"ABC!Z")) << "the mask is its own inverse over upper-case text";
}

TEST_F(PasswordTest, ACopyIsAlwaysANewBufferAndAnEmptyPasswordStaysUnset) {
  CHAR16 Empty[PASSWORD_CHARACTERS] = {0};
  UINT8 *Copy = (UINT8 *)CopyAndEncodePassword(Empty, sizeof(Empty));
  ASSERT_NE(Copy, nullptr);
  EXPECT_NE((VOID *)Copy, (VOID *)Empty);
  EXPECT_EQ(std::vector<uint8_t>(Copy, Copy + sizeof(Empty)), std::vector<uint8_t>(sizeof(Empty), 0));
  DxeFreePool(Copy);
  std::vector<uint8_t> Text = Plain(u"pw");
  Copy = (UINT8 *)CopyAndEncodePassword((const CHAR16 *)Text.data(), Text.size());
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Copy, Copy + Text.size()), Encoded(u"PW"));
  EXPECT_EQ(Text, Plain(u"pw")) << "the caller's text is left alone";
  DxeFreePool(Copy);
}

TEST_F(PasswordTest, TheChecksGiveTheLoginLevelsOfTheirMatrix) {
  enum Stage { Boot, Setup };
  struct Case {
    const char *Name;
    bool First, Second;
    Stage When;
    std::u16string Typed;  // empty: no prompt expected
    UINT32 Level;
    int Access;            // SystemAccess, -1 when not written
    std::vector<std::string> Trail;
  } Cases[] = {
      {"nothing set, boot", false, false, Boot, u"", 0, -1, {}},
      {"nothing set, setup", false, false, Setup, u"", 2, 0, {}},
      {"first only, boot", true, false, Boot, kFirstPassword, 2, 0, {"start", "admin", "end"}},
      {"first only, setup: no prompt", true, false, Setup, u"", 2, 0, {}},
      {"second only, boot: no prompt", false, true, Boot, u"", 0, -1, {}},
      {"second only, setup", false, true, Setup, kSecondPassword, 2, 0, {"start", "admin", "end"}},
      {"both, first at boot", true, true, Boot, kFirstPassword, 1, 1, {"start", "user", "end"}},
      {"both, second at boot", true, true, Boot, kSecondPassword, 2, 0, {"start", "admin", "end"}},
      {"both, first at setup", true, true, Setup, kFirstPassword, 1, 1, {"start", "user", "end"}},
      {"both, second at setup, in lower case", true, true, Setup, u"admin22", 2, 0, {"start", "admin", "end"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    ForgetLogin();
    PutPasswords(C.First, C.Second);
    if (!C.Typed.empty()) {
      ScriptKeys({TypedLine(C.Typed)});
    }
    int ReadsBefore = Keyboard().Reads();
    if (C.When == Boot) {
      EXPECT_EQ(CheckBootPassword(), C.Typed.empty() ? FALSE : TRUE);
    } else {
      CheckSetupPassword();
    }
    EXPECT_EQ(LoginLevel, C.Level);
    EXPECT_EQ(SystemAccess(), C.Access);
    EXPECT_EQ(EventTrail(), C.Trail);
    EXPECT_EQ(Keyboard().Reads() > ReadsBefore, !C.Typed.empty());
  }
}

TEST_F(PasswordTest, ALoginLevelSetOnceIsNotAskedForAgain) {
  PutPasswords(true, true);
  ScriptKeys({TypedLine(kFirstPassword)});
  EXPECT_TRUE(CheckBootPassword());
  ASSERT_EQ(LoginLevel, (UINT32)LOGIN_LEVEL_USER);
  EventTrail().clear();
  int Reads = Keyboard().Reads();
  CheckSetupPassword();
  EXPECT_FALSE(CheckBootPassword());
  EXPECT_EQ(LoginLevel, (UINT32)LOGIN_LEVEL_USER) << "the restricted login stays";
  EXPECT_TRUE(EventTrail().empty());
  EXPECT_EQ(Keyboard().Reads(), Reads);
}

TEST_F(PasswordTest, EscapeStartsTheEntryAgainWithoutUsingAnAttempt) {
  PutPasswords(true, true);
  ScriptKeys({{KeyStroke::Char(u'x'), KeyStroke::Esc()},
          TypedLine(u"wrong"),
          EnterLine(),
          {KeyStroke::Esc()},
          TypedLine(kSecondPassword)});
  UINTN Attempts = PASSWORD_ATTEMPTS;
  EXPECT_EQ(EntryPasswordPrompt(&Attempts), (UINT32)LOGIN_LEVEL_ADMIN);
  EXPECT_EQ(Attempts, 2u) << "only the wrong entry counted";
}

TEST_F(PasswordTest, OnlyEncodedStoredPasswordsMatchAndAnEmptyEntryNeverDoes) {
  struct Case {
    const char *Name;
    std::vector<uint8_t> First, Second;
    std::u16string Typed;
    UINT32 Level;
  } Cases[] = {
      {"a stored value in plain text is no password", Plain(u"PLAIN"), {}, u"PLAIN", 0},
      {"an empty entry against an unset second slot", Encoded(kFirstPassword), {}, u"", 0},
      {"the encoded form is what matches", Encoded(u"PLAIN"), {}, u"plain", 2},
      {"a store with both slots alike gives the second", Encoded(u"same"), Encoded(u"same"), u"SAME", 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    ForgetLogin();
    PutStore(C.First, C.Second);
    ScriptKeys({TypedLine(C.Typed)});
    UINTN Attempts = 1;
    EXPECT_EQ(EntryPasswordPrompt(&Attempts), C.Level);
  }
}

TEST_F(PasswordTest, AStoreOfAnotherSizeHoldsNoPasswords) {
  std::vector<uint8_t> Store(ENGINE_STORE_SIZE + 1, 0x41);
  Fw().variables().Put(u"BRXWIQSetup", gEngineStoreVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, Store);
  EXPECT_EQ(PasswordsSet(), 0u);
  EXPECT_FALSE(CheckBootPassword());
  PutPasswords(true, false);
  EXPECT_EQ(PasswordsSet(), (UINT32)PASSWORD_FIRST_SET);
}

TEST_F(PasswordTest, ThreeFailuresReportAndStopTheMachine) {
  PutPasswords(true, false);
  ScriptKeys(
      {TypedLine(u"one"), EnterLine(), TypedLine(u"two"), EnterLine(), TypedLine(u"three"), {KeyStroke::Char(u'k')}});
  BOOLEAN Returned = FALSE;
  EXPECT_TRUE(RunStopped([&] { Returned = CheckBootPassword(); })) << "waits for ever after the third";
  EXPECT_FALSE(Returned);
  EXPECT_EQ(LoginLevel, 0u);
  EXPECT_EQ(EventTrail(), (std::vector<std::string>{"start", "invalid", "end"}));
  host::StatusCodes &Codes = Fw().statusCodes();
  EXPECT_TRUE(Codes.Reported(EFI_PROGRESS_CODE, STATUS_CODE_PASSWORD_PROMPT));
  EXPECT_TRUE(Codes.Reported(EFI_ERROR_CODE | EFI_ERROR_MAJOR, STATUS_CODE_PASSWORD_INVALID));
  EXPECT_EQ(Keyboard().Pending(), 0u) << "the last message did not wait; the keys after it are read and dropped";
  EXPECT_FALSE(Fw().variables().Has(u"SystemAccess", gSystemAccessVariableGuid));
}

TEST_F(PasswordTest, ThePasswordCheckStateOfAnotherDriverSkipsTheBootPrompt) {
  struct Case {
    bool Driver;
    UINT8 Ran, Again;
    bool Prompted;
  } Cases[] = {{false, 0, 0, true}, {true, 0, 0, true}, {true, 1, 0, false}, {true, 1, 1, true}, {true, 2, 7, false}};
  PutPasswords(true, false);
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "ran " << (int)C.Ran << " again " << (int)C.Again);
    ForgetLogin();
    std::unique_ptr<host::PasswordCheckStateDriver> Driver;
    if (C.Driver) {
      Driver = std::make_unique<host::PasswordCheckStateDriver>(Fw());
      Driver->Record().CheckRan = C.Ran;
      Driver->Record().CheckAgain = C.Again;
    }
    PasswordCheckState = Driver ? (VOID *)&Driver->Record() : nullptr;
    ScriptKeys({TypedLine(kFirstPassword)});
    EXPECT_EQ(CheckBootPasswordIfPending(), C.Prompted ? TRUE : FALSE);
    PasswordCheckState = nullptr;
  }
}

class PasswordInputTest : public PasswordTest {
 protected:
  struct Result {
    EFI_STATUS Status;
    std::u16string Text;
    std::string Field;
    UINTN Cursor;
  };
  Result Read(const std::vector<KeyStroke> &Keys) {
    Keyboard().Clear();
    ScriptKeys({Keys});
    CHAR16 Buffer[PASSWORD_CHARACTERS + 1];
    std::fill(std::begin(Buffer), std::end(Buffer), (CHAR16)0x5A5A);
    Result R;
    R.Status = ReadPasswordText(Buffer, PASSWORD_CHARACTERS, 10, 5);
    R.Text = Buffer;
    EXPECT_EQ(Buffer[PASSWORD_CHARACTERS], 0) << "terminated";
    R.Field = host::ToAscii(Console().RowText(5)).substr(10, PASSWORD_CHARACTERS);
    R.Cursor = (UINTN)St()->ConOut->Mode->CursorColumn - 10;
    return R;
  }
};

TEST_F(PasswordInputTest, TheFieldTakesPrintableAsciiUpToItsLengthAndShowsStars) {
  const std::u16string TwentyOne = u"abcdefghijklmnopqrstu";
  struct Case {
    const char *Name;
    std::vector<KeyStroke> Keys;
    EFI_STATUS Status;
    std::u16string Text;
    size_t Stars;
    UINTN Cursor;
  } Cases[] = {
      {"plain entry", TypedLine(u"Ab1 ~"), EFI_SUCCESS, u"Ab1 ~", 5, 5},
      {"a 21st character is ignored", TypedLine(TwentyOne), EFI_SUCCESS, TwentyOne.substr(0, 20), 20, 19},
      {"backspace on an empty field, then an edit",
       {KeyStroke::Char(CHAR_BACKSPACE), KeyStroke::Char(u'a'), KeyStroke::Char(u'b'), KeyStroke::Char(CHAR_BACKSPACE),
        KeyStroke::Char(u'c'), KeyStroke::Enter()},
       EFI_SUCCESS, u"ac", 2, 2},
      {"non-printables are ignored",
       {KeyStroke::Char(CHAR_TAB), KeyStroke::Char(0x7F), KeyStroke::Char(0xE9), KeyStroke::Scan(SCAN_F1),
        KeyStroke::Bare(EFI_LEFT_SHIFT_PRESSED, 0), KeyStroke::Char(u'q'), KeyStroke::Enter()},
       EFI_SUCCESS, u"q", 1, 1},
      {"escape clears and cancels", {KeyStroke::Char(u'a'), KeyStroke::Char(u'b'), KeyStroke::Esc()}, EFI_ABORTED, u"",
       2, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Result R = Read(C.Keys);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_TRUE(R.Text == C.Text);
    EXPECT_EQ(R.Field, std::string(C.Stars, '*') + std::string(PASSWORD_CHARACTERS - C.Stars, ' '));
    EXPECT_EQ(R.Cursor, C.Cursor);
    EXPECT_EQ(ActiveScreen->Attributes[5 * TextScreenColumns + 10], 0x71);
  }
}

// The window's cells in the active buffer.
struct Window {
  UINTN Left, Top, Width;
  std::string TitleRow;
};

class PasswordWindowTest : public PasswordTest {
 protected:
  Window Find() {
    Window W{};
    for (UINTN Row = 0; Row < TextScreenRows; Row++) {
      for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
        if (ActiveScreen->Attributes[Row * TextScreenColumns + Column] == 0x1F) {
          W.Left = Column;
          W.Top = Row;
          while (Column < TextScreenColumns && ActiveScreen->Attributes[Row * TextScreenColumns + Column] == 0x1F) {
            Column++;
          }
          W.Width = Column - W.Left;
          std::string Line;
          for (UINTN C = W.Left; C < W.Left + W.Width; C++) {
            CHAR16 Ch = ActiveScreen->Characters[Row * TextScreenColumns + C];
            Line.push_back(Ch >= 0x20 && Ch < 0x7F ? (char)Ch : '#');
          }
          W.TitleRow = Line;
          return W;
        }
      }
    }
    return W;
  }
};

TEST_F(PasswordWindowTest, TheWindowIsCentredAndALongTitleIsCut) {
  EFI_STRING_ID Long = AddOwnStringAllLanguages(nullptr, std::u16string(90, u'T').c_str());
  struct Case {
    const char *Name;
    UINTN Mode, Columns, Rows;
    EFI_STRING_ID Title;
    UINTN Width;
    UINTN Left, Top, Box, Column, Row;
    std::string TitleRow;
  } Cases[] = {
      {"100 x 31", 2, 100, 31, STR_ENTER_PASSWORD, 20, 37, 13, 24, 39, 15,
       "#####Enter Password#####"},
      {"a wide title widens the box", 2, 100, 31, STR_ENTER_PASSWORD, 4, 39, 13, 20, 41, 15,
       "###Enter Password###"},
      {"no title", 2, 100, 31, INVALID_STRING_TOKEN, 20, 37, 13, 24, 39, 15, "########################"},
      {"80 x 25, a title too long for the screen", 0, 80, 25, Long, 20, 0, 10, 78, 2, 12,
       "##" + std::string(71, 'T') + "...##"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, C.Mode), EFI_SUCCESS);
    TextScreenColumns = C.Columns;
    TextScreenRows = C.Rows;
    ResetScreenBuffer();
    UINTN Column = 0;
    UINTN Row = 0;
    DrawPasswordWindow(C.Title, C.Width, &Column, &Row);
    Window W = Find();
    EXPECT_EQ(W.Left, C.Left);
    EXPECT_EQ(W.Top, C.Top);
    EXPECT_EQ(W.Width, C.Box);
    EXPECT_EQ(Column, C.Column);
    EXPECT_EQ(Row, C.Row);
    EXPECT_EQ(W.TitleRow, C.TitleRow);
  }
}

// What a scan of freed memory, the debug output and the variables found.
class PasswordHygieneTest : public PasswordTest {
 protected:
  void SetUp() override {
    PasswordTest::SetUp();
    Fw().pool().ObserveReleases([this](const uint8_t *Bytes, size_t Size) {
      for (const std::vector<uint8_t> &Secret : Secrets_) {
        if (Size >= Secret.size() && std::search(Bytes, Bytes + Size, Secret.begin(), Secret.end()) != Bytes + Size) {
          Leaks_++;
        }
      }
    });
  }
  void TearDown() override {
    Fw().pool().ObserveReleases(nullptr);
    PasswordTest::TearDown();
  }
  // The text as typed, upper-cased and encoded.
  void Watch(const std::u16string &Typed) {
    std::u16string Upper = Typed;
    for (char16_t &C : Upper) {
      C = (C >= u'a' && C <= u'z') ? (char16_t)(C - 32) : C;
    }
    for (const std::u16string &Text : {Typed, Upper}) {
      Secrets_.emplace_back((const uint8_t *)Text.data(), (const uint8_t *)(Text.data() + Text.size()));
    }
    Secrets_.push_back(Encoded(Typed));
  }
  bool FoundInVariables() {
    for (const std::vector<uint8_t> &Secret : Secrets_) {
      std::vector<uint8_t> Value;
      if (Fw().variables().Read(u"SystemAccess", gSystemAccessVariableGuid, &Value) &&
          std::search(Value.begin(), Value.end(), Secret.begin(), Secret.end()) != Value.end()) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::vector<uint8_t>> Secrets_;
  int Leaks_ = 0;
};

TEST_F(PasswordHygieneTest, NoPasswordIsLeftInFreedMemoryTheDebugLogOrTheScreen) {
  PutPasswords(true, true);
  Watch(u"wrongpass");
  Watch(kSecondPassword);
  ScriptKeys({TypedLine(u"wrongpass"), EnterLine(), TypedLine(kSecondPassword)});
  UINTN Attempts = PASSWORD_ATTEMPTS;
  EXPECT_EQ(EntryPasswordPrompt(&Attempts), (UINT32)LOGIN_LEVEL_ADMIN);
  // A stored copy of the encoded form is wiped too: the store is read for
  // every entry.
  EXPECT_EQ(Leaks_, 0);
  EXPECT_EQ(Fw().statusCodes().DebugLog().find("wrongpass"), std::string::npos);
  EXPECT_FALSE(FoundInVariables());
  for (UINTN Row = 0; Row < TextScreenRows; Row++) {
    EXPECT_EQ(host::ToAscii(Console().RowText(Row)).find("ADMIN"), std::string::npos);
  }
}

// An external setup UI that answers the whole prompt.
UINTN gExternalMode = 99;
UINTN EFIAPI ExternalPrompt(UINTN Mode, UINTN *Attempts, UINTN) {
  gExternalMode = Mode;
  return *Attempts == PASSWORD_ATTEMPTS ? LOGIN_LEVEL_USER : 0;
}
EFI_STATUS EFIAPI ExternalSetData(UINTN, BOOLEAN, VOID *, VOID *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI ExternalInitialize(EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; }

TEST_F(PasswordTest, AnExternalSetupUiRunsTheWholePromptAndGivesTheLevel) {
  static EXTERNAL_SETUP_UI_PROTOCOL Ui{};
  Ui.SetEngineData = ExternalSetData;
  Ui.Initialize = ExternalInitialize;
  Ui.PasswordPrompt = ExternalPrompt;
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gExternalSetupUiProtocolGuid, EFI_NATIVE_INTERFACE, &Ui),
            EFI_SUCCESS);
  PutPasswords(true, true);
  EXPECT_TRUE(CheckBootPassword());
  EXPECT_EQ(gExternalMode, 0u);
  EXPECT_EQ(LoginLevel, (UINT32)LOGIN_LEVEL_USER);
  ForgetLogin();
  CheckSetupPassword();
  EXPECT_EQ(gExternalMode, 1u);
  EXPECT_EQ(Keyboard().Reads(), 0) << "the engine's own prompt did not run";
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Handle, &gExternalSetupUiProtocolGuid, &Ui), EFI_SUCCESS);
}

}  // namespace
}  // namespace post_tests
