// Fixture of the text-mode browser over the sample board: the driver
// started with its consoles, a setup session's tables and cache prepared
// over the board's formsets, the engine's own control methods in place (the
// board's overrides undone), and the text-mode application made over the
// page list.  Keys are scripted on the platform's keyboard and the loop a
// text-mode session would run takes them, turn by turn.
#pragma once

#include <initializer_list>
#include <string>

#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "host/console/KeyInput.h"
#include "support/DriverTest.h"

namespace testing_support {

class TextBrowserTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  UI_APPLICATION *App() { return gApplication; }
  UI_PAGE *Page() { return CurrentTextPage(); }
  UI_FRAME *Controls() { return Page()->Frames[FRAME_KIND_CONTROLS]; }
  // The page of the main formset's form, or 0xFFFF.
  UINT16 PageOfForm(UINT16 FormId);
  // The control of the current page for that question, or NULL.
  UI_CONTROL *Question(UINT16 QuestionId);
  // Makes the page current and draws it.
  void Show(UINT16 PageId);

  // Keys pressed one after the other, 200 ms apart, then the session's
  // turns until every key was taken and the screen was drawn again.
  void Type(std::initializer_list<host::KeyStroke> Keys);
  static host::KeyStroke Key(CHAR16 Char) { return host::KeyStroke::Char(Char); }
  static host::KeyStroke Scan(UINT16 Scan) { return host::KeyStroke::Scan(Scan); }
  static host::KeyStroke Enter() { return host::KeyStroke::Enter(); }
  static host::KeyStroke Esc() { return host::KeyStroke::Esc(); }
  // One turn of the session: draw when asked, read an action, the page and
  // then the application take it.
  void Turn();
  void Draw();

  // The console as ASCII (box and arrow characters as '?').
  std::string Row(UINTN Row);
  int RowWith(const std::string &Text);
  UINT8 Attribute(UINTN Column, UINTN Row);
  // The cache's bytes of a question's value.
  std::vector<uint8_t> Value(UINT16 QuestionId, UINTN Width);

 private:
  CONTROL_METHODS Date_;
  CONTROL_METHODS Time_;
  CONTROL_METHODS Numeric_;
};

}  // namespace testing_support
