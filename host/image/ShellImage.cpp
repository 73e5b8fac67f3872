/*
 * Makes a small made-up executable loadable and, when it is started, plays the shell: it publishes
 * the shell protocol, fills the screen with black and logs the run. Both Put methods store the
 * same body bytes and then register the matching device path with the platform's images. The
 * registered callback keeps a raw pointer to this object, so the object must outlive any start of
 * the image.
 */
#include "host/image/ShellImage.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/boot/BootLaunch.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/image/Images.h"
#include "protocol/GraphicsOutput.h"

namespace host {

namespace {

// The interface the running shell publishes (nobody calls into it here).
UINT8 gShellInterface;

}  // namespace

ShellImage::ShellImage(Firmware &Platform) : Platform_(Platform) {
  // The counter is shared by the whole process, so the second object's body begins "MZ host shell
  // 2"; zeros fill it up to 256 bytes.
  static int Serial = 0;
  char Marker[64];
  std::snprintf(Marker, sizeof(Marker), "MZ host shell %d", ++Serial);
  Body_.assign(Marker, Marker + std::strlen(Marker));
  Body_.resize(256, 0);
}

void ShellImage::PutInVolume(FirmwareVolume &Volume, const EFI_GUID &File) {
  FvSection Code;
  Code.Type = EFI_SECTION_PE32;
  Code.Data = Body_;
  FvSection Name;
  Name.Type = EFI_SECTION_USER_INTERFACE;
  Name.Data = UserInterfaceName(u"Shell");
  Volume.AddFile(FvFile{File, EFI_FV_FILETYPE_APPLICATION, {Code, Name}});
  Register(paths::Append(Volume.DevicePathBytes(), {paths::FvFileNode(File)}));
}

void ShellImage::PutOnFileSystem(const std::string &Directory, const std::vector<uint8_t> &VolumePath,
                                 const std::u16string &Name) {
  std::string File;
  // Backslashes turn into slashes so that a firmware path names a nested host file; its folders
  // must exist already, since ofstream creates none.
  for (char16_t C : Name) File.push_back(C == u'\\' ? '/' : (char)C);
  std::ofstream(Directory + "/" + File, std::ios::binary).write((const char *)Body_.data(), Body_.size());
  Register(paths::Append(VolumePath, {paths::FileNode(Name)}));
}

void ShellImage::Register(const std::vector<uint8_t> &Path) {
  Platform_.images().RegisterLoadable(
      Path, [this, Path](EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) { return Main(Path, SystemTable); });
}

EFI_STATUS ShellImage::Main(const std::vector<uint8_t> &Path, EFI_SYSTEM_TABLE *SystemTable) {
  EFI_BOOT_SERVICES *Bs = SystemTable->BootServices;
  EFI_HANDLE Handle = nullptr;
  Bs->InstallProtocolInterface(&Handle, &gEfiShellProtocolGuid, EFI_NATIVE_INTERFACE, &gShellInterface);
  Run Started{Path, false};
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = nullptr;
  if (Bs->LocateProtocol(&gEfiGraphicsOutputProtocolGuid, nullptr, (VOID **)&Gop) == EFI_SUCCESS &&
      Gop->SetMode(Gop, ShellMode) == EFI_SUCCESS) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL Black = {};
    // The size is read after SetMode, so the fill covers the new mode's resolution.
    Started.TookScreen = Gop->Blt(Gop, &Black, EfiBltVideoFill, 0, 0, 0, 0, Gop->Mode->Info->HorizontalResolution,
                                  Gop->Mode->Info->VerticalResolution, 0) == EFI_SUCCESS;
  }
  Runs.push_back(Started);
  Bs->UninstallProtocolInterface(Handle, &gEfiShellProtocolGuid, &gShellInterface);
  return EFI_SUCCESS;
}

}  // namespace host
