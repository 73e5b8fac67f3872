// Fixture of the update tool's tests: the engine on a fresh platform with
// the driver's own string package, the message boxes recorded (and
// answered from a queue) through PostMessageProtocol's message box, a flash
// driver the test images carry, and a storage volume over a folder.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/flash/ImageFlashDriver.h"
#include "host/storage/Storage.h"
#include "protocol/PostMessage.h"
#include "support/EngineTest.h"

namespace update_tests {

struct RecordedBox {
  std::string Title;
  std::string Text;
  UINT8 Type;
  bool InputLocked;  // console input while the box was up
};

class FlashTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An image file's bytes: a volume holding the flash-driver file of
  // Driver, behind a capsule header.
  static std::vector<uint8_t> ImageOf(const host::ImageFlashDriver &Driver);
  // A volume over a folder of its own (made on first use); the path of
  // Name in it.
  std::filesystem::path VolumeFile(const std::string &Name);
  static void Write(const std::filesystem::path &Path, const std::vector<uint8_t> &Bytes);

  std::unique_ptr<host::ImageFlashDriver> Driver;
  std::vector<RecordedBox> Boxes;
  std::deque<UINT8> Answers;  // the boxes' answers in turn; 0 (Ok, Yes) when empty
  bool HoldBoxOpen = false;   // a box waits a minute before it answers

 private:
  static EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result);
  static FlashTest *Current;
  POST_MESSAGE_BOX SavedBox_ = nullptr;
  std::filesystem::path Root_;
  std::unique_ptr<host::DirectoryVolume> Volume_;
};

}  // namespace update_tests
