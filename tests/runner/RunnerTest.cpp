// The runner as a developer starts it (headless, in a folder of the test's
// own): the sample board shows its POST screen, boots its operating system
// and ends; scripted keys enter setup, the boot menu or the text POST
// screen; NVRAM kept across runs keeps one boot option.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern char **environ;

namespace runner_tests {
namespace {

namespace fs = std::filesystem;

// The runner beside the tests' build folder: ctest runs the tests in the
// build folder, and the test executable sits in its tests/ folder.
std::string RunnerPath() {
  if (access("setup-run", X_OK) == 0) {
    return fs::absolute("setup-run").string();
  }
  std::error_code Error;
  fs::path Self = fs::read_symlink("/proc/self/exe", Error);
  return (Self.parent_path().parent_path() / "setup-run").string();
}

struct Outcome {
  int Exit = -1;
  std::string Output;
};

// Runs the runner headless with Arguments; its output (stdout and stderr)
// goes to a file of Dir.
Outcome RunRunner(const fs::path &Dir, std::vector<std::string> Arguments) {
  std::string Runner = RunnerPath();
  std::string Log = (Dir / "output.txt").string();
  Arguments.insert(Arguments.begin(), {Runner, "--headless", "--out", (Dir / "out").string(), "--nvram",
                                       (Dir / "nvram.bin").string()});
  std::vector<char *> Argv;
  for (std::string &Argument : Arguments) {
    Argv.push_back(Argument.data());
  }
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  Outcome Result;
  pid_t Child = 0;
  int Spawned = posix_spawn(&Child, Runner.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Spawned != 0) {
    Result.Output = "cannot start " + Runner;
    return Result;
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) == Child && WIFEXITED(Status)) {
    Result.Exit = WEXITSTATUS(Status);
  }
  std::ifstream In(Log);
  Result.Output.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  return Result;
}

size_t Count(const std::string &Text, const std::string &What) {
  size_t Found = 0;
  for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1)) {
    Found++;
  }
  return Found;
}

// A PNG read with the system's decoder: its size and 0x00RRGGBB pixels.
struct Picture {
  bool Valid = false;
  uint32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;

  // Pixels of the rectangle that are not black.
  size_t Lit(uint32_t X, uint32_t Y, uint32_t W, uint32_t H) const {
    size_t Lit = 0;
    for (uint32_t Row = Y; Row < Y + H && Row < Height; Row++) {
      for (uint32_t Column = X; Column < X + W && Column < Width; Column++) {
        Lit += Pixels[(size_t)Row * Width + Column] != 0;
      }
    }
    return Lit;
  }
};

Picture ReadPng(const fs::path &Path) {
  Picture Result;
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) {
    return Result;
  }
  Image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> Pixels((size_t)Image.width * Image.height);
  if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) {
    png_image_free(&Image);
    return Result;
  }
  Result.Valid = true;
  Result.Width = Image.width;
  Result.Height = Image.height;
  for (uint32_t &Pixel : Pixels) {
    Pixel &= 0x00FFFFFF;
  }
  Result.Pixels = std::move(Pixels);
  return Result;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/setup-run-test-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir_ = Template;
  }
  void TearDown() override {
    std::error_code Error;
    fs::remove_all(Dir_, Error);
  }
  Picture Post() { return ReadPng(Dir_ / "out" / "post.png"); }

  fs::path Dir_;
};

// Where the board's pictures land on its 1920 x 1080 display: the quiet-boot
// logo fitted into 40 % of the screen, centred at 38.2 % of the height; the
// small logo at the top-left corner of the text area, 80 x 25 cells of 8 x 19
// pixels (the console's mode as it arrives).
constexpr uint32_t kLogoX = 576, kLogoY = 196, kLogoWidth = 768, kLogoHeight = 432;
constexpr uint32_t kTextAreaX = 640, kTextAreaY = 302;
// The middle of the logo's emblem, and the small logo's emblem (57 pixels
// square at its left): places only one of the two screens lights.
constexpr uint32_t kEmblemX = 900, kEmblemY = 304, kEmblemSize = 120;
constexpr uint32_t kSmallEmblemSize = 57;

