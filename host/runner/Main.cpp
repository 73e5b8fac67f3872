// The runner: the driver on the sample board.  It brings the platform up,
// loads and starts the driver, and reports what the driver published and
// what it said through the status-code protocol.  Then the board's boot
// phase goes on as a real platform's would: the consoles arrive (the
// display with its EDID, console control, the text console and the
// keyboard), so the driver draws its POST screen; the board's drivers use
// the POST services; and the boot phase hands over to the driver's boot
// handshake, which waits the boot time-out (on the virtual clock), reads the
// scripted keys and boots the sample operating system.
//
// The display's picture is written as PNG when the operating system starts
// (and when a setup session begins), and shown in a window when there is a
// display.  A handshake that can never end is stopped with a message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/post/Handshake.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/SetupEntry.h"
#include "gui/app/Application.h"
#include "gui/image/ImageCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/SamplePostScreen.h"
#include "host/board/StandardPlatform.h"
#include "host/bs/Clock.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "host/gui/PngFiles.h"
#include "host/image/Images.h"
#include "host/rt/Variables.h"
#include "host/runner/Window.h"
#include "host/statuscode/StatusCodes.h"
#include "protocol/FormBrowser2.h"
#include "protocol/LogoStatus.h"
#include "protocol/PostMessage.h"

