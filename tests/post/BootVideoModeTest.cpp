// The video mode chosen before a boot, on a platform whose text console is
// drawn over the display and cannot follow a mode set under it (standard
// firmware): the image booted next must still find a working console.
#include "engine/glue/EngineGlue.h"
#include "engine/post/PostScreen.h"
#include "post/PostFixture.h"

namespace post_tests {
namespace {

class BootVideoModeTest : public PostTest {};

TEST_F(BootVideoModeTest, TheDisplayGoesBackWhenTheTextConsoleCannotFollowTheNewMode) {
  struct Case {
    const char *Name;
    bool ConsoleOverDisplay;
    UINT32 Mode;  // the display's mode afterwards
  } Cases[] = {
      {"a console that follows the display", false, 0},
      {"a console drawn over the display", true, 3},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // No EDID: the engine asks for 1024 x 768 (mode 0) from 1920 x 1080.
    Display().Uninstall();
    Display().SetModes(host::GraphicsOutputDevice::DefaultModes(), 3);
    Display().SetEdid({});
    Display().Install();
    RelocateGraphicsOutput();
    if (C.ConsoleOverDisplay) {
      Console().DrawOverDisplay();
    }
    int Before = Display().SetModeCalls();
    SelectVideoModeFromEdid();
    EXPECT_GT(Display().SetModeCalls(), Before) << "the mode was set";
    EXPECT_EQ(Display().CurrentMode(), C.Mode);
    // What the booted image does first.
    EXPECT_EQ(St()->ConOut->ClearScreen(St()->ConOut), EFI_SUCCESS);
    EXPECT_EQ(St()->ConOut->OutputString(St()->ConOut, (CHAR16 *)u"boot\r\n"), EFI_SUCCESS);
  }
}

}  // namespace
}  // namespace post_tests
