// The runner: the driver on the sample board.  It brings the platform up,
// loads and starts the driver, and reports what the driver published and
// what it said through the status-code protocol.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

#include "engine/core/Entry.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/StandardPlatform.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "host/image/Images.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "protocol/FormBrowser2.h"
#include "protocol/LogoStatus.h"
#include "protocol/PostMessage.h"

namespace {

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

// The console as the user sees it: the rows that hold something, with the
// box-drawing characters drawn in ASCII.
void PrintConsole(host::TextConsole &Console) {
  for (UINTN Row = 0; Row < Console.Rows(); Row++) {
    std::string Line;
    for (char16_t C : Console.RowText(Row)) {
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
}

// What the board's other drivers do with the POST services while the
// machine starts: two message lines, then a message box, which a key
// scripted on the keyboard answers.
void ShowPostServices(host::Firmware &Platform, POST_MESSAGE_PROTOCOL *Post) {
  EFI_STATUS Status = EFI_SUCCESS;
  Platform.RunScenario([&] {
    Post->DisplayMessage(u"Sample board: memory test passed (16384 MB)");
    Post->DisplayMessage(u"Sample board: 2 USB devices, 1 SATA disk");
  });
  std::printf("setup-run: two POST message lines sent; a driver asks a question, Enter answers it\n");
  Platform.console().Input().Press(host::KeyStroke::Enter(), 20000000);  // 2 s later
  UINT8 Answer = 0xFF;
  Platform.RunScenario([&] { Status = Post->MessageBox(u"Sample Board", u"Continue booting?", 3, &Answer); });
  PrintConsole(Platform.console());
  std::printf("setup-run: the message box returned 0x%llx, button %u\n", (unsigned long long)Status, Answer);
}

void Usage() {
  std::fprintf(stderr,
               "usage: setup-run [--nvram FILE] [--headless]\n"
               "  --nvram FILE  keep NVRAM in FILE across runs (default out/nvram.bin)\n"
               "  --headless    do not open a window\n");
}

}  // namespace

int main(int argc, char **argv) {
  std::string Nvram = "out/nvram.bin";
  for (int Index = 1; Index < argc; Index++) {
    if (std::strcmp(argv[Index], "--nvram") == 0 && Index + 1 < argc) {
      Nvram = argv[++Index];
    } else if (std::strcmp(argv[Index], "--headless") == 0) {
      // No window exists yet; the runner is always headless for now.
    } else {
      Usage();
      return 2;
    }
  }
  mkdir("out", 0755);

  host::FirmwareOptions Options;
  Options.NvramFile = Nvram;
  host::Firmware Platform(Options);
  host::InstallStandardPlatform(Platform);
  Platform.statusCodes().SetEcho(true);

  // What other drivers had installed before ours starts.
  std::map<void *, bool> Before;
  for (const auto &Info : Platform.protocols().Interfaces()) {
    Before[Info.Interface] = true;
  }

  host::SampleBoard Board(Platform, _ModuleEntryPoint);
  std::printf("setup-run: starting the driver on the sample board\n");
  EFI_STATUS Status = EFI_SUCCESS;
  host::ScenarioResult Result = Platform.RunScenario([&] { Status = Board.StartDriver(); });
  if (Result.Reset) {
    std::printf("setup-run: the platform reset during start-up (type %d)\n", (int)Result.ResetType);
    return 0;
  }
  std::printf("setup-run: driver entry returned 0x%llx\n", (unsigned long long)Status);
  if (EFI_ERROR(Status)) {
    for (const auto &Line : Platform.images().DanglingReferences(Board.DriverImage())) {
      std::printf("  left behind: %s\n", Line.c_str());
    }
    return 1;
  }

  std::printf("setup-run: the driver installed\n");
  for (const auto &Info : Platform.protocols().Interfaces()) {
    if (Before.count(Info.Interface) == 0 && Platform.images().Contains(Board.DriverImage(), Info.Interface)) {
      std::printf("  %-28s on handle %p\n", NameOf(Info.Protocol).c_str(), Info.Handle);
    }
  }
  std::printf("setup-run: %zu status codes reported\n", Platform.statusCodes().Records().size());
  const std::string &Log = Platform.statusCodes().DebugLog();
  if (!Log.empty()) {
    std::printf("setup-run: debug log\n%s", Log.c_str());
  }

  // The boot phase hands over to the driver's handshake.
  POST_MESSAGE_PROTOCOL *Post = nullptr;
  Platform.BootServices()->LocateProtocol(&gPostMessageProtocolGuid, nullptr, (void **)&Post);
  if (Post != nullptr) {
    ShowPostServices(Platform, Post);
    Result = Platform.RunScenario([&] { Status = Post->RunPostAndBoot(); });
    std::printf("setup-run: the text POST screen\n");
    PrintConsole(Platform.console());
    if (Result.Reset) {
      std::printf("setup-run: the platform reset (type %d)\n", (int)Result.ResetType);
    } else {
      std::printf("setup-run: the handshake returned 0x%llx\n", (unsigned long long)Status);
    }
  }
  std::printf("setup-run: the variable cache holds %llu variables\n", (unsigned long long)gVariableCacheCount);
  // Powering off keeps the non-volatile variables as a reset does: what this
  // run saved is there in the next.
  Platform.variables().Save();
  return 0;
}