namespace {

constexpr uint64_t kSecond = 10000000;  // platform time is in 100 ns units
constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kLoadOptionActive = 0x00000001;
// A setup session returns at once while the front end is not built, so a
// handshake with nothing to boot would enter setup again and again.
constexpr int kSessionLimit = 3;

// Exit statuses.
constexpr int kExitBooted = 0;
constexpr int kExitDriverFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;

struct KnownProtocol {
  EFI_GUID Guid;
  const char *Name;
};

// Names of the protocols the runner reports by name.
const KnownProtocol kKnown[] = {
    {gPostMessageProtocolGuid, "PostMessageProtocol"},
    {gEfiFormBrowser2ProtocolGuid, "EFI_FORM_BROWSER2_PROTOCOL"},
    {gLogoStatusProtocolGuid, "LogoStatusProtocol"},
    {{0x42544F90, 0xB0C2, 0x42F2, {0x88, 0x4D, 0x27, 0x69, 0xAE, 0x65, 0x99, 0xC5}}, "PostHotKeyStateProtocol"},
};

std::string NameOf(const EFI_GUID &Guid) {
  for (const auto &Known : kKnown) {
    if (CompareGuid(&Known.Guid, &Guid)) {
      return Known.Name;
    }
  }
  return host::GuidToString(Guid);
}

// ---- Options ------------------------------------------------------------------

struct NamedKey {
  const char *Name;
  host::KeyStroke Key;
};

// The keys a run can script by name; any other single character is typed
// as it stands.
const NamedKey kKeyNames[] = {
    {"F1", host::KeyStroke::Scan(SCAN_F1)},       {"F2", host::KeyStroke::Scan(SCAN_F1 + 1)},
    {"F3", host::KeyStroke::Scan(SCAN_F1 + 2)},   {"F4", host::KeyStroke::Scan(SCAN_F1 + 3)},
    {"F5", host::KeyStroke::Scan(SCAN_F1 + 4)},   {"F6", host::KeyStroke::Scan(SCAN_F1 + 5)},
    {"F7", host::KeyStroke::Scan(SCAN_F1 + 6)},   {"F8", host::KeyStroke::Scan(SCAN_F1 + 7)},
    {"F9", host::KeyStroke::Scan(SCAN_F1 + 8)},   {"F10", host::KeyStroke::Scan(SCAN_F1 + 9)},
    {"F11", host::KeyStroke::Scan(SCAN_F1 + 10)}, {"F12", host::KeyStroke::Scan(SCAN_F12)},
    {"Del", host::KeyStroke::Scan(SCAN_DELETE)},  {"Delete", host::KeyStroke::Scan(SCAN_DELETE)},
    {"Esc", host::KeyStroke::Esc()},              {"Tab", host::KeyStroke::Char(CHAR_TAB)},
    {"Enter", host::KeyStroke::Enter()},          {"Space", host::KeyStroke::Char(u' ')},
    {"Up", host::KeyStroke::Scan(SCAN_UP)},       {"Down", host::KeyStroke::Scan(SCAN_DOWN)},
    {"Left", host::KeyStroke::Scan(SCAN_LEFT)},   {"Right", host::KeyStroke::Scan(SCAN_RIGHT)},
};

bool ParseKey(const std::string &Name, host::KeyStroke *Key) {
  for (const auto &Known : kKeyNames) {
    if (strcasecmp(Known.Name, Name.c_str()) == 0) {
      *Key = Known.Key;
      return true;
    }
  }
  if (Name.size() == 1 && Name[0] > 0x20 && Name[0] < 0x7F) {
    *Key = host::KeyStroke::Char((CHAR16)Name[0]);
    return true;
  }
  return false;
}

struct ScriptedKey {
  std::string Name;
  host::KeyStroke Key;
};

struct RunOptions {
  std::string OutDir = "out";
  std::string Nvram;  // empty: OutDir/nvram.bin
  bool Headless = false;
  bool RealTime = false;
  std::vector<ScriptedKey> Keys;
  double KeyAt = 1.0;       // seconds into the handshake
  double TimeLimit = 120;   // platform seconds a scenario may take
};

void Usage() {
  std::fprintf(stderr,
               "usage: setup-run [--out DIR] [--nvram FILE] [--headless] [--real-time]\n"
               "                 [--key NAME]... [--key-at SECONDS] [--time-limit SECONDS]\n"
               "  --out DIR         where the pictures go (default out)\n"
               "  --nvram FILE      keep NVRAM in FILE across runs (default DIR/nvram.bin)\n"
               "  --headless        do not open a window (also without DISPLAY/WAYLAND_DISPLAY)\n"
               "  --real-time       platform time follows the wall clock (watch the time-out,\n"
               "                    type keys in the window)\n"
               "  --key NAME        press a key during the boot wait: F1-F12, Del, Esc, Tab,\n"
               "                    Enter, Space, Up, Down, Left, Right or one character;\n"
               "                    several are pressed in order, half a second apart\n"
               "  --key-at SECONDS  when the first key is pressed, in platform seconds after\n"
               "                    the handshake began (default 1)\n"
               "  --time-limit SECONDS  platform time after which a run that is still\n"
               "                    waiting is stopped (default 120, or the\n"
               "                    stored boot time-out and a minute more)\n");
}

bool ParseSeconds(const char *Text, double *Seconds) {
  char *End = nullptr;
  double Value = std::strtod(Text, &End);
  if (End == Text || *End != 0 || !(Value >= 0) || Value > 1e6) {
    return false;
  }
  *Seconds = Value;
  return true;
}

// False (after the usage text) for options it does not understand.
bool ParseOptions(int argc, char **argv, RunOptions *Options) {
  for (int Index = 1; Index < argc; Index++) {
    std::string Option = argv[Index];
    bool HasValue = Index + 1 < argc;
    if (Option == "--nvram" && HasValue) {
      Options->Nvram = argv[++Index];
    } else if (Option == "--out" && HasValue) {
      Options->OutDir = argv[++Index];
    } else if (Option == "--headless") {
      Options->Headless = true;
    } else if (Option == "--real-time") {
      Options->RealTime = true;
    } else if (Option == "--key" && HasValue) {
      ScriptedKey Scripted{argv[++Index], {}};
      if (!ParseKey(Scripted.Name, &Scripted.Key)) {
        std::fprintf(stderr, "setup-run: unknown key \"%s\"\n", Scripted.Name.c_str());
        Usage();
        return false;
      }
      Options->Keys.push_back(Scripted);
    } else if (Option == "--key-at" && HasValue && ParseSeconds(argv[Index + 1], &Options->KeyAt)) {
      Index++;
    } else if (Option == "--time-limit" && HasValue && ParseSeconds(argv[Index + 1], &Options->TimeLimit)) {
      Index++;
    } else {
      Usage();
      return false;
    }
  }
  if (Options->Nvram.empty()) {
    Options->Nvram = Options->OutDir + "/nvram.bin";
  }
  return true;
}

// ---- The run's state ------------------------------------------------------------
// The setup session, the operating system's image and the watchdog are
// called by the platform without a context of the runner's, so what they
// share lives here.

struct RunState {
  host::Firmware *Platform = nullptr;
  std::string OutDir;
  runner::Window *Window = nullptr;
  int Sessions = 0;
  bool OsStarted = false;
  bool Stopped = false;
  std::string WatchdogReason;
  // Sessions are left by scripted keys (a run nobody types into).
  bool ScriptSessions = false;
  // The picture at the last ready-to-boot signal, before the boot clears
  // the screen for the operating system.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> ReadyFrame;
  UINT32 ReadyWidth = 0;
  UINT32 ReadyHeight = 0;
  // The driver's text screen then, row by row (a launch resizes it).
  std::vector<std::u16string> ReadyText;
};

RunState gRun;

// Writes a Width x Height picture of framebuffer pixels to OutDir/Name as
// PNG and says so.
void WritePicture(const char *Name, const std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> &Frame, UINT32 Width,
                  UINT32 Height, const char *What) {
  std::string Path = gRun.OutDir + "/" + Name;
  std::vector<uint32_t> Pixels(Frame.size());
  for (size_t Index = 0; Index < Frame.size(); Index++) {
    Pixels[Index] = 0xFF000000u | (uint32_t)Frame[Index].Red << 16 | (uint32_t)Frame[Index].Green << 8 |
                    Frame[Index].Blue;
  }
  std::vector<uint8_t> Png;
  if (Width != 0 && Height != 0 && Pixels.size() == (size_t)Width * Height) {
    Png = host::EncodePng((int)Width, (int)Height, Pixels.data());
  }
  if (!Png.empty() && host::WriteHostFile(Path, Png)) {
    std::printf("setup-run: wrote %s (%ux%u, %s)\n", Path.c_str(), Width, Height, What);
  } else {
    std::printf("setup-run: could not write %s\n", Path.c_str());
  }
}

// The display's picture as it stands now.
void SavePicture(const char *Name, const char *What) {
  host::GraphicsOutputDevice &Display = gRun.Platform->console().Graphics();
  WritePicture(Name, Display.Frame(), Display.Width(), Display.Height(), What);
  if (gRun.Window != nullptr) {
    gRun.Window->Refresh(true);
  }
}

// Ready to boot: the POST screen as it stands before the boot sets the
// operating system's video mode (which clears the screen).
VOID EFIAPI OnReadyToBoot(EFI_EVENT Event, VOID *Context) {
  host::GraphicsOutputDevice &Display = gRun.Platform->console().Graphics();
  gRun.ReadyFrame = Display.Frame();
  gRun.ReadyWidth = Display.Width();
  gRun.ReadyHeight = Display.Height();
  gRun.ReadyText.clear();
  if (ActiveScreen == nullptr || TextScreenColumns == 0 || TextScreenRows * TextScreenColumns > SCREEN_BUFFER_CELLS) {
    return;
  }
  for (UINTN Row = 0; Row < TextScreenRows; Row++) {
    std::u16string Text;
    for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
      CHAR16 C = ActiveScreen->Characters[Row * TextScreenColumns + Column];
      if (C != 0) {
        Text.push_back(C);
      }
    }
    gRun.ReadyText.push_back(Text);
  }
}

