/*
 * Plays scripted keys to firmware code through three input protocols that share one time-ordered
 * queue. Keys enter through PressAt, directly or by way of Press and Type, and a key taken by one
 * protocol is gone for the other two. The static entry points check the interface pointer and
 * forward to the current platform's KeyInput, whose three read services all go through Take. Take
 * and CheckKeyEvent first let Announce run the registered notifications. Every change of the queue
 * is followed by ArmArrival, which keeps the timer made by Install on the next future key.
 */
#include "host/console/KeyInput.h"

#include <cstdio>
#include <cstdlib>

#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "host/tables/Tables.h"

namespace host {

namespace {

// Yields the keyboard only when This is the very interface the caller expects; callers turn the
// null answer into EFI_INVALID_PARAMETER. Each protocol passes its own interface, so a pointer to
// one of the three is refused by the entry points of the others.
KeyInput *InputOf(const void *This, const void *Expected) {
  if (This == nullptr || This != Expected) {
    return nullptr;
  }
  return &Firmware::Current().console().Input();
}

KeyInput &Keyboard() { return Firmware::Current().console().Input(); }

// Extended is not looked at: both kinds of reset do the same work.
EFI_STATUS EFIAPI SimpleReset(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, BOOLEAN Extended) {
  KeyInput *In = InputOf(This, Keyboard().TextIn());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->Reset();
}
EFI_STATUS EFIAPI SimpleRead(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *Key) {
  KeyInput *In = InputOf(This, Keyboard().TextIn());
  return In == nullptr || Key == nullptr ? EFI_INVALID_PARAMETER : In->ReadKey(Key);
}

EFI_STATUS EFIAPI ExReset(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, BOOLEAN Extended) {
  KeyInput *In = InputOf(This, Keyboard().TextInEx());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->Reset();
}
EFI_STATUS EFIAPI ExRead(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *Key) {
  KeyInput *In = InputOf(This, Keyboard().TextInEx());
  return In == nullptr || Key == nullptr ? EFI_INVALID_PARAMETER : In->ReadKeyEx(Key);
}
EFI_STATUS EFIAPI ExSetState(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_TOGGLE_STATE *State) {
  KeyInput *In = InputOf(This, Keyboard().TextInEx());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->SetState(State);
}
EFI_STATUS EFIAPI ExRegister(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *Key,
                             EFI_KEY_NOTIFY_FUNCTION Notify, VOID **Handle) {
  KeyInput *In = InputOf(This, Keyboard().TextInEx());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->RegisterNotify(Key, Notify, Handle);
}
EFI_STATUS EFIAPI ExUnregister(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, VOID *Handle) {
  KeyInput *In = InputOf(This, Keyboard().TextInEx());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->UnregisterNotify(Handle);
}

EFI_STATUS EFIAPI CodeReset(KEY_CODE_INPUT_PROTOCOL *This, BOOLEAN Extended) {
  KeyInput *In = InputOf(This, Keyboard().KeyCode());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->Reset();
}
// The key-code read can be made to fail ("KeyCodeReadKey") without taking a
// key, as a device error would.
EFI_STATUS EFIAPI CodeRead(KEY_CODE_INPUT_PROTOCOL *This, KEY_CODE_RECORD *Key) {
  KeyInput *In = InputOf(This, Keyboard().KeyCode());
  EFI_STATUS Status;
  // The fault is looked up only for a valid This, but before Key is checked, so a scripted failure
  // is reported even when Key is null. Status is read only when Check answers true.
  if (In != nullptr && Firmware::Current().faults().Check("KeyCodeReadKey", &Status)) {
    return Status;
  }
  return In == nullptr || Key == nullptr ? EFI_INVALID_PARAMETER : In->ReadKeyCode(Key);
}
EFI_STATUS EFIAPI CodeSetState(KEY_CODE_INPUT_PROTOCOL *This, EFI_KEY_TOGGLE_STATE *State) {
  KeyInput *In = InputOf(This, Keyboard().KeyCode());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->SetState(State);
}
EFI_STATUS EFIAPI CodeRegister(KEY_CODE_INPUT_PROTOCOL *This, EFI_KEY_DATA *Key, EFI_KEY_NOTIFY_FUNCTION Notify,
                               VOID **Handle) {
  KeyInput *In = InputOf(This, Keyboard().KeyCode());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->RegisterNotify(Key, Notify, Handle);
}
EFI_STATUS EFIAPI CodeUnregister(KEY_CODE_INPUT_PROTOCOL *This, VOID *Handle) {
  KeyInput *In = InputOf(This, Keyboard().KeyCode());
  return In == nullptr ? EFI_INVALID_PARAMETER : In->UnregisterNotify(Handle);
}

// Context is the KeyInput that Install passed when it created the event, so the events have to be
// closed before that object goes away.
VOID EFIAPI KeyEventNotify(EFI_EVENT Event, VOID *Context) { ((KeyInput *)Context)->CheckKeyEvent(Event); }

// Shift and toggle bits play no part here: a key is bare when it has neither a scan code nor a
// character.
bool IsBare(const KeyStroke &Key) { return Key.ScanCode == SCAN_NULL && Key.UnicodeChar == CHAR_NULL; }

}  // namespace

// Only the function pointers are set here. The wait events stay null until Install creates them,
// before any of the interfaces is published.
KeyInput::KeyInput(Firmware &Platform) : Platform_(Platform) {
  TextIn_.Reset = SimpleReset;
  TextIn_.ReadKeyStroke = SimpleRead;
  TextInEx_.Reset = ExReset;
  TextInEx_.ReadKeyStrokeEx = ExRead;
  TextInEx_.SetState = ExSetState;
  TextInEx_.RegisterKeyNotify = ExRegister;
  TextInEx_.UnregisterKeyNotify = ExUnregister;
  KeyCode_.Reset = CodeReset;
  KeyCode_.ReadKey = CodeRead;
  KeyCode_.SetState = CodeSetState;
  KeyCode_.RegisterKeyNotify = CodeRegister;
  KeyCode_.UnregisterKeyNotify = CodeUnregister;
}

// The events hold this object as their context and the database holds pointers to its members, so
// both are withdrawn first.
KeyInput::~KeyInput() { Uninstall(); }

// The key events are notify-wait events of the keyboard: a wait or check on
// one runs CheckKeyEvent, which signals it while a key is waiting.
void KeyInput::Install(bool WithKeyCode, bool WithTextInEx) {
  if (Handle_ != nullptr) {
    return;
  }
  Events &E = Platform_.events();
  // All three events are made whichever protocols get published; Uninstall closes them all in the
  // same way.
  EFI_EVENT *Waits[] = {&TextIn_.WaitForKey, &TextInEx_.WaitForKeyEx, &KeyCode_.WaitForKey};
  for (EFI_EVENT *Wait : Waits) {
    if (EFI_ERROR(E.Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, KeyEventNotify, this, nullptr, Wait))) {
      std::fprintf(stderr, "host: the keyboard's key events could not be made\n");
      std::abort();
    }
  }
  // The timer has no notification of its own. It gives the clock a point to move to, and the key
  // events do the signalling.
  if (EFI_ERROR(E.Create(EVT_TIMER, 0, nullptr, nullptr, nullptr, &Arrival_))) {
    std::fprintf(stderr, "host: the keyboard's arrival timer could not be made\n");
    std::abort();
  }
  // The system table names the console input before its simple text input
  // arrives, as the console splitter has it, so that listeners for that
  // protocol find the console input in place.
  EFI_STATUS Status = EFI_SUCCESS;
  // The first protocol installed creates Handle_ and the later ones join it. A failure skips the
  // remaining installs and ends in the abort below.
  if (WithTextInEx) {
    Status = Platform_.protocols().Install(&Handle_, &gEfiSimpleTextInputExProtocolGuid, &TextInEx_);
    TextInExInstalled_ = !EFI_ERROR(Status);
  }
  if (!EFI_ERROR(Status) && WithKeyCode) {
    Status = Platform_.protocols().Install(&Handle_, &gKeyCodeInputProtocolGuid, &KeyCode_);
    KeyCodeInstalled_ = !EFI_ERROR(Status);
  }
  if (!EFI_ERROR(Status) && Handle_ == nullptr) {
    // Only the simple input: the handle comes with it.
    Status = Platform_.protocols().Install(&Handle_, &gEfiSimpleTextInProtocolGuid, &TextIn_);
    Platform_.tables().SetConsoleIn(Handle_, &TextIn_);
  } else if (!EFI_ERROR(Status)) {
    Platform_.tables().SetConsoleIn(Handle_, &TextIn_);
    Status = Platform_.protocols().Install(&Handle_, &gEfiSimpleTextInProtocolGuid, &TextIn_);
  }
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the keyboard could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
  // Keys may have been scripted before Arrival_ existed, when ArmArrival did nothing; this call
  // arms the timer for them.
  ArmArrival();
}

