// The driver on real UEFI firmware: OVMF under QEMU starts it from the
// firmware volume that make efi writes, through the loader application
// (tests/loader) that the shell runs from a FAT drive, and the loader's
// report on the serial port is checked here: the entry and the browser
// swap, the refused second instance, a message box answered by a key sent
// to the machine, the export of the HII packages, SendForm over the
// platform's setup formsets (what the engine parsed of each, from its debug
// report, against a walk of the export) and the handshake with a boot
// time-out of 0.  Screen dumps go to out/ovmf-*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovmf/QemuRun.h"

namespace ovmf_tests {
namespace {

const std::string kSource = SETUP_SOURCE_DIR;
const std::string kEfiDir = kSource + "/build/efi";
const std::string kOut = kSource + "/out";
// More setup sessions than this mean one that leaving does not end.
constexpr int kSessionLimit = 8;
const std::string kWork = std::string(SETUP_BINARY_DIR) + "/ovmf-run";

std::vector<uint8_t> ReadFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t> &Data, size_t At) {
  uint32_t Value = 0;
  std::memcpy(&Value, Data.data() + At, sizeof(Value));
  return Value;
}

// The driver image as make efi links it: a PE32+ boot-service driver with an
// empty export directory.
TEST(DriverImageTest, IsABootServiceDriverThatExportsNothing) {
  std::vector<uint8_t> Image = ReadFile(kEfiDir + "/GraphicalSetup.efi");
  ASSERT_GT(Image.size(), 0x400u) << "build the driver first: make efi";
  uint32_t Pe = Le32(Image, 0x3C);
  ASSERT_LT(Pe + 24 + 112 + 8, Image.size());
  ASSERT_EQ(Le32(Image, Pe), 0x00004550u) << "PE signature";
  size_t Optional = Pe + 24;
  EXPECT_EQ(Image[Optional] | Image[Optional + 1] << 8, 0x20B) << "PE32+";
  EXPECT_EQ(Image[Optional + 68] | Image[Optional + 69] << 8, 11) << "subsystem: boot-service driver";
  // Data directory 0, the export table: RVA and size.
  EXPECT_EQ(Le32(Image, Optional + 112), 0u);
  EXPECT_EQ(Le32(Image, Optional + 116), 0u);
}

std::string GuidText(const uint8_t *Bytes) {
  static const int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string Text;
  for (int I = 0; I < 16; I++) {
    if (I == 4 || I == 6 || I == 8 || I == 10) {
      Text += '-';
    }
    char Hex[3];
    std::snprintf(Hex, sizeof(Hex), "%02X", Bytes[Order[I]]);
    Text += Hex;
  }
  return Text;
}

// What a walk of the IFR finds in a formset: FORM and FORM_MAP as pages;
// the question opcodes; those and SUBTITLE, TEXT, IMAGE and RESET_BUTTON as
// controls; VARSTORE, NAME_VALUE and EFI varstores.
struct FormsetCounts {
  unsigned Pages = 0, Controls = 0, Questions = 0, Varstores = 0;
  std::string Text() const {
    return "pages " + std::to_string(Pages) + ", controls " + std::to_string(Controls) + ", questions " +
           std::to_string(Questions) + ", varstores " + std::to_string(Varstores);
  }
};

FormsetCounts CountFormset(const uint8_t *Op, const uint8_t *End) {
  static const std::set<uint8_t> kQuestions = {0x05, 0x06, 0x07, 0x08, 0x0C, 0x0F, 0x1A, 0x1B, 0x1C, 0x23};
  static const std::set<uint8_t> kStatements = {0x02, 0x03, 0x04, 0x0D};
  FormsetCounts Counts;
  int Depth = 0;
  while (End - Op >= 2 && (Op[1] & 0x7F) >= 2 && (Op[1] & 0x7F) <= End - Op) {
    uint8_t Code = Op[0];
    Counts.Pages += Code == 0x01 || Code == 0x5D;
    Counts.Questions += kQuestions.count(Code);
    Counts.Controls += kQuestions.count(Code) + kStatements.count(Code);
    Counts.Varstores += Code >= 0x24 && Code <= 0x26;
    Depth += (Op[1] & 0x80) != 0;
    Depth -= Code == 0x29;
    Op += Op[1] & 0x7F;
    if (Depth == 0) {
      break;  // the END of the FORM_SET
    }
  }
  return Counts;
}

// The formsets of the exported package lists that are platform setup, by
// GUID: per list, the first form package's FORM_SET when one of its class
// GUIDs is the platform-setup GUID.  Walks the bytes itself, not through
// the engine.
std::multimap<std::string, FormsetCounts> PlatformSetupFormsets(const std::vector<uint8_t> &Export) {
  static const uint8_t kPlatformSetup[16] = {0x71, 0x99, 0x03, 0x93, 0x45, 0x85, 0x04, 0x4B,
                                             0xB4, 0x5E, 0x32, 0xEB, 0x83, 0x26, 0x04, 0x0E};
  std::multimap<std::string, FormsetCounts> Found;
  size_t List = 0;
  while (List + 20 <= Export.size()) {
    size_t ListEnd = List + Le32(Export, List + 16);
    if (ListEnd <= List + 20 || ListEnd > Export.size()) {
      break;
    }
    for (size_t Package = List + 20; Package + 4 <= ListEnd;) {
      uint32_t Header = Le32(Export, Package);
      size_t Length = Header & 0xFFFFFF;
      uint8_t Type = (uint8_t)(Header >> 24);
      if (Length < 4 || Package + Length > ListEnd || Type == 0xDF) {
        break;
      }
      const uint8_t *Op = Export.data() + Package + 4;
      if (Type == 0x02) {
        size_t OpLength = Op[1] & 0x7F;
        if (Length >= 4 + 23 && Op[0] == 0x0E && OpLength <= Length - 4) {
          for (size_t Class = 0; Class < (size_t)(Op[22] & 3) && 23 + 16 * (Class + 1) <= OpLength; Class++) {
            if (std::memcmp(Op + 23 + 16 * Class, kPlatformSetup, 16) == 0) {
              Found.emplace(GuidText(Op + 2), CountFormset(Op, Export.data() + Package + Length));
            }
          }
        }
        break;
      }
      Package += Length;
    }
    List = ListEnd;
  }
  return Found;
}

// The loader's line that begins with Head, or "" when it printed none.
std::string LineStarting(const std::vector<std::string> &Lines, const std::string &Head) {
  for (const std::string &Line : Lines) {
    if (Line.compare(0, Head.size(), Head) == 0) {
      return Line;
    }
  }
  return "";
}

class OvmfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tools_ = FirmwareTools::Find();
    if (!Tools_.Complete()) {
      GTEST_SKIP() << "QEMU (qemu-system-x86_64) or OVMF (/usr/share/OVMF) is not installed; "
                      "scripts/bootstrap.sh installs both";
    }
    mkdir(kOut.c_str(), 0755);
    for (const char *File : {"GraphicalSetup.fv", "Loader.efi"}) {
      ASSERT_FALSE(ReadFile(kEfiDir + "/" + File).empty()) << kEfiDir << "/" << File << " is missing: make efi";
    }
  }

  // Ends a failed wait: the screen and the serial output for the report.
  std::string Failure(QemuRun &Run, const std::string &Waiting) {
    Run.ScreenDump(kOut + "/ovmf-failure.png");
    std::string Serial = Run.Serial();
    if (Serial.size() > 4000) {
      Serial = Serial.substr(Serial.size() - 4000);
    }
    return "timed out waiting for \"" + Waiting + "\" (screen in out/ovmf-failure.png); serial output:\n" + Serial;
  }

  FirmwareTools Tools_;
};