// Ends the scenario that runs now with a message: the platform is switched
// off, as a developer would at a machine that hangs.
[[noreturn]] void Stop(const std::string &Why) {
  std::printf("setup-run: %s\n", Why.c_str());
  std::printf("setup-run: the runner switches the platform off\n");
  std::fflush(stdout);
  gRun.Stopped = true;
  gRun.Platform->RequestReset(EfiResetShutdown, EFI_ABORTED);
}

// The picture of the first page a session shows, a second and a half into
// the session (the first session only).
VOID EFIAPI OnSetupShown(EFI_EVENT Event, VOID *Context) {
  if (gRun.Sessions == 1) {
    SavePicture("setup.png", "the first page of the setup session");
  }
}

// A headless session leaves by the keyboard as a person would: Esc closes
// the boot menu (its first entry boots); on a page Esc asks "Quit without
// saving?" and Enter answers Yes.
void ScriptSessionKeys(bool BootMenu) {
  host::KeyInput &Keys = gRun.Platform->console().Input();
  if (BootMenu) {
    Keys.Press(host::KeyStroke::Esc(), kSecond);
    std::printf("setup-run: Esc is pressed 1.0 s into the session\n");
    return;
  }
  Keys.Press(host::KeyStroke::Esc(), 2 * kSecond);
  Keys.Press(host::KeyStroke::Enter(), 5 * kSecond / 2);
  std::printf("setup-run: Esc, then Enter, are pressed 2.0 and 2.5 s into the session\n");
}

