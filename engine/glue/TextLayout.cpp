// The layout settings of the engine's text screens.
#include "engine/glue/EngineGlue.h"
#include "engine/post/PostScreen.h"
#include "engine/text/ScreenBuffer.h"

TEXT_LAYOUT_SETTINGS TextLayout;

#define WIDE_CONSOLE_COLUMNS 100

VOID PrepareTextPopupLayout(VOID) {
  SetTextModeForScreenSize();
  TextLayout.LeftMargin = 2;
  TextLayout.ValueColumn = 24;
  TextLayout.FurtherValues[0] = 2;
  TextLayout.FurtherValues[1] = 27;
  TextLayout.WideFrameLayout = FALSE;
  if (TextScreenColumns == WIDE_CONSOLE_COLUMNS) {
    TextLayout.ValueColumn = 37;
    TextLayout.WideLayoutBytes[0] = 66;
    TextLayout.WideLayoutBytes[1] = 15;
    TextLayout.WideFrameLayout = TRUE;
  }
}
