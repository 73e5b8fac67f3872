#include "host/board/StandardPlatform.h"

#include "host/collation/UnicodeCollation.h"
#include "host/console/TextConsole.h"
#include "host/devpath/DevicePathToText.h"
#include "host/fv/SectionExtraction.h"
#include "host/hii/HiiDatabase.h"
#include "host/statuscode/StatusCodes.h"
#include "host/tables/HobList.h"

namespace host {

void InstallStandardPlatform(Firmware &Platform, const StandardPlatformOptions &Options) {
  if (Options.StatusCode) {
    Platform.statusCodes().Install();
  }
  if (Options.Hobs) {
    Platform.hobs().Publish();
  }
  if (Options.Hii != 0) {
    Platform.hii().Install(Options.Hii);
  }
  if (Options.TextConsole) {
    Platform.console().InstallOutput();
  }
  if (Options.KeyInput) {
    Platform.console().Input().Install(Options.KeyCodeInput, Options.TextInputEx);
  }
  if (Options.ConsoleControl) {
    Platform.console().Control().Install();
  }
  if (Options.GraphicsOutput) {
    GraphicsOutputDevice &Display = Platform.console().Graphics();
    Display.SetEdid(GraphicsOutputDevice::MakeEdid(1920, 1080));
    Display.Install();
    Platform.console().Control().SetGraphicsPresent(true);
  }
  if (Options.PointerDevice) {
    Platform.console().Pointer().Install();
  }
  if (Options.DevicePathToText) {
    InstallDevicePathToText(Platform);
  }
  if (Options.UnicodeCollation) {
    InstallUnicodeCollation(Platform);
  }
  if (Options.Decompress) {
    InstallDecompress(Platform);
  }
}

}  // namespace host