// The setup session the handshake starts: the front end's entry, reported.
EFI_STATUS RunnerSetupSession(VOID) {
  gRun.Sessions++;
  bool BootMenu = PostState == POST_STATE_BOOT_MENU;
  std::printf("setup-run: the handshake enters the setup session%s\n", BootMenu ? " in the boot-menu state" : "");
  EFI_BOOT_SERVICES *Bs = gRun.Platform->BootServices();
  EFI_EVENT Shown = nullptr;
  if (!EFI_ERROR(Bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnSetupShown, nullptr, &Shown))) {
    Bs->SetTimer(Shown, TimerRelative, 3 * kSecond / 2);
  }
  if (gRun.ScriptSessions) {
    ScriptSessionKeys(BootMenu);
  }
  EFI_STATUS Status = EnterGraphicalSetup();
  if (Shown != nullptr) {
    Bs->CloseEvent(Shown);
  }
  std::printf("setup-run: the setup session returned 0x%llx\n", (unsigned long long)Status);
  if (gRun.Sessions >= kSessionLimit) {
    Stop("the handshake entered the setup session " + std::to_string(gRun.Sessions) +
         " times without booting (nothing it could boot?); the run stops here");
  }
  return Status;
}

// The sample operating system: it says it started, and shuts down.
EFI_STATUS SampleOsMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  std::vector<uint8_t> Current;
  unsigned Number = 0;
  if (gRun.Platform->variables().Read(u"BootCurrent", gEfiGlobalVariableGuid, &Current) && Current.size() == 2) {
    Number = Current[0] | Current[1] << 8;
  }
  std::printf("setup-run: the operating system starts (Boot%04X)\n", Number);
  gRun.OsStarted = true;
  if (gRun.ReadyWidth != 0) {
    WritePicture("post.png", gRun.ReadyFrame, gRun.ReadyWidth, gRun.ReadyHeight, "the POST screen at ready-to-boot");
  } else {
    SavePicture("post.png", "the screen as the operating system starts");
  }
  std::printf("setup-run: the operating system shuts the platform down\n");
  gRun.Platform->RequestReset(EfiResetShutdown, EFI_SUCCESS);
}

VOID EFIAPI OnWatchdog(EFI_EVENT Event, VOID *Context) { Stop(gRun.WatchdogReason); }

VOID EFIAPI OnWindowTick(EFI_EVENT Event, VOID *Context) {
  if (gRun.Window != nullptr) {
    gRun.Window->Refresh();
  }
}

// Runs Body as a scenario that a watchdog ends with Reason when it still
// runs after Limit of platform time: a wait for a key nobody presses moves
// the clock straight to the watchdog.
host::ScenarioResult RunGuarded(const std::function<void()> &Body, uint64_t Limit, const std::string &Reason) {
  EFI_BOOT_SERVICES *Bs = gRun.Platform->BootServices();
  EFI_EVENT Watchdog = nullptr;
  gRun.WatchdogReason = Reason;
  if (!EFI_ERROR(Bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnWatchdog, nullptr, &Watchdog))) {
    Bs->SetTimer(Watchdog, TimerRelative, Limit);
  }
  host::ScenarioResult Result = gRun.Platform->RunScenario(Body);
  if (Watchdog != nullptr) {
    Bs->CloseEvent(Watchdog);
  }
  return Result;
}

// ---- The board's boot phase -----------------------------------------------------

