// The RAID wizard's commands over the sample board's RAID driver: its form
// parsed into a setup session's tables, "RstHiiConfig" in the engine's
// cache, the wizard writing the cache and calling the driver's callbacks,
// the driver answering through BrowserCallback and its string package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/callbacks/Callbacks.h"
#include "browser/expr/Expression.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "host/board/RaidDriver.h"
#include "host/board/SampleForms.h"
#include "host/hii/HiiDatabase.h"
#include "support/DriverTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/wizard/RaidWizard.h"

namespace testing_support {
namespace {

using Disks = std::vector<host::RaidDriver::Disk>;

host::RaidDriver::Disk Sata(int Port) {
  return {u"SATA Port " + std::u16string(1, (char16_t)(u'0' + Port)), u"Sample HDD", 1000, u"SATA"};
}
host::RaidDriver::Disk Pcie(int Slot) {
  return {u"M.2 Slot " + std::u16string(1, (char16_t)(u'0' + Slot)), u"Sample NVMe", 500, u"PCIe"};
}

class RaidWizardTest : public DriverTest {
 protected:
  // Lays out the driver's disks and volumes, then starts the session.
  void Start(const Disks &Layout, const std::vector<host::RaidDriver::Volume> &Volumes = {}) {
    ASSERT_EQ(StartDriver(), EFI_SUCCESS);
    Raid().SetDisks(Layout);
    for (const host::RaidDriver::Volume &V : Volumes) {
      Raid().AddVolume(V);
    }
    PostState = POST_STATE_SETUP;
    ASSERT_EQ(PrepareSetupTables(), EFI_SUCCESS);
    InstallBoardVariableAccess();
    Raid().Access().Callbacks.clear();
  }
  void TearDown() override {
    CleanupSetupSession(EFI_SUCCESS);
    ReleaseExpressionStacks();
    ReleaseHiiStringCaches();
    DriverTest::TearDown();
  }
  host::RaidDriver &Raid() { return Board().Forms()->Raid(); }