// Undoes Install and does nothing when not installed. The queue, the toggle state and the
// notifications are kept.
void KeyInput::Uninstall() {
  if (Handle_ == nullptr) {
    return;
  }
  Platform_.tables().SetConsoleIn(nullptr, nullptr);
  ProtocolDatabase &Protocols = Platform_.protocols();
  // The flags record what Install really published, so only those interfaces are removed.
  if (KeyCodeInstalled_) {
    Protocols.Uninstall(Handle_, &gKeyCodeInputProtocolGuid, &KeyCode_);
    KeyCodeInstalled_ = false;
  }
  if (TextInExInstalled_) {
    Protocols.Uninstall(Handle_, &gEfiSimpleTextInputExProtocolGuid, &TextInEx_);
    TextInExInstalled_ = false;
  }
  Protocols.Uninstall(Handle_, &gEfiSimpleTextInProtocolGuid, &TextIn_);
  Handle_ = nullptr;
  Events &E = Platform_.events();
  for (EFI_EVENT Event : {TextIn_.WaitForKey, TextInEx_.WaitForKeyEx, KeyCode_.WaitForKey, Arrival_}) {
    if (Event != nullptr && E.IsValid(Event)) {
      E.Close(Event);
    }
  }
  // With Arrival_ null again, ArmArrival returns early and keys can still be scripted while
  // nothing is installed.
  TextIn_.WaitForKey = TextInEx_.WaitForKeyEx = KeyCode_.WaitForKey = Arrival_ = nullptr;
}