// A row of text as the user sees it, with the box-drawing characters drawn
// in ASCII; nothing for a blank row.
void PrintRow(const std::u16string &Text) {
  std::string Line;
  for (char16_t C : Text) {
    switch (C) {
      case 0x2500: Line.push_back('-'); break;
      case 0x2502: Line.push_back('|'); break;
      case 0x250C: case 0x2510: case 0x2514: case 0x2518: case 0x251C: case 0x2524: Line.push_back('+'); break;
      case 0x2588: Line.push_back('#'); break;
      default: Line.push_back(C >= 0x20 && C < 0x7F ? (char)C : '?'); break;
    }
  }
  while (!Line.empty() && Line.back() == ' ') {
    Line.pop_back();
  }
  if (!Line.empty()) {
    std::printf("  |%s\n", Line.c_str());
  }
}

// The console as the user sees it: the rows that hold something.
void PrintConsole(host::TextConsole &Console) {
  for (UINTN Row = 0; Row < Console.Rows(); Row++) {
    PrintRow(Console.RowText(Row));
  }
}

// The driver's text screen at the last ready-to-boot signal, which the
// quiet-boot logo hides: what the POST messages said behind it.
void PrintHiddenTextScreen() {
  if (gRun.ReadyText.empty()) {
    return;
  }
  std::printf("setup-run: the driver's text screen behind the logo\n");
  for (const std::u16string &Row : gRun.ReadyText) {
    PrintRow(Row);
  }
}

// The consoles arrive after the driver started, as the platform's console
// drivers connect them: the display (in the mode of its EDID's preferred
// timing, as a display driver brings it up), console control with graphics
// present, the text console, the keyboard and the pointer device.
void ConnectConsoles(host::Firmware &Platform) {
  host::GraphicsOutputDevice &Display = Platform.console().Graphics();
  std::vector<host::GraphicsMode> Modes = host::GraphicsOutputDevice::DefaultModes();
  UINT32 Preferred = 0;
  for (UINT32 Mode = 0; Mode < Modes.size(); Mode++) {
    if (Modes[Mode].Width == 1920 && Modes[Mode].Height == 1080) {
      Preferred = Mode;
    }
  }
  Display.SetModes(Modes, Preferred);
  Display.SetEdid(host::GraphicsOutputDevice::MakeEdid(1920, 1080));
  Platform.RunScenario([&] {
    Display.Install();
    Platform.console().Control().SetGraphicsPresent(true);
    Platform.console().Control().Install();
    Platform.console().InstallOutput();
    Platform.console().Input().Install();
    Platform.console().Pointer().Install();
  });
  const char *Screen = PostState == POST_STATE_LOGO_SCREEN ? "the quiet-boot logo screen" : "the text POST screen";
  std::printf("setup-run: the consoles are connected (display %ux%u); the driver shows %s\n", Display.Width(),
              Display.Height(), Screen);
}

// What the board's other drivers do with the POST services while the
// machine starts: two message lines, then a message box, which a key
// scripted on the keyboard answers.  False when the runner had to stop it.
bool ShowPostServices(host::Firmware &Platform, POST_MESSAGE_PROTOCOL *Post, uint64_t Limit) {
  EFI_STATUS Status = EFI_SUCCESS;
  Platform.RunScenario([&] {
    Post->DisplayMessage(u"Sample board: memory test passed (16384 MB)");
    Post->DisplayMessage(u"Sample board: 2 USB devices, 1 SATA disk");
  });
  std::printf("setup-run: two POST message lines sent; a driver asks a question, Enter answers it\n");
  Platform.console().Input().Press(host::KeyStroke::Enter(), kSecond / 2);
  UINT8 Answer = 0xFF;
  host::ScenarioResult Result = RunGuarded([&] { Status = Post->MessageBox(u"Sample Board", u"Continue booting?", 3, &Answer); },
                                           Limit, "the message box still waits for its answer");
  if (Result.Reset) {
    return false;
  }
  PrintConsole(Platform.console());
  std::printf("setup-run: the message box returned 0x%llx, button %u\n", (unsigned long long)Status, Answer);
  return true;
}

