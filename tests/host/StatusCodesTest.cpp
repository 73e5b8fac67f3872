// The status-code protocol as a driver finds it: every report recorded with
// a copy of its data, and string data collected into the debug log.
#include <cstring>

#include "host/statuscode/StatusCodes.h"
#include "protocol/StatusCode.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

constexpr EFI_GUID kCaller = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Size counts only the bytes behind the header, that is the string type and the pointer. The
// record holds the pointer and not the characters, so Text must live until the report has been
// made.
EFI_STATUS_CODE_STRING_DATA AsciiData(const char *Text) {
  EFI_STATUS_CODE_STRING_DATA Data{};
  Data.DataHeader.HeaderSize = sizeof(EFI_STATUS_CODE_DATA);
  Data.DataHeader.Size = sizeof(EFI_STATUS_CODE_STRING_DATA) - sizeof(EFI_STATUS_CODE_DATA);
  Data.DataHeader.Type = gEfiStatusCodeDataTypeStringGuid;
  Data.StringType = EfiStringAscii;
  Data.String.Ascii = (CHAR8 *)Text;
  return Data;
}

class StatusCodesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The base set-up has to run before Bs() is used. If the protocol is not found, the fatal
    // failure keeps the test body from running with a null Protocol_.
    ASSERT_EQ(Bs()->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, nullptr, (VOID **)&Protocol_), EFI_SUCCESS);
  }
  // The argument order differs from the protocol's: Instance comes last here but third there, and
  // Data and Caller change places. This lets the common calls leave out the trailing arguments.
  EFI_STATUS Report(UINT32 Type, UINT32 Value, const EFI_STATUS_CODE_DATA *Data = nullptr,
                    const EFI_GUID *Caller = nullptr, UINT32 Instance = 0) {
    return Protocol_->ReportStatusCode(Type, Value, Instance, Caller, Data);
  }
  EFI_STATUS_CODE_PROTOCOL *Protocol_ = nullptr;
};

TEST_F(StatusCodesTest, EveryReportIsRecordedAsItCame) {
  // The same progress code is sent before and after the error. Three records and a count of 2 then
  // show that repeated reports are kept apart and in order, with the error at index 1.
  ASSERT_EQ(Report(EFI_PROGRESS_CODE, 0x03050007), EFI_SUCCESS);
  ASSERT_EQ(Report(EFI_ERROR_CODE | EFI_ERROR_MAJOR, 0x03051001, nullptr, &kCaller, 3), EFI_SUCCESS);
  ASSERT_EQ(Report(EFI_PROGRESS_CODE, 0x03050007), EFI_SUCCESS);

  // This is a reference to the live recorder, not a snapshot, so the checks after Clear() see the
  // emptied list through it.
  const host::StatusCodes &Codes = Fw().statusCodes();
  ASSERT_EQ(Codes.Records().size(), 3u);
  const host::StatusCodeRecord &Error = Codes.Records()[1];
  EXPECT_EQ(Error.Type, EFI_ERROR_CODE | EFI_ERROR_MAJOR);
  EXPECT_EQ(Error.Value, 0x03051001u);
  EXPECT_EQ(Error.Instance, 3u);
  ASSERT_TRUE(Error.HasCallerId);
  EXPECT_EQ(Error.CallerId.Data1, kCaller.Data1);
  EXPECT_FALSE(Codes.Records()[0].HasCallerId);
  EXPECT_TRUE(Codes.Records()[0].Data.empty());

  EXPECT_EQ(Codes.Count(EFI_PROGRESS_CODE, 0x03050007), 2);
  EXPECT_TRUE(Codes.Reported(EFI_ERROR_CODE, 0x03051001)) << "a type without severity matches any severity";
  EXPECT_TRUE(Codes.Reported(EFI_ERROR_CODE | EFI_ERROR_MAJOR, 0x03051001));
  EXPECT_FALSE(Codes.Reported(EFI_ERROR_CODE | EFI_ERROR_MINOR, 0x03051001)) << "a severity given must match";
  // The value matches but the code type does not, so a value alone is not enough for a match.
  EXPECT_FALSE(Codes.Reported(EFI_PROGRESS_CODE, 0x03051001));

  Fw().statusCodes().Clear();
  EXPECT_TRUE(Codes.Records().empty());
  EXPECT_FALSE(Codes.Reported(EFI_PROGRESS_CODE, 0x03050007));
}

TEST_F(StatusCodesTest, TheDataRecordIsCopiedByItsHeaderAndSize) {
  // The payload lies directly behind the header, where a data record's bytes are expected.
  struct {
    EFI_STATUS_CODE_DATA Header;
    uint8_t Payload[6];
  } Data{};
  // The header declares 4 of the 6 payload bytes. The recorded copy must end after 0x04, and the
  // bytes 0x05 and 0x06 must not be in it.
  Data.Header = {sizeof(EFI_STATUS_CODE_DATA), 4, gEfiStatusCodeDataTypeDebugGuid};
  std::memcpy(Data.Payload, "\x01\x02\x03\x04\x05\x06", 6);
  ASSERT_EQ(Report(EFI_DEBUG_CODE, 1, &Data.Header), EFI_SUCCESS);
  Data.Payload[0] = 0xFF;  // the caller's buffer changes after the call

  const host::StatusCodeRecord &Record = Fw().statusCodes().Records().at(0);
  // The size is asserted first because the next lines index into the copy.
  ASSERT_EQ(Record.Data.size(), sizeof(EFI_STATUS_CODE_DATA) + 4);
  EXPECT_EQ(Record.Data[sizeof(EFI_STATUS_CODE_DATA)], 0x01);
  EXPECT_EQ(Record.Data[sizeof(EFI_STATUS_CODE_DATA) + 3], 0x04);
  EXPECT_TRUE(Record.Text.empty()) << "not string data";
}

