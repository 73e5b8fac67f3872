// A key as the engine's action reader hands it to a HandleAction.
#pragma once

#include "browser/ui/Popups.h"
#include "host/console/KeyInput.h"

namespace testing_support {

inline ACTION_DATA KeyActionOf(const host::KeyStroke &Key) {
  ACTION_DATA Action{};
  Action.Methods = &gActionReaderMethods;
  Action.Kind = ACTION_KIND_KEY;
  Action.Payload.Key.Key.Key.ScanCode = Key.ScanCode;
  Action.Payload.Key.Key.Key.UnicodeChar = Key.UnicodeChar;
  Action.Payload.Key.Key.KeyState.KeyShiftState = Key.ShiftState;
  Action.Payload.Key.EfiKey = Key.EfiKey;
  return Action;
}

}  // namespace testing_support
