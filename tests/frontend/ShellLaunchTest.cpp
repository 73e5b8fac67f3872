// LaunchShell, the front page's shell panel: the built-in shell is started
// from the firmware volumes first, then as "shell.efi" from the file
// systems, through the engine's boot path; the graphics mode, the screen and
// the main page come back after it, also when no shell is found.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/post/Handshake.h"
#include "frontend/FrontEndTest.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "host/devpath/DevicePaths.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/image/ShellImage.h"
#include "host/storage/Storage.h"

namespace frontend_tests {
namespace {

namespace paths = host::paths;

class ShellLaunchTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Display().SetModes({{1024, 768}, {800, 600}});  // the shell takes the second
  }
  void TearDown() override {
    Volumes.clear();
    for (const std::filesystem::path &Dir : Dirs) std::filesystem::remove_all(Dir);
    FrontEndTest::TearDown();
  }
  // A file-system volume on USB port Port, over a folder of its own.
  std::string AddFileSystem(uint8_t Port) {
    std::filesystem::path Dir = std::filesystem::path(::testing::TempDir()) /
                                ("shell-volume-" + std::to_string(getpid()) + "-" + std::to_string(Port));
    std::filesystem::create_directories(Dir);
    Dirs.push_back(Dir);
    host::DirectoryVolumeOptions Options;
    Options.DevicePath = paths::UsbStickVolumePath(Port);
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), u"USB", Options));
    return Dir.string();
  }

  struct Outcome {
    EFI_STATUS Status = EFI_NOT_STARTED;
    bool ScreenRestored = false;
    bool ModeRestored = false;
    bool MainPageShown = false;
  };
  // LaunchShell over the main page; another page is asked for just before,
  // so that the main page must be shown again.
  Outcome Launch() {
    Outcome Result;
    UINT32 Mode = Display().CurrentMode();
    UINT64 Screen = Display().Checksum();
    ShowGuiPage(BootMenuList, nullptr);
    Result.Status = LaunchShell();
    Result.ScreenRestored = Display().Checksum() == Screen;
    Result.ModeRestored = Display().CurrentMode() == Mode;
    Result.MainPageShown = ShownPage == CurrentMainPage && CurrentMainPage != nullptr;
    return Result;
  }

  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
  std::vector<std::filesystem::path> Dirs;
};

// One session, the places filled one after the other: none has a shell,
// then the second file system has one, then a firmware volume has one too.
TEST_F(ShellLaunchTest, TheShellComesFromAVolumeFileElseAFileSystemAndTheScreenComesBack) {
  std::string First = AddFileSystem(3);
  std::string Second = AddFileSystem(4);
  host::ShellImage OnDisk(Fw());
  host::ShellImage Built(Fw());
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                ShowGuiPage(CurrentMainPage, MainPageFocusItem);
                return false;
              }
              SCOPED_TRACE(Turn);
              Outcome Result = Launch();
              EXPECT_TRUE(Result.ModeRestored) << "the shell set a mode of its own";
              EXPECT_TRUE(Result.ScreenRestored) << "the shell cleared the screen";
              EXPECT_TRUE(Result.MainPageShown);
              if (Turn == 2) {
                EXPECT_TRUE(EFI_ERROR(Result.Status)) << "no shell anywhere";
                OnDisk.PutOnFileSystem(Second, paths::UsbStickVolumePath(4), FRONT_PAGE_SHELL_FILE);
                return false;
              }
              EXPECT_EQ(Result.Status, EFI_SUCCESS);
              if (Turn == 3) {
                Built.PutInVolume(Board().MainVolume(), gBuiltInShellFileGuid);
                return false;
              }
              return true;
            }),
            EFI_SUCCESS);
  ASSERT_EQ(OnDisk.Runs.size(), 1u) << "from the file system once, before the volume had a shell";
  EXPECT_EQ(OnDisk.Runs[0].Path, paths::Append(paths::UsbStickVolumePath(4), {paths::FileNode(u"shell.efi")}));
  EXPECT_TRUE(OnDisk.Runs[0].TookScreen);
  ASSERT_EQ(Built.Runs.size(), 1u);
  EXPECT_EQ(Built.Runs[0].Path,
            paths::Append(Board().MainVolume().DevicePathBytes(), {paths::FvFileNode(gBuiltInShellFileGuid)}));
  EXPECT_TRUE(Built.Runs[0].TookScreen);
  EXPECT_TRUE(std::filesystem::is_empty(First)) << "the first file system holds no shell";
}

}  // namespace
}  // namespace frontend_tests
