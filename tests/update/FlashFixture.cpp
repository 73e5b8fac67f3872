#include "update/FlashFixture.h"

#include <stdlib.h>

#include <fstream>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "host/board/SampleBoard.h"
#include "host/console/TextConsole.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/hii/HiiDatabase.h"
#include "tools/files/FileHelpers.h"
#include "update/flash/FirmwareImage.h"

namespace update_tests {

FlashTest *FlashTest::Current;

void FlashTest::SetUp() {
  EngineTest::SetUp();
  ForgetEngineHii();
  ASSERT_NO_FATAL_FAILURE(RegisterOwnPackage());
  Current = this;
  SavedBox_ = gPostMessageProtocol.MessageBox;
  gPostMessageProtocol.MessageBox = RecordBox;
  Driver = std::make_unique<host::ImageFlashDriver>(Fw());
}

void FlashTest::TearDown() {
  FirmwareSearchRelease();
  VolumeListFree();
  gPostMessageProtocol.MessageBox = SavedBox_;
  Driver.reset();
  Volume_.reset();
  KeepOwnPackage();
  ReleaseHiiStringCaches();
  Current = nullptr;
  EngineTest::TearDown();
  if (!Root_.empty()) {
    std::filesystem::remove_all(Root_);
  }
}

EFI_STATUS EFIAPI FlashTest::RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result) {
  FlashTest &Test = *Current;
  Test.Boxes.push_back({host::ToAscii(Title), host::ToAscii(Text), Type, Test.Fw().console().Control().InputLocked()});
  if (Test.HoldBoxOpen) {
    Test.Bs()->Stall(60ull * 1000 * 1000);  // the user walks away
  }
  UINT8 Answer = 0;
  if (!Test.Answers.empty()) {
    Answer = Test.Answers.front();
    Test.Answers.pop_front();
  }
  *Result = Answer;
  return EFI_SUCCESS;
}

std::vector<uint8_t> FlashTest::ImageOf(const host::ImageFlashDriver &Driver) {
  return host::WithCapsuleHeader(host::BuildFirmwareVolumeImage({host::FlashDriverFile(Driver.Body())}));
}

std::filesystem::path FlashTest::VolumeFile(const std::string &Name) {
  if (Volume_ == nullptr) {
    char Template[] = "/tmp/flash-tool-XXXXXX";
    EXPECT_NE(mkdtemp(Template), nullptr);
    Root_ = Template;
    Volume_ = std::make_unique<host::DirectoryVolume>(Fw(), Root_.string(), u"USB");
  }
  return Root_ / Name;
}

void FlashTest::Write(const std::filesystem::path &Path, const std::vector<uint8_t> &Bytes) {
  std::filesystem::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary).write((const char *)Bytes.data(), (std::streamsize)Bytes.size());
}

}  // namespace update_tests