// The sample operating system's boot option, Boot0000 "Sample OS": a file
// on the board's vendor-defined boot device.  Written when NVRAM has no
// Boot0000 and put at the end of BootOrder when the order lacks it, so that
// a kept NVRAM neither loses nor repeats it; its image is registered every
// run.
void InstallSampleOs(host::Firmware &Platform) {
  static const EFI_GUID kDevice = {0x3C1A8E52, 0x7B04, 0x4D9E, {0x9F, 0x61, 0x2A, 0xD4, 0x5E, 0x0B, 0x73, 0xC8}};
  std::vector<uint8_t> Path = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0};
  const uint8_t *Guid = (const uint8_t *)&kDevice;
  Path.insert(Path.end(), Guid, Guid + sizeof(kDevice));
  std::u16string File = u"\\EFI\\SAMPLE\\SAMPLEOS.EFI";
  size_t FileNodeSize = 4 + (File.size() + 1) * 2;
  Path.insert(Path.end(), {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, (uint8_t)FileNodeSize, (uint8_t)(FileNodeSize >> 8)});
  for (char16_t C : File) {
    Path.insert(Path.end(), {(uint8_t)C, (uint8_t)(C >> 8)});
  }
  Path.insert(Path.end(), {0, 0, END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});

  host::Variables &Nvram = Platform.variables();
  if (!Nvram.Has(u"Boot0000", gEfiGlobalVariableGuid)) {
    std::vector<uint8_t> Option = {(uint8_t)kLoadOptionActive, 0, 0, 0, (uint8_t)Path.size(),
                                   (uint8_t)(Path.size() >> 8)};
    for (char16_t C : std::u16string(u"Sample OS")) {
      Option.insert(Option.end(), {(uint8_t)C, (uint8_t)(C >> 8)});
    }
    Option.insert(Option.end(), {0, 0});
    Option.insert(Option.end(), Path.begin(), Path.end());
    Nvram.Put(u"Boot0000", gEfiGlobalVariableGuid, kNvBsRt, Option);
    std::printf("setup-run: Boot0000 \"Sample OS\" written to NVRAM\n");
  }
  std::vector<uint8_t> Order;
  Nvram.Read(u"BootOrder", gEfiGlobalVariableGuid, &Order);
  bool Listed = false;
  for (size_t At = 0; At + 1 < Order.size(); At += 2) {
    Listed = Listed || (Order[At] == 0 && Order[At + 1] == 0);
  }
  if (!Listed) {
    Order.resize(Order.size() & ~(size_t)1);
    Order.insert(Order.end(), {0, 0});
    Nvram.Put(u"BootOrder", gEfiGlobalVariableGuid, kNvBsRt, Order);
  }
  std::string Listing;
  for (size_t At = 0; At + 1 < Order.size(); At += 2) {
    char Number[8];
    std::snprintf(Number, sizeof(Number), " %04X", Order[At] | Order[At + 1] << 8);
    Listing += Number;
  }
  std::printf("setup-run: BootOrder:%s\n", Listing.c_str());
  Platform.images().RegisterLoadable(Path, SampleOsMain);
}

// The boot time-out as NVRAM holds it; 0xFFFF: for ever; -1 when absent
// (the driver then takes 10 seconds and writes them back).
int StoredTimeout(host::Firmware &Platform) {
  std::vector<uint8_t> Bytes;
  if (!Platform.variables().Read(u"Timeout", gEfiGlobalVariableGuid, &Bytes) || Bytes.size() < 2) {
    return -1;
  }
  return Bytes[0] | Bytes[1] << 8;
}