void KeyInput::Press(const KeyStroke &Key, uint64_t Delay) { PressAt(Platform_.clock().Now() + Delay, Key); }

// Keys of the same time keep the order they were scripted in.
void KeyInput::PressAt(uint64_t Time, const KeyStroke &Key) {
  // Passing over equal times puts the new key behind them: with keys at 10, 20 and 30, another key
  // for 20 goes in third place. Take, Reset and ArmArrival rely on this order.
  auto It = Queue_.begin();
  while (It != Queue_.end() && It->Time <= Time) {
    ++It;
  }
  Queue_.insert(It, Scheduled{Time, Key, false});
  ArmArrival();
}

// With the clock at 1000, a Delay of 50 and an Interval of 10, "abc" is due at 1050, 1060 and
// 1070. With an Interval of 0 all keys share one time and PressAt keeps them in text order.
void KeyInput::Type(const std::u16string &Text, uint64_t Delay, uint64_t Interval) {
  uint64_t Time = Platform_.clock().Now() + Delay;
  for (char16_t Char : Text) {
    PressAt(Time, KeyStroke::Char(Char));
    Time += Interval;
  }
}

void KeyInput::Clear() {
  Queue_.clear();
  ArmArrival();
}

size_t KeyInput::Pending() const { return Queue_.size(); }

// A key due exactly now counts: at time 1000, keys at 900, 1000 and 1500 give 2.
size_t KeyInput::Waiting() const {
  size_t Count = 0;
  for (const Scheduled &S : Queue_) {
    Count += S.Time <= Platform_.clock().Now() ? 1 : 0;
  }
  return Count;
}

