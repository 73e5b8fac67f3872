// Paths into the file-access port, as a front-end setting or a removable
// drive's file names may carry them: "file://" paths over the file systems
// (one a folder with a few files, one labelled "USB"), the device prefixes
// of the device port (file systems, firmware volumes, block ranges and
// load-file devices) and the stored files; each path that opens is read,
// sought and closed.  Memory ranges ("a..." prefixes) read the memory they
// name by design, so the target leaves them out.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzPlatform.h"
#include "engine/rtl/Rtl.h"
#include "gui/port/FilePort.h"
#include "host/storage/Storage.h"

namespace {

namespace fs = std::filesystem;

// The volumes, made once before the first session.
void MakeVolumes() {
  static bool Made = [] {
    fs::path Root = fs::temp_directory_path() / ("fuzz-port-" + std::to_string(getpid()));
    fs::remove_all(Root);
    for (const char *Volume : {"data", "usb"}) {
      fs::create_directories(Root / Volume / "images");
      std::ofstream(Root / Volume / "logo.bmp", std::ios::binary) << "BM not really a picture";
      std::ofstream(Root / Volume / "images" / "a.png", std::ios::binary) << std::string(300, 'x');
    }
    host::Firmware &Fw = fuzz::SharedPlatform();
    new host::DirectoryVolume(Fw, (Root / "data").string(), u"DATA");  // kept for the process's life
    new host::DirectoryVolume(Fw, (Root / "usb").string(), u"USB");
    return true;
  }();
  (void)Made;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  auto Text = [](const std::string &Path) { return std::vector<uint8_t>(Path.begin(), Path.end()); };
  return fuzz::Seeds{{"file-url", Text("file://logo.bmp")},
                     {"file-url-folder", Text("file://images/a.png")},
                     {"label", Text("USB:images/a.png")},
                     {"fs", Text("fs1:logo.bmp")},
                     {"fv", Text("fv0:7B59104A-C00D-4158-87FF-F04D6396A915")},
                     {"block", Text("blk0:200:100")},
                     {"load-file", Text("lf0:")},
                     {"stored", Text("DejaVuSans.ttf")}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size == 0 || Size > PORT_MAX_PATH + 8) {
    return 0;
  }
  std::string Path((const char *)Data, Size);
  Path = Path.substr(0, Path.find('\0'));
  std::string Prefix = Path.substr(0, Path.find(':'));
  if (!Prefix.empty() && (Prefix[0] == 'a' || Prefix[0] == 'A') && Path.find(':') != std::string::npos) {
    return 0;
  }
  MakeVolumes();
  fuzz::Session Session;
  PORT_STREAM *Stream = PortOpen(Path.c_str(), PORT_MODE_READ);
  if (Stream != nullptr) {
    UINT8 Buffer[64];
    PortRead(Stream, Buffer, sizeof(Buffer));
    PortSeek(Stream, 0, 2);
    PortSeek(Stream, 3, 0);
    PortRead(Stream, Buffer, sizeof(Buffer));
    PortStreamClose(Stream);
  }
  PORT_FILE *File = ParseDevicePath(Path.c_str(), EFI_FILE_MODE_READ);
  if (File != nullptr) {
    UINT8 Buffer[64];
    UINTN Length = sizeof(Buffer);
    PortGetSize(File);
    PortFileRead(File, Buffer, &Length);
    PortFileSeek(File, 0, 2);
    PortClose(File);
  }
  FreeDeviceLists();
  return 0;
}