  // Runs a command that makes a text; "" for none.
  std::string Text(UINT8 Command, UINT8 Index) {
    CHAR16 *Made = nullptr;
    EXPECT_TRUE(RaidDriverCommand(Command, nullptr, Index, &Made));
    std::string Ascii = Made != nullptr ? host::ToAscii(Made) : "";
    DxeFreePool(Made);
    return Ascii;
  }
  UINT8 Byte(UINT8 Command, UINT8 Index = 0) {
    UINT8 Answer = 0xEE;
    EXPECT_TRUE(RaidDriverCommand(Command, &Answer, Index, nullptr));
    return Answer;
  }
  // The disk texts of every present disk, as the storage page lists them.
  std::vector<std::string> ListedDisks() {
    std::vector<std::string> Listed;
    UINT8 Present = Byte(RAID_COMMAND_DISKS_PRESENT);
    for (UINT8 Disk = 0; Disk < RAID_DISK_COUNT; Disk++) {
      std::string Made = ((Present >> Disk) & 1) != 0 ? Text(RAID_COMMAND_DISK_TEXT, Disk) : "";
      if (!Made.empty()) {
        Listed.push_back(Made);
      }
    }
    return Listed;
  }
  // What the driver was sent since the session started, one line a call:
  // "CHANGING 8032 type 0 value 2".
  std::vector<std::string> Sent() {
    std::vector<std::string> Lines;
    for (const host::ConfigCallbackRecord &Call : Raid().Access().Callbacks) {
      char Line[64];
      std::snprintf(Line, sizeof(Line), "%s %X type %u value %u",
                    Call.Action == EFI_BROWSER_ACTION_CHANGING ? "CHANGING" : "CHANGED", Call.QuestionId,
                    Call.Type, Call.Value.u8);
      Lines.push_back(Line);
    }
    return Lines;
  }
};

TEST_F(RaidWizardTest, TheDisksOfThePortModeAreListedAndCounted) {
  Start({Sata(0), Sata(1), Pcie(1)});
  EXPECT_EQ(Byte(RAID_COMMAND_DISKS_PRESENT), 0x07);
  RaidWizard.PortMode = RAID_PORT_SATA;
  EXPECT_EQ(ListedDisks(), (std::vector<std::string>{"SATA Port 0 Sample HDD\n1000GB, SATA",
                                                     "SATA Port 1 Sample HDD\n1000GB, SATA"}));
  EXPECT_EQ(RaidUsableDiskCount(), 2);
  RaidWizard.PortMode = RAID_PORT_PCIE;
  EXPECT_EQ(ListedDisks(), (std::vector<std::string>{"M.2 Slot 1 Sample NVMe\n500GB, PCIe"}));
  EXPECT_EQ(RaidUsableDiskCount(), 1);
  EXPECT_EQ(InCallbackFlag, 0) << "the flag is put back";
  EXPECT_EQ(Sent()[0], "CHANGING 8019 type 12 value 0") << "a disk question is a REF";
}

// A disk of another interface is never listed nor picked; in the volume
// information every disk of a volume is shown whatever the port mode.
TEST_F(RaidWizardTest, ADiskOfAnotherInterfaceIsNeverListedOrPicked) {
  Start({Sata(0), {u"USB Port 1", u"Sample Stick", 32, u"USB"}, Sata(2), Pcie(3)});
  RaidWizard.PortMode = RAID_PORT_SATA;
  EXPECT_EQ(ListedDisks().size(), 2u);
  EXPECT_EQ(RaidPickDisks(0x3F, 0), 0x05);
  EXPECT_EQ(RaidPickDisks(0x3F, 1), 0x01);
  EXPECT_EQ(Text(RAID_COMMAND_DISK_VIEW_TEXT, 3), "") << "a PCIe disk in SATA mode";
  RaidWizard.Step = RAID_STEP_VOLUME_INFO;
  EXPECT_EQ(Text(RAID_COMMAND_DISK_VIEW_TEXT, 3), "M.2 Slot 3 Sample NVMe\n500GB, PCIe");
  EXPECT_EQ(Text(RAID_COMMAND_DISK_VIEW_TEXT, 1), "");
}

// Each level's creation in the order the driver relies on: the level
// question before the selection, for level 0 the selection before the
// strip question; only the first disks the level needs are selected.
struct CreationCase {
  const char *Name;
  UINT8 Choice;
  int SataDisks;
  std::vector<std::string> Calls;  // between the creation's opening and the create question
  UINT8 Disks;
  UINT8 Level;
  UINT8 Strip;
};

void PrintTo(const CreationCase &C, std::ostream *Out) { *Out << C.Name; }

class RaidCreationTest : public RaidWizardTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(RaidCreationTest, SendsTheLevelAndSelectionInTheDriversOrder) {
  const CreationCase &C = GetParam();
  Disks Layout;
  for (int Port = 0; Port < C.SataDisks; Port++) {
    Layout.push_back(Sata(Port));
  }
  Start(Layout);
  RaidWizard.PortMode = RAID_PORT_SATA;
  ListedDisks();
  Raid().Access().Callbacks.clear();
  RaidWizard.LevelChoice = C.Choice;
  UINT8 Volume = 0xEE;
  ASSERT_TRUE(RaidCreateVolume(&Volume)) << (Raid().Refusals.empty() ? "" : Raid().Refusals.back());
  EXPECT_EQ(Volume, 0);
  std::vector<std::string> Expected = {"CHANGING 8009 type 12 value 0"};
  Expected.insert(Expected.end(), C.Calls.begin(), C.Calls.end());
  Expected.push_back("CHANGING 8124 type 12 value 0");
  EXPECT_EQ(Sent(), Expected);
  ASSERT_EQ(Raid().Volumes().size(), 1u);
  EXPECT_EQ(Raid().Volumes()[0].Disks, C.Disks);
  EXPECT_EQ(Raid().Volumes()[0].Level, C.Level);
  EXPECT_EQ(Raid().Volumes()[0].Strip, C.Strip);
  EXPECT_EQ(Byte(RAID_COMMAND_VOLUMES), 0x01) << "the driver's answer reached the engine's cache";
  EXPECT_EQ(InCallbackFlag, 0);
}

std::vector<std::string> Selected(std::initializer_list<int> Disks) {
  std::vector<std::string> Calls;
  for (int Disk : Disks) {
    char Id[8];
    std::snprintf(Id, sizeof(Id), "%X", 0x8032 + 0x100 * Disk);
    Calls.push_back(std::string("CHANGING ") + Id + " type 0 value 2");
    Calls.push_back(std::string("CHANGED ") + Id + " type 0 value 2");
  }
  return Calls;
}

std::vector<std::string> Join(std::vector<std::string> First, const std::vector<std::string> &Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

std::vector<std::string> Level(int Value) {
  return {"CHANGING 800A type 0 value " + std::to_string(Value), "CHANGED 800A type 0 value " + std::to_string(Value)};
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RaidCreationTest,
    ::testing::Values(
        CreationCase{"Level1", RAID_CHOICE_LEVEL_1, 3, Join(Level(2), Selected({0, 1})), 0x03, 2, 0x80},
        CreationCase{"Level0", RAID_CHOICE_LEVEL_0, 3,
                     Join(Selected({0, 1, 2}), {"CHANGING 8012 type 0 value 64", "CHANGED 8012 type 0 value 64"}),
                     0x07, 1, 0x40},
        CreationCase{"Level5", RAID_CHOICE_LEVEL_5, 4, Join(Level(4), Selected({0, 1, 2})), 0x07, 4, 0x80},
        CreationCase{"Level10", RAID_CHOICE_LEVEL_10, 4, Join(Level(8), Selected({0, 1, 2, 3})), 0x0F, 8, 0x80}),
    [](const ::testing::TestParamInfo<CreationCase> &Info) { return std::string(Info.param.Name); });

// The second volume takes the disks the first left, and is the one found.
TEST_F(RaidWizardTest, TheNewVolumeIsTheOneThatAppeared) {
  Start({Sata(0), Sata(1), Sata(2), Sata(3)}, {{u"", RAID_LEVEL_VALUE_1, 0x03, 0x80}});
  RaidWizard.PortMode = RAID_PORT_SATA;
  ListedDisks();
  EXPECT_EQ(Byte(RAID_COMMAND_VOLUMES), 0x01);
  RaidWizard.LevelChoice = RAID_CHOICE_LEVEL_0;
  UINT8 Volume = 0xEE;
  ASSERT_TRUE(RaidCreateVolume(&Volume));
  EXPECT_EQ(Volume, 1);
  EXPECT_EQ(Raid().Volumes()[1].Disks, 0x0C);
  EXPECT_EQ(Byte(RAID_COMMAND_VOLUME_DISKS, 1), 0x0C);
  EXPECT_EQ(Byte(RAID_COMMAND_VOLUME_DISKS, 0), 0x03);
  EXPECT_EQ(Text(RAID_COMMAND_VOLUME_TEXT, 1), "Volume: Volume2\nRAID Level: RAID0\nSize: 2000GB");
  EXPECT_EQ(Text(RAID_COMMAND_VOLUME_DETAILS, 0), "Volume: Volume1\nRAID Level: RAID1\nSize: 1000GB\nStatus: Normal");
  EXPECT_EQ(Text(RAID_COMMAND_VOLUME_NAME, 1), "Volume2");
}

// A creation the driver refuses, or one it cannot make, reports no volume.
TEST_F(RaidWizardTest, ACreationThatAddsNoVolumeIsAFailure) {
  struct Case {
    bool Refuse;
    UINT8 Choice;
  } Cases[] = {{true, RAID_CHOICE_LEVEL_1}, {false, RAID_CHOICE_LEVEL_10}};  // refused; too few disks
  Start({Sata(0), Sata(1)});
  RaidWizard.PortMode = RAID_PORT_SATA;
  ListedDisks();
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Choice);
    Raid().RefuseCreate = C.Refuse;
    RaidWizard.LevelChoice = C.Choice;
    UINT8 Volume = 0xEE;
    EXPECT_FALSE(RaidCreateVolume(&Volume));
    EXPECT_EQ(Volume, 0xEE);
    EXPECT_TRUE(Raid().Volumes().empty());
  }
  EXPECT_EQ(Raid().Refusals, (std::vector<std::string>{"refused", "level and disk count do not fit"}));
}

// Without the engine's copy of the store nothing is sent; indexes outside
// the driver's questions send nothing either.
TEST_F(RaidWizardTest, NothingIsSentWithoutTheStoreOrForAnIndexOutOfRange) {
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);
  PostState = POST_STATE_SETUP;
  ASSERT_EQ(PrepareSetupTables(), EFI_SUCCESS);
  Raid().Access().Callbacks.clear();
  UINT8 Byte = 0xEE;
  CHAR16 *Made = (CHAR16 *)1;
  EXPECT_FALSE(RaidDriverCommand(RAID_COMMAND_DISK_TEXT, &Byte, 0, &Made)) << "no BoardVariableAccessProtocol";
  EXPECT_EQ(Made, nullptr);
  EXPECT_EQ(Byte, 0xEE);
  InstallBoardVariableAccess();
  EXPECT_FALSE(RaidDriverCommand(RAID_COMMAND_VOLUME_TEXT, nullptr, RAID_VOLUME_COUNT, &Made));
  EXPECT_FALSE(RaidDriverCommand(RAID_COMMAND_DISK_TEXT, nullptr, RAID_DISK_COUNT, &Made));
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(RaidDriverCommand(7, nullptr, 0, nullptr)) << "another command does nothing";
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace testing_support