// Arms the arrival timer for the first key still to come, so that a wait
// moves the clock to it; cancels it when every key is due.
void KeyInput::ArmArrival() {
  if (Arrival_ == nullptr) {
    return;
  }
  uint64_t Now = Platform_.clock().Now();
  for (const Scheduled &S : Queue_) {
    // Strictly later, so the subtraction below cannot wrap or give 0. At time 1000 with keys at
    // 900 and 1500, the timer is set 500 ahead.
    if (S.Time > Now) {
      Platform_.events().SetTimer(Arrival_, TimerRelative, S.Time - Now);
      return;
    }
  }
  Platform_.events().SetTimer(Arrival_, TimerCancel, 0);
}

// Runs the key notifications registered for keys that became due.
void KeyInput::Announce() {
  uint64_t Now = Platform_.clock().Now();
  for (size_t I = 0; I < Queue_.size(); I++) {
    if (Queue_[I].Time > Now || Queue_[I].Announced) {
      continue;
    }
    // Marked before the calls, because a notification that reads a key enters Announce again and
    // would otherwise be called for this key a second time.
    Queue_[I].Announced = true;
    // The key and the matching functions are copied out first, since a notification may take keys
    // from Queue_ or change Notifies_ while the calls run.
    KeyStroke Key = Queue_[I].Key;
    std::vector<EFI_KEY_NOTIFY_FUNCTION> Calls;
    for (const Registration &R : Notifies_) {
      bool Match = R.Key.Key.ScanCode == Key.ScanCode && R.Key.Key.UnicodeChar == Key.UnicodeChar;
      UINT32 Wanted = R.Key.KeyState.KeyShiftState;
      // Without the valid bit the registration accepts any shift state. With it the rest must be
      // equal: 0x80000001 matches only a key whose ShiftState is 1. The toggle state is never
      // compared.
      if (Match && (Wanted & EFI_SHIFT_STATE_VALID) != 0) {
        Match = (Wanted & ~EFI_SHIFT_STATE_VALID) == Key.ShiftState;
      }
      if (Match) {
        Calls.push_back(R.Notify);
      }
    }
    for (EFI_KEY_NOTIFY_FUNCTION Notify : Calls) {
      // Built anew for each call, so a function that alters its argument does not affect the next
      // one.
      EFI_KEY_DATA Data{{Key.ScanCode, Key.UnicodeChar},
                        {Key.ShiftState | EFI_SHIFT_STATE_VALID,
                         (UINT8)(Key.ToggleState | Toggle_ | EFI_TOGGLE_STATE_VALID)}};
      Notify(&Data);
    }
  }
}

// The first key that is due and that this reader reports.  The simple input
// drops bare shift and toggle keys; the extended input reports them only
// while its exposed state is set.
EFI_STATUS KeyInput::Take(Reader Who, KeyStroke *Key) {
  // Notifications run before the key leaves the queue, and also for keys this reader is going to
  // drop.
  Announce();
  uint64_t Now = Platform_.clock().Now();
  // There is no increment: each pass erases the entry at I, which brings the next key to the same
  // index. The time order lets the loop stop at the first key not yet due.
  for (size_t I = 0; I < Queue_.size() && Queue_[I].Time <= Now;) {
    KeyStroke Candidate = Queue_[I].Key;
    bool Shown = Who == Reader::KeyCode || !IsBare(Candidate) ||
                 (Who == Reader::Extended && (Toggle_ & EFI_KEY_STATE_EXPOSED) != 0);
    // Erased even when not shown, and so lost to every reader. With a bare shift and then "a" due,
    // a simple read drops the shift and returns "a", and a key-code read after it finds neither.
    Queue_.erase(Queue_.begin() + (std::ptrdiff_t)I);
    if (Shown) {
      *Key = Candidate;
      Reads_++;
      ArmArrival();
      return EFI_SUCCESS;
    }
  }
  ArmArrival();
  // Reached only when no key was handed out; a successful read makes no poll step.
  Platform_.events().PollStep();
  return EFI_NOT_READY;
}