TEST_F(OvmfTest, TheDriverStartsFromItsVolumeReadsTheKeyboardAndHandsOverTheBoot) {
  std::string Error;
  QemuRun Run(Tools_, kWork);
  {
    std::ofstream Script(kWork + "/startup.nsh", std::ios::binary | std::ios::trunc);
    Script << "fs0:\r\nLoader.efi\r\n";
  }
  ASSERT_TRUE(Run.MakeDrive({kWork + "/startup.nsh", kEfiDir + "/Loader.efi", kEfiDir + "/GraphicalSetup.fv"},
                            &Error))
      << Error;
  // ctest stops a test at 120 s; the run reports its own failure first.
  ASSERT_TRUE(Run.Start(&Error, 100)) << Error;

  // The shell waits 5 s before its startup script unless a key comes.
  if (Run.WaitFor("to skip startup.nsh", 60)) {
    Run.SendKey("spc");
  }
  ASSERT_TRUE(Run.WaitFor("loader: message box open", 40)) << Failure(Run, "loader: message box open");
  // Time to draw the box, then its picture and the key that answers it.
  Run.WaitFor("loader: message box closed", 2);
  Run.ScreenDump(kOut + "/ovmf-message-box.png");
  ASSERT_TRUE(Run.SendKey("esc"));
  ASSERT_TRUE(Run.WaitFor("loader: message box closed", 10)) << Failure(Run, "loader: message box closed");

  // Each setup session (SendForm over the platform's forms, then whatever
  // the handshake's boot opens) is left as a user leaves it: Esc asks "Quit
  // without saving?", Enter answers Yes.  The handshake with a boot time-out
  // of 0 boots the platform's options: one that comes back hands on to the
  // next, and the shell among them runs the loader again, which reports
  // that the boot went on and switches off.
  int Sessions = 0;
  int Outcome = -1;
  for (int Next = 1; Next <= kSessionLimit && Outcome < 0; Next++) {
    std::string Open = "loader: setup session " + std::to_string(Next) + " open";
    int Seen = Run.WaitForAny({Open, "loader: handshake returned", "loader: handshake booted on"}, 60);
    if (Seen != 0) {
      Outcome = Seen > 0 ? Seen - 1 : -1;
      break;
    }
    Sessions++;
    // Time to draw the first page (the machine is emulated), then the keys.
    Run.WaitFor("loader: never", 4);
    if (Next == 1) {
      Run.ScreenDump(kOut + "/ovmf-setup.png");
    }
    Run.ScreenDump(kOut + "/ovmf-session-" + std::to_string(Next) + ".png");
    ASSERT_TRUE(Run.SendKey("esc"));
    Run.WaitFor("loader: never", 2);
    ASSERT_TRUE(Run.SendKey("ret"));
  }
  if (Outcome < 0) {
    Outcome = Run.WaitForAny({"loader: handshake returned", "loader: handshake booted on"}, 20);
  }
  ASSERT_TRUE(Run.WaitFor("loader: handshake start", 1)) << Failure(Run, "loader: handshake start");
  EXPECT_GE(Outcome, 0) << Failure(Run, "the handshake to come back or boot on");
  if (Outcome >= 0) {
    EXPECT_TRUE(Run.WaitForExit(20)) << Failure(Run, "the machine to switch off");
  }

  std::vector<std::string> Lines = Run.Lines("loader: ");
  EXPECT_EQ(LineStarting(Lines, "process firmware volume"), "process firmware volume 0x0");
  EXPECT_EQ(LineStarting(Lines, "before:"), "before: form browsers 1, post message handles 0, ours no");
  EXPECT_EQ(LineStarting(Lines, "entry"), "entry 0x0");
  EXPECT_EQ(LineStarting(Lines, "after entry:"), "after entry: form browsers 1, post message handles 1, ours yes")
      << "our Form Browser2 replaced the platform's";
  EXPECT_EQ(LineStarting(Lines, "second entry"), "second entry 0x8000000000000014") << "EFI_ALREADY_STARTED";
  EXPECT_EQ(LineStarting(Lines, "after second entry:"),
            "after second entry: form browsers 1, post message handles 1, ours yes");
  EXPECT_EQ(LineStarting(Lines, "message box closed"), "message box closed, answer 1, 0x0") << "Esc: the second button";
  EXPECT_NE(LineStarting(Lines, "wrote EXPORT.BIN"), "");

  // SendForm ran over each platform-setup formset of the platform's packages
  // and came back: EFI_UNSUPPORTED, the session was set up and ended with
  // nothing shown while the graphical front end is not built.  What the
  // engine parsed of each (its debug report) equals the walk of the export.
  ASSERT_TRUE(Run.CopyFromDrive("EXPORT.BIN", kWork + "/export.bin"));
  std::multimap<std::string, FormsetCounts> Walked = PlatformSetupFormsets(ReadFile(kWork + "/export.bin"));
  EXPECT_FALSE(Walked.empty()) << "the platform publishes setup forms";
  std::multiset<std::string> Expected, Sent, Parsed, Reported;
  for (const auto &Formset : Walked) {
    Expected.insert(Formset.first);
    Parsed.insert(Formset.first + ": " + Formset.second.Text());
  }
  for (const std::string &Line : Lines) {
    if (Line.compare(0, 9, "sendform ") == 0 && Line.size() >= 9 + 36) {
      Sent.insert(Line.substr(9, 36));
      EXPECT_EQ(Line.substr(9 + 36), " 0x0") << Line;
    }
    if (Line.compare(0, 16, "engine: formset ") == 0) {
      Reported.insert(Line.substr(16));
    }
  }
  EXPECT_EQ(Sent, Expected);
  EXPECT_EQ(Reported, Parsed);
}

}  // namespace
}  // namespace ovmf_tests
