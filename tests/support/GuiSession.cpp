/*
 * Calls the release routines of the toolkit, image, font, device-list and string code one after
 * another, so that a test needs a single call and gets no status back.
 */
#include "support/GuiSession.h"

#include "engine/hii/HiiStrings.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/font/FontHost.h"
#include "gui/gfx/Gfx.h"
#include "gui/image/ImageCache.h"
#include "gui/port/FilePort.h"

namespace testing_support {

void ReleaseGuiSessionState() {
  FreeGuiToolkit();
  FreeImageCaches();
  PurgeFontCache();
  FreeFontNameList();
  FreeDeviceLists();
  GfxPurgeFontCaches();
  ReleaseEntryVariableCopy();
  ReleaseHiiStringCaches();  // the own package's languages (boot-menu names)
}

}  // namespace testing_support
