// The GUI's resources on the sample board: the three font files the front
// end reads by GUID and the GUI's image resource file in the main volume,
// the GUI platform protocol that serves the images, and a file system of the
// board's own ("file://" paths; it holds invalid.png).
#pragma once

#include <memory>
#include <string>

#include "Uefi.h"

namespace host {

class Firmware;
class FirmwareVolume;
class GuiPlatform;
class DirectoryVolume;

// The front end's font files, in the order it tries them.
extern const EFI_GUID kFontFileGuids[3];
// The folder of the generated resources (the image container and the
// volume's files); empty when the build did not say.
std::string GuiResourceDirectory();

struct SampleGuiResources {
  SampleGuiResources(Firmware &Platform, FirmwareVolume &Main);
  ~SampleGuiResources();

  std::unique_ptr<GuiPlatform> Platform;
  std::unique_ptr<DirectoryVolume> Volume;  // NULL when the folder is missing
};

}  // namespace host