TEST_F(RunnerTest, TheSampleBoardShowsItsLogoAndBootsItsOperatingSystem) {
  Outcome First = RunRunner(Dir_, {});
  ASSERT_EQ(First.Exit, 0) << First.Output;
  EXPECT_NE(First.Output.find("the driver shows the quiet-boot logo screen"), std::string::npos) << First.Output;
  EXPECT_NE(First.Output.find("the message box returned 0x0, button 0"), std::string::npos) << First.Output;
  EXPECT_NE(First.Output.find("the boot time-out: no Timeout variable, the driver waits 10 s"), std::string::npos);
  EXPECT_NE(First.Output.find("setup-run: the operating system starts (Boot0000)"), std::string::npos)
      << First.Output;
  EXPECT_NE(First.Output.find("the platform reset (type 2) 10.0 s into the handshake"), std::string::npos)
      << "the time-out is waited on the platform's clock\n"
      << First.Output;
  EXPECT_EQ(Count(First.Output, "Boot0000 \"Sample OS\" written to NVRAM"), 1u);
  EXPECT_EQ(Count(First.Output, "setup-run: BootOrder: 0000\n"), 1u) << First.Output;

  Picture Screen = Post();
  ASSERT_TRUE(Screen.Valid) << First.Output;
  EXPECT_EQ(Screen.Width, 1920u);
  EXPECT_EQ(Screen.Height, 1080u);
  EXPECT_GT(Screen.Lit(kLogoX, kLogoY, kLogoWidth, kLogoHeight), 20000u) << "the logo is on the screen";
  EXPECT_EQ(Screen.Lit(0, 0, 1920, kLogoY), 0u) << "nothing above it";
  EXPECT_EQ(Screen.Lit(0, kLogoY + kLogoHeight, 1920, 1080 - kLogoY - kLogoHeight), 0u) << "nothing below it";

  // The next power-on finds its boot option and the written-back time-out.
  Outcome Second = RunRunner(Dir_, {});
  ASSERT_EQ(Second.Exit, 0) << Second.Output;
  EXPECT_EQ(Count(Second.Output, "written to NVRAM"), 0u) << Second.Output;
  EXPECT_EQ(Count(Second.Output, "setup-run: BootOrder: 0000\n"), 1u) << Second.Output;
  EXPECT_NE(Second.Output.find("the boot time-out: 10 s (Timeout variable)"), std::string::npos) << Second.Output;
  EXPECT_NE(Second.Output.find("setup-run: the operating system starts (Boot0000)"), std::string::npos);
}

// What the screen shows at ready-to-boot.
enum ReadyScreen { kLogo, kTextScreen, kAfterSession, kFromBootMenu };

struct KeyCase {
  const char *Name;
  const char *Key;
  std::vector<const char *> Said;
  bool SetupPicture;
  ReadyScreen Ready;
};

// Cases are named by their names alone.
void PrintTo(const KeyCase &Case, std::ostream *Out) { *Out << Case.Name; }

class RunnerKeyTest : public RunnerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RunnerKeyTest, AScriptedKeyIsPressedDuringTheBootWait) {
  const KeyCase &C = GetParam();
  Outcome Result = RunRunner(Dir_, {"--key", C.Key, "--key-at", "1"});
  ASSERT_EQ(Result.Exit, 0) << Result.Output;
  for (const char *Text : C.Said) {
    EXPECT_NE(Result.Output.find(Text), std::string::npos) << Text << "\n" << Result.Output;
  }
  EXPECT_NE(Result.Output.find("setup-run: the operating system starts (Boot0000)"), std::string::npos)
      << "the handshake boots after the session\n"
      << Result.Output;
  EXPECT_EQ(fs::exists(Dir_ / "out" / "setup.png"), C.SetupPicture);
  if (C.SetupPicture) {
    Picture Setup = ReadPng(Dir_ / "out" / "setup.png");
    ASSERT_TRUE(Setup.Valid && Setup.Width == 1024 && Setup.Height == 768) << "setup runs in a 1024-wide mode";
    EXPECT_GT(Setup.Lit(0, 0, 1024, 768), 100000u) << "a page of the sample board";
  }
  Picture Screen = Post();
  ASSERT_TRUE(Screen.Valid) << Result.Output;
  if (C.Ready == kFromBootMenu) {
    EXPECT_EQ(Screen.Width, 1024u) << "the boot menu boots in the session's mode";
    return;
  }
  EXPECT_EQ(Screen.Width, 1920u) << "the boot goes on in the mode the session was entered in";
  EXPECT_EQ(Screen.Height, 1080u);
  if (C.Ready == kAfterSession) {
    return;
  }
  bool LogoShown = C.Ready == kLogo;
  EXPECT_EQ(Screen.Lit(kEmblemX, kEmblemY, kEmblemSize, kEmblemSize) > 1000, LogoShown);
  EXPECT_EQ(Screen.Lit(kTextAreaX, kTextAreaY, kSmallEmblemSize, kSmallEmblemSize) > 500, !LogoShown)
      << "the text POST screen has the small logo at the text area's corner";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RunnerKeyTest,
    ::testing::Values(
        KeyCase{"F2EntersSetup",
                "F2",
                {"F2 is pressed 1.0 s into the handshake", "the handshake enters the setup session\n",
                 "Esc, then Enter, are pressed 2.0 and 2.5 s into the session",
                 "setup.png (1024x768, the first page of the setup session)",
                 "the setup session returned 0x0\n"},
                true,
                kAfterSession},
        KeyCase{"F8EntersTheBootMenu",
                "F8",
                {"the handshake enters the setup session in the boot-menu state", "Entering Boot Menu...",
                 "Esc is pressed 1.0 s into the session"},
                false,
                kFromBootMenu},
        KeyCase{"TabLeavesTheLogoForTheTextScreen",
                "Tab",
                {"|Sample board: memory test passed (16384 MB)"},
                false,
                kTextScreen}),
    [](const ::testing::TestParamInfo<KeyCase> &Info) { return std::string(Info.param.Name); });

TEST_F(RunnerTest, AnUnknownKeyNameIsAUsageError) {
  Outcome Result = RunRunner(Dir_, {"--key", "NoSuchKey"});
  EXPECT_EQ(Result.Exit, 2);
  EXPECT_NE(Result.Output.find("unknown key \"NoSuchKey\""), std::string::npos) << Result.Output;
}

}  // namespace
}  // namespace runner_tests