// Record is written only on success. It is cleared first so that fields not set here read as zero.
EFI_STATUS KeyInput::ReadKeyCode(KEY_CODE_RECORD *Record) {
  KeyStroke Key;
  EFI_STATUS Status = Take(Reader::KeyCode, &Key);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  *Record = KEY_CODE_RECORD{};
  Record->Key.Key = {Key.ScanCode, Key.UnicodeChar};
  Record->Key.KeyState.KeyShiftState = Key.ShiftState | EFI_SHIFT_STATE_VALID;
  // The key's own toggle bits are combined with those set through SetState, and the valid bit is
  // added only on reporting.
  Record->Key.KeyState.KeyToggleState = (UINT8)(Key.ToggleState | Toggle_ | EFI_TOGGLE_STATE_VALID);
  Record->EfiKey = Key.EfiKey;
  return EFI_SUCCESS;
}

EFI_STATUS KeyInput::ReadKeyEx(EFI_KEY_DATA *Data) {
  KeyStroke Key;
  EFI_STATUS Status = Take(Reader::Extended, &Key);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Data->Key = {Key.ScanCode, Key.UnicodeChar};
  Data->KeyState.KeyShiftState = Key.ShiftState | EFI_SHIFT_STATE_VALID;
  Data->KeyState.KeyToggleState = (UINT8)(Key.ToggleState | Toggle_ | EFI_TOGGLE_STATE_VALID);
  return EFI_SUCCESS;
}

EFI_STATUS KeyInput::ReadKey(EFI_INPUT_KEY *Out) {
  KeyStroke Key;
  EFI_STATUS Status = Take(Reader::Simple, &Key);
  if (!EFI_ERROR(Status)) {
    *Out = {Key.ScanCode, Key.UnicodeChar};
  }
  return Status;
}

// Reset drops the keys already pressed; scripted keys still to come stay.
EFI_STATUS KeyInput::Reset() {
  uint64_t Now = Platform_.clock().Now();
  // The queue is in time order, so the due keys are all at the front. They go without being
  // announced or counted in Reads_, and the toggle state stays.
  while (!Queue_.empty() && Queue_.front().Time <= Now) {
    Queue_.erase(Queue_.begin());
  }
  ArmArrival();
  return EFI_SUCCESS;
}

EFI_STATUS KeyInput::SetState(EFI_KEY_TOGGLE_STATE *State) {
  if (State == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if ((*State & EFI_TOGGLE_STATE_VALID) == 0) {
    return EFI_UNSUPPORTED;
  }
  // Stored without the valid bit, which the readers add back: 0xC1 is kept as 0x41. The exposed
  // bit (0x40) stays in, as Take tests it.
  Toggle_ = (UINT8)(*State & ~EFI_TOGGLE_STATE_VALID);
  return EFI_SUCCESS;
}

EFI_STATUS KeyInput::RegisterNotify(const EFI_KEY_DATA *Key, EFI_KEY_NOTIFY_FUNCTION Notify, VOID **Handle) {
  if (Key == nullptr || Notify == nullptr || Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The token is a heap byte whose address serves as a unique handle. It does not move when
  // Notifies_ grows, and two registrations of the same key and function still get different
  // handles.
  Registration R{std::make_unique<char>(), *Key, Notify};
  *Handle = R.Token.get();
  // The handle has to be read before this move, which leaves R.Token null.
  Notifies_.push_back(std::move(R));
  return EFI_SUCCESS;
}

// A null or unknown handle matches no token and gives EFI_INVALID_PARAMETER, as does one already
// unregistered, unless its address has been given out again.
EFI_STATUS KeyInput::UnregisterNotify(VOID *Handle) {
  for (auto It = Notifies_.begin(); It != Notifies_.end(); ++It) {
    if (It->Token.get() == Handle) {
      Notifies_.erase(It);
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

void KeyInput::CheckKeyEvent(EFI_EVENT Event) {
  Announce();
  // Checked after Announce, since a notification may have taken the waiting key. The front key is
  // the earliest, so looking at it is enough.
  if (!Queue_.empty() && Queue_.front().Time <= Platform_.clock().Now()) {
    Platform_.events().Signal(Event);
  }
}

}  // namespace host