// The scripted keys on the keyboard, the first At platform time from now,
// the next half a second apart.
void ScriptKeys(host::Firmware &Platform, const RunOptions &Options) {
  uint64_t Start = Platform.clock().Now() + (uint64_t)(Options.KeyAt * kSecond);
  for (size_t Index = 0; Index < Options.Keys.size(); Index++) {
    uint64_t At = Start + Index * kSecond / 2;
    Platform.console().Input().PressAt(At, Options.Keys[Index].Key);
    std::printf("setup-run: %s is pressed %.1f s into the handshake\n", Options.Keys[Index].Name.c_str(),
                (double)(At - Platform.clock().Now()) / kSecond);
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Line by line also into a pipe: a run that is watched shows its progress.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  RunOptions Run;
  if (!ParseOptions(argc, argv, &Run)) {
    return kExitUsage;
  }
  auto RealStart = std::chrono::steady_clock::now();
  mkdir(Run.OutDir.c_str(), 0755);

  host::FirmwareOptions Options;
  Options.NvramFile = Run.Nvram;
  Options.RealTime = Run.RealTime;
  host::Firmware Platform(Options);
  gRun.Platform = &Platform;
  gRun.OutDir = Run.OutDir;
  // The consoles are connected once the driver runs.
  host::StandardPlatformOptions Devices;
  Devices.TextConsole = false;
  Devices.KeyInput = false;
  Devices.ConsoleControl = false;
  host::InstallStandardPlatform(Platform, Devices);
  Platform.statusCodes().SetEcho(true);

  // What other drivers had installed before ours starts.
  std::map<void *, bool> Before;
  for (const auto &Info : Platform.protocols().Interfaces()) {
    Before[Info.Interface] = true;
  }

  host::SampleBoard Board(Platform, _ModuleEntryPoint);
  host::AddSamplePostLogos(Board.MainVolume());
  host::InstallFactoryNvram(Platform);
  InstallSampleOs(Platform);
  EFI_EVENT ReadyToBoot = nullptr;
  Platform.BootServices()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnReadyToBoot, nullptr,
                                         &gEfiEventReadyToBootGuid, &ReadyToBoot);

  std::unique_ptr<runner::Window> Window;
  if (!Run.Headless) {
    std::string Why;
    Window = runner::Window::Open(Platform.console().Graphics(), Platform.console().Input(),
                                  Platform.console().Pointer(), &Why);
    if (Window == nullptr) {
      std::printf("setup-run: headless: %s\n", Why.c_str());
    }
  }
  gRun.Window = Window.get();
  gRun.ScriptSessions = Window == nullptr || !Run.RealTime;
  EFI_EVENT WindowTick = nullptr;
  if (Window != nullptr) {
    Platform.console().Graphics().SetPresentHook([&Window] {
      Window->MarkDirty();
      Window->Refresh();
    });
    // Between pictures the window still answers its events.
    EFI_BOOT_SERVICES *Bs = Platform.BootServices();
    if (!EFI_ERROR(Bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnWindowTick, nullptr, &WindowTick))) {
      Bs->SetTimer(WindowTick, TimerPeriodic, kSecond / 50);
    }
  }

  std::printf("setup-run: starting the driver on the sample board\n");
  EFI_STATUS Status = EFI_SUCCESS;
  host::ScenarioResult Result = Platform.RunScenario([&] { Status = Board.StartDriver(); });
  if (Result.Reset) {
    std::printf("setup-run: the platform reset during start-up (type %d)\n", (int)Result.ResetType);
    return kExitBooted;
  }
  std::printf("setup-run: driver entry returned 0x%llx\n", (unsigned long long)Status);
  if (EFI_ERROR(Status)) {
    for (const auto &Line : Platform.images().DanglingReferences(Board.DriverImage())) {
      std::printf("  left behind: %s\n", Line.c_str());
    }
    return kExitDriverFailed;
  }

  std::printf("setup-run: the driver installed\n");
  for (const auto &Info : Platform.protocols().Interfaces()) {
    if (Before.count(Info.Interface) == 0 && Platform.images().Contains(Board.DriverImage(), Info.Interface)) {
      std::printf("  %-28s on handle %p\n", NameOf(Info.Protocol).c_str(), Info.Handle);
    }
  }
  size_t CodesAtStart = Platform.statusCodes().Records().size();
  std::printf("setup-run: %zu status codes reported\n", CodesAtStart);
  const std::string &Log = Platform.statusCodes().DebugLog();
  if (!Log.empty()) {
    std::printf("setup-run: debug log\n%s", Log.c_str());
  }

  ConnectConsoles(Platform);
  uint64_t Limit = (uint64_t)(Run.TimeLimit * kSecond);
  int Timeout = StoredTimeout(Platform);
  if (Timeout >= 0 && Timeout != BOOT_TIMEOUT_FOREVER && (uint64_t)(Timeout + 60) * kSecond > Limit) {
    Limit = (uint64_t)(Timeout + 60) * kSecond;  // the stored wait is the user's
  }

  // The boot phase hands over to the driver's handshake.
  int Exit = kExitBooted;
  POST_MESSAGE_PROTOCOL *Post = nullptr;
  Platform.BootServices()->LocateProtocol(&gPostMessageProtocolGuid, nullptr, (void **)&Post);
  if (Post == nullptr) {
    std::printf("setup-run: the driver published no POST message protocol; nothing boots\n");
    Exit = kExitDriverFailed;
  } else if (!ShowPostServices(Platform, Post, Limit)) {
    Exit = kExitStopped;
  } else {
    if (Timeout < 0) {
      std::printf("setup-run: the boot time-out: no Timeout variable, the driver waits 10 s\n");
    } else if (Timeout == BOOT_TIMEOUT_FOREVER) {
      std::printf("setup-run: the boot time-out: for ever (Timeout 0xFFFF), until a key\n");
    } else {
      std::printf("setup-run: the boot time-out: %d s (Timeout variable)\n", Timeout);
    }
    ScriptKeys(Platform, Run);
    HandshakeSetupEntry = RunnerSetupSession;
    uint64_t Begin = Platform.clock().Now();
    char Reason[160];
    std::snprintf(Reason, sizeof(Reason),
                  "the handshake still runs after %.0f s of platform time (waiting for a key nobody "
                  "scripted?); the run stops here",
                  (double)Limit / kSecond);
    Result = RunGuarded([&] { Status = Post->RunPostAndBoot(); }, Limit, Reason);
    HandshakeSetupEntry = EnterGraphicalSetup;
    std::printf("setup-run: the text console as the handshake left it\n");
    PrintConsole(Platform.console());
    if (QuietBootActive) {
      PrintHiddenTextScreen();
    }
    if (gRun.Stopped) {
      Exit = kExitStopped;
    } else if (Result.Reset) {
      std::printf("setup-run: the platform reset (type %d) %.1f s into the handshake\n", (int)Result.ResetType,
                  (double)(Platform.clock().Now() - Begin) / kSecond);
    } else {
      std::printf("setup-run: the handshake returned 0x%llx\n", (unsigned long long)Status);
    }
    if (!gRun.OsStarted && !gRun.Stopped) {
      SavePicture("post.png", "the screen as the handshake ended");
    }
  }
  const auto &Codes = Platform.statusCodes().Records();
  std::printf("setup-run: %zu status codes reported since the driver started\n", Codes.size() - CodesAtStart);
  for (size_t Index = CodesAtStart; Index < Codes.size(); Index++) {
    std::printf("  type 0x%08X value 0x%08X\n", Codes[Index].Type, Codes[Index].Value);
  }
  std::printf("setup-run: the variable cache holds %llu variables\n", (unsigned long long)gVariableCacheCount);
  // Powering off keeps the non-volatile variables as a reset does: what this
  // run saved is there in the next.
  Platform.variables().Save();
  double Real = std::chrono::duration<double>(std::chrono::steady_clock::now() - RealStart).count();
  std::printf("setup-run: %.1f s of platform time in %.1f s of real time\n",
              (double)Platform.clock().Now() / kSecond, Real);
  std::fflush(stdout);

  if (Window != nullptr) {
    if (WindowTick != nullptr) {
      Platform.BootServices()->CloseEvent(WindowTick);
    }
    Platform.console().Graphics().SetPresentHook(nullptr);
    // The window keeps the POST screen, not the black of the handover.
    host::GraphicsOutputDevice &Display = Platform.console().Graphics();
    if (gRun.OsStarted && gRun.ReadyWidth == Display.Width() && gRun.ReadyHeight == Display.Height()) {
      Display.Blt(gRun.ReadyFrame.data(), EfiBltBufferToVideo, 0, 0, 0, 0, Display.Width(), Display.Height(), 0);
      Window->MarkDirty();
    }
    std::printf("setup-run: the window closes in 3 s (or at a key)\n");
    std::fflush(stdout);
    Window->Linger(3.0);
  }
  gRun.Window = nullptr;
  // The GUI's singletons outlive a session (the driver has no unload; a boot
  // from inside a session does not even end it): they go with the runner.
  FreeGuiToolkit();
  FreeImageCaches();
  return Exit;
}
