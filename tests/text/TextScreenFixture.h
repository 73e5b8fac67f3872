// Test fixture of the text screen: the engine bound to a fresh platform whose
// console is in its 100 x 31 mode, the engine's HII pointers cleared, the
// screen buffers allocated and synchronised with the console.
#pragma once

#include <string>

#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"
#include "host/console/TextConsole.h"
#include "support/EngineTest.h"

namespace testing_support {

class TextScreenTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::TextConsole &Console() { return Fw().console(); }
  // A console row as ASCII ('?' for anything else), trailing blanks kept.
  std::string ConsoleRow(UINTN Row);
  // A row of the active buffer as ASCII.
  std::string BufferRow(UINTN Row);
  UINT8 BufferAttribute(UINTN Column, UINTN Row) { return ActiveScreen->Attributes[Row * TextScreenColumns + Column]; }
  CHAR16 BufferChar(UINTN Column, UINTN Row) { return ActiveScreen->Characters[Row * TextScreenColumns + Column]; }
  // Marks every row dirty, flushes and forgets the console calls made.
  void Synchronise();
};

}  // namespace testing_support
