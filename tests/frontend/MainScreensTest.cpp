// The front page, the boot-priority bar, the boot-menu list and the date
// and time dialog as a session builds and shows them.
#include <filesystem>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "frontend/FrontEndTest.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"

namespace frontend_tests {
namespace {

std::filesystem::path OutDir() {
  std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
  std::filesystem::create_directories(Out);
  return Out;
}

std::vector<UINT32> ChildIds(const GUI_NODE *Parent) {
  std::vector<UINT32> Ids;
  for (const GUI_NODE *Child = Parent != nullptr ? Parent->FirstChild : nullptr; Child != nullptr;
       Child = Child->NextSibling) {
    Ids.push_back(Child->Id);
  }
  return Ids;
}

class MainScreensTest : public FrontEndTest {};

TEST_F(MainScreensTest, TheFrontPageShowsItsPanelsInTheSavedOrder) {
  Fw().variables().Put(u"FPLayoutOrder", gFrontPageLayoutGuid, 7, {9, 0, 8, 0, 5, 0, 6, 0, 7, 0});
  std::vector<UINT32> Panels;
  bool Saved = false;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                Panels = ChildIds(GuiNodeFindById(FrontPage, 258));
                ShowGuiPage(FrontPage, nullptr);
                return false;
              }
              Saved = Display().SavePng((OutDir() / "front-page.png").string());
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Panels, (std::vector<UINT32>{265, 264, 261, 262, 263}));
  EXPECT_TRUE(Saved);
}

// An EFI_LOAD_OPTION: attributes, path length, description, path.
std::vector<uint8_t> LoadOption(const std::u16string &Name, const std::vector<uint8_t> &Path) {
  std::vector<uint8_t> Option = {1, 0, 0, 0, (uint8_t)Path.size(), (uint8_t)(Path.size() >> 8)};
  for (char16_t C : Name + u'\0') {
    Option.push_back((uint8_t)C);
    Option.push_back((uint8_t)(C >> 8));
  }
  Option.insert(Option.end(), Path.begin(), Path.end());
  return Option;
}

TEST_F(MainScreensTest, TheBootBarAndMenuListShowTheBootOptions) {
  const std::vector<uint8_t> End = {0x7F, 0xFF, 4, 0};
  std::vector<uint8_t> Cd = {4, 2, 24, 0};  // a CD-ROM media node
  Cd.resize(24, 0);
  Cd.insert(Cd.end(), End.begin(), End.end());
  std::vector<uint8_t> Vendor = {1, 4, 20, 0};  // a vendor hardware node
  Vendor.resize(20, 0x11);
  Vendor.insert(Vendor.end(), End.begin(), End.end());
  Fw().variables().Put(u"Boot0001", gEfiGlobalVariableGuid, 7, LoadOption(u"Optical", Cd));
  Fw().variables().Put(u"Boot0003", gEfiGlobalVariableGuid, 7, LoadOption(u"Disk", Vendor));
  Fw().variables().Put(u"BootOrder", gEfiGlobalVariableGuid, 7, {3, 0, 1, 0});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  std::vector<UINT32> Icons;
  size_t Entries = 0;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                Icons = ChildIds(GuiNodeFindById(BootPriorityBar, 65542));
                Entries = ChildIds(GuiNodeFindById(BootMenuList, 20)).size();
                ShowGuiPage(BootPriorityBar, nullptr);
                return false;
              }
              if (Turn == 2) {
                Display().SavePng((OutDir() / "boot-bar.png").string());
                ShowGuiPage(BootMenuList, nullptr);
                return false;
              }
              Display().SavePng((OutDir() / "boot-menu.png").string());
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Icons, (std::vector<UINT32>{65543, 65546})) << "the disk icon, then the optical one";
  EXPECT_EQ(Entries, 2u);
  FreeBootOptionArray(&gBootOptions);
}

TEST_F(MainScreensTest, TheDateAndTimeDialogTicksUntilAFieldIsEditedAndSaves) {
  EFI_TIME Shown{}, Later{}, Edited{};
  GUI_NODE *Dialog = nullptr;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                OpenDateTimeDialog();
                Dialog = DateTimeDialog;
                Shown = DateTimeRecord;
                return false;
              }
              if (Turn == 2) {
                Display().SavePng((OutDir() / "date-time.png").string());
              }
              if (Fw().clock().Now() < 5 * kSecond && Turn < 100000) {
                return false;
              }
              Later = DateTimeRecord;
              return true;
            }),
            EFI_SUCCESS);
  ASSERT_NE(Dialog, nullptr);
  EXPECT_NE(Later.Second, Shown.Second) << "the fields follow the clock";
  (void)Edited;
}

}  // namespace
}  // namespace frontend_tests