TEST_F(StatusCodesTest, StringDataGoesToTheDebugLogALineEach) {
  // The first text ends in a newline and the second does not, yet the log must hold exactly one
  // line break after each.
  EFI_STATUS_CODE_STRING_DATA First = AsciiData("DHCP: Discover sent\n");
  EFI_STATUS_CODE_STRING_DATA Second = AsciiData("DNS: EFI_SUCCESS");
  ASSERT_EQ(Report(EFI_DEBUG_CODE, 0, &First.DataHeader), EFI_SUCCESS);
  ASSERT_EQ(Report(EFI_DEBUG_CODE, 0, &Second.DataHeader), EFI_SUCCESS);

  CHAR16 Wide[] = u"Unicode \u00e9 text";
  // The ASCII helper is used only for its header here; string type and pointer are replaced below.
  // U+00E9 has no ASCII form and shows up in the log as a question mark.
  EFI_STATUS_CODE_STRING_DATA Third = AsciiData(nullptr);
  Third.StringType = EfiStringUnicode;
  Third.String.Unicode = Wide;
  ASSERT_EQ(Report(EFI_DEBUG_CODE, 0, &Third.DataHeader), EFI_SUCCESS);

  EXPECT_EQ(Fw().statusCodes().DebugLog(), "DHCP: Discover sent\nDNS: EFI_SUCCESS\nUnicode ? text\n");
  // The record keeps the text as it was sent, without the newline that the log adds.
  EXPECT_EQ(Fw().statusCodes().Records()[1].Text, "DNS: EFI_SUCCESS");
  // The copied data is the structure with its pointer, so its length does not depend on the length
  // of the text.
  EXPECT_EQ(Fw().statusCodes().Records()[0].Data.size(), sizeof(EFI_STATUS_CODE_STRING_DATA));
}

TEST_F(StatusCodesTest, StringDataThatDoesNotHoldTogetherLeavesNoText) {
  // Each case damages one field of an otherwise valid record, so an empty text can be put down to
  // that field. A size of 4 cannot hold both the string type and the pointer.
  struct Case {
    const char *What;
    void (*Damage)(EFI_STATUS_CODE_STRING_DATA &);
  } Cases[] = {
      {"a NULL string", [](EFI_STATUS_CODE_STRING_DATA &D) { D.String.Ascii = nullptr; }},
      {"a size too short for the pointer", [](EFI_STATUS_CODE_STRING_DATA &D) { D.DataHeader.Size = 4; }},
      {"an unknown string type", [](EFI_STATUS_CODE_STRING_DATA &D) { D.StringType = 7; }},
      {"another data type",
       [](EFI_STATUS_CODE_STRING_DATA &D) { D.DataHeader.Type = gEfiStatusCodeDataTypeDebugGuid; }},
  };
  for (const Case &C : Cases) {
    EFI_STATUS_CODE_STRING_DATA Data = AsciiData("hidden");
    C.Damage(Data);
    // Damaged string data is no error for the caller: the report succeeds and is recorded, just
    // without text. After all four cases the debug log must still be empty.
    EXPECT_EQ(Report(EFI_DEBUG_CODE, 0, &Data.DataHeader), EFI_SUCCESS) << C.What;
    EXPECT_TRUE(Fw().statusCodes().Records().back().Text.empty()) << C.What;
  }
  EXPECT_EQ(Fw().statusCodes().DebugLog(), "");
}

TEST_F(StatusCodesTest, EchoCopiesDebugTextToStandardError) {
  EFI_STATUS_CODE_STRING_DATA Data = AsciiData("echoed line");
  Fw().statusCodes().SetEcho(true);
  // Capturing has to start before the report, as only output written between this call and
  // GetCapturedStderr() is returned. The text has no newline of its own, so the echo has to add
  // one.
  testing::internal::CaptureStderr();
  Report(EFI_DEBUG_CODE, 0, &Data.DataHeader);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "echoed line\n");
}

TEST_F(StatusCodesTest, UninstallRemovesTheProtocol) {
  Fw().statusCodes().Uninstall();
  EXPECT_FALSE(Fw().statusCodes().Installed());
  VOID *Interface = nullptr;
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, nullptr, &Interface), EFI_NOT_FOUND);
  // Installing again after Uninstall() must make the protocol findable under the same GUID.
  Fw().statusCodes().Install();
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, nullptr, &Interface), EFI_SUCCESS);
}

}  // namespace
