// Test fixture of the popups and the POST dialogs: the text screen of
// TextScreenTest, the driver's own string package registered as the
// engine's, and keys scripted on the platform's keyboard.
#pragma once

#include <initializer_list>
#include <string>

#include "browser/ui/UiObject.h"
#include "host/console/KeyInput.h"
#include "text/TextScreenFixture.h"

namespace testing_support {

class PopupTest : public TextScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Keys pressed one after the other, 200 ms apart, the first 100 ms from
  // now (a key read drops the keys queued behind it, so they must not come
  // together).
  void Keys(std::initializer_list<host::KeyStroke> Keys);
  static host::KeyStroke Key(CHAR16 Char) { return host::KeyStroke::Char(Char); }
  static host::KeyStroke Scan(UINT16 Scan) { return host::KeyStroke::Scan(Scan); }
  static host::KeyStroke Enter() { return host::KeyStroke::Enter(); }
  static host::KeyStroke Esc() { return host::KeyStroke::Esc(); }
  // A key as the action reader hands it over.
  static ACTION_DATA KeyAction(const host::KeyStroke &Key);
  // A new token of the own package with the same text in every language.
  EFI_STRING_ID OwnString(const std::u16string &Text);
  // The first console row that holds Text, or -1.
  int RowWith(const std::string &Text);
  // The console as ASCII Delay (100 ns units) from now, taken by a timer
  // while a dialog runs (a dialog that saved the screen puts it back when it
  // ends).  Snapshot() answers it after the run.
  void SnapshotAt(uint64_t Delay);
  const std::string &Snapshot() const { return Snapshot_; }

 private:
  static VOID EFIAPI TakeSnapshot(EFI_EVENT Event, VOID *Context);
  std::string Snapshot_;
  EFI_EVENT SnapshotTimer_ = nullptr;
};

}  // namespace testing_support
