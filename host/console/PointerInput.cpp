/*
 * Plays a scripted mouse to a pointer driver through a protocol of function pointers. The script
 * calls put timed steps into Steps_, and each Refresh applies at most one due step to the
 * position, the buttons or the pending wheel notch. GetPosition, GetEvent and IsHeld then report
 * that state, so the driver has to refresh before it sees a change. The static entry points check
 * This and forward to the current platform's PointerInput, where calls are counted by function
 * number.
 */
#include "host/console/PointerInput.h"

#include <cstdio>
#include <cstdlib>

#include "host/bs/Clock.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// A null This is refused too, as Protocol() is the address of a member and never null.
PointerInput *Owner(const POINTER_DEVICE_PROTOCOL *This) {
  PointerInput &Pointer = Firmware::Current().console().Pointer();
  return This == Pointer.Protocol() ? &Pointer : nullptr;
}

// Functions the driver calls only to start, stop or pause the device: they
// are counted.
template <int Number>
EFI_STATUS EFIAPI CountedCall(POINTER_DEVICE_PROTOCOL *This) {
  // Each Number makes a function of its own, so calls are counted apart. Number has to be an index
  // of Calls_, 0 to 20. A call with a foreign This is not counted.
  PointerInput *Pointer = Owner(This);
  if (Pointer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Pointer->Count(Number);
  // Only function 1 does more than count: it begins a reading.
  return Number == 1 ? Pointer->Refresh() : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerSetRange(POINTER_DEVICE_PROTOCOL *This, UINT32 MinX, UINT32 MinY, UINT32 MaxX, UINT32 MaxY) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? EFI_INVALID_PARAMETER : Pointer->SetRange(MinX, MinY, MaxX, MaxY);
}

EFI_STATUS EFIAPI PointerGetPosition(POINTER_DEVICE_PROTOCOL *This, UINT32 *X, UINT32 *Y, UINT32 *Third) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? EFI_INVALID_PARAMETER : Pointer->GetPosition(X, Y, Third);
}

EFI_STATUS EFIAPI PointerGetEvent(POINTER_DEVICE_PROTOCOL *This, UINT32 *EventCode) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? EFI_INVALID_PARAMETER : Pointer->GetEvent(EventCode);
}

EFI_STATUS EFIAPI PointerConfigure(POINTER_DEVICE_PROTOCOL *This, UINT32 Value) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? EFI_INVALID_PARAMETER : Pointer->Configure(Value);
}

EFI_STATUS EFIAPI PointerSetCursorMode(POINTER_DEVICE_PROTOCOL *This, UINT32 Value) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? EFI_INVALID_PARAMETER : Pointer->SetCursorMode(Value);
}

UINT8 EFIAPI PointerIsHeld(POINTER_DEVICE_PROTOCOL *This) {
  PointerInput *Pointer = Owner(This);
  return Pointer == nullptr ? 0 : Pointer->IsHeld();
}

// The per-turn call of the GUI's main loop: its argument is the driver's
// own device object, so it is only counted (and runs a test's hook).
VOID EFIAPI PointerService(VOID *Device) {
  // Without a platform there is no pointer to reach, so the call does nothing.
  if (Firmware::Exists()) {
    Firmware::Current().console().Pointer().Service();
  }
}

}  // namespace

// The interface points only to static functions, which find the object through
// Firmware::Current().
PointerInput::PointerInput(Firmware &Platform) : Platform_(Platform) {
  Protocol_.Revision = 1;
  Protocol_.Refresh = CountedCall<1>;
  Protocol_.SetRange = PointerSetRange;
  Protocol_.Resume = CountedCall<3>;
  Protocol_.Suspend = CountedCall<4>;
  Protocol_.GetPosition = PointerGetPosition;
  Protocol_.Configure = PointerConfigure;
  Protocol_.GetEvent = PointerGetEvent;
  Protocol_.Stop = CountedCall<12>;
  Protocol_.SetCursorMode = PointerSetCursorMode;
  Protocol_.IsHeld = PointerIsHeld;
  Protocol_.Service = PointerService;
}

PointerInput::~PointerInput() { Uninstall(); }

void PointerInput::Service() {
  // Counted before the hook runs, so a hook that asks for Calls(20) finds its own call included.
  Count(20);
  if (ServiceHook_) {
    // The hook may replace itself.
    std::function<void()> Hook = ServiceHook_;
    // Running the copy keeps the callable alive even if OnService overwrites ServiceHook_ during
    // the call.
    Hook();
  }
}

void PointerInput::Install() {
  if (Handle_ != nullptr) {
    return;
  }
  EFI_STATUS Status = Platform_.protocols().Install(&Handle_, &gPointerDeviceProtocolGuid, &Protocol_);
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the pointer device could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

// Removes only the protocol. Steps not yet applied, the position and the counters stay.
void PointerInput::Uninstall() {
  if (Handle_ == nullptr) {
    return;
  }
  Platform_.protocols().Uninstall(Handle_, &gPointerDeviceProtocolGuid, &Protocol_);
  Handle_ = nullptr;
}

// Steps of the same time keep the order they were scripted in.
void PointerInput::Schedule(const Step &S) {
  auto It = Steps_.begin();
  // Passing over equal times puts S behind them, which keeps a press ahead of its release when
  // both have the same time.
  while (It != Steps_.end() && It->Time <= S.Time) {
    ++It;
  }
  Steps_.insert(It, S);
}

// A move right after a move not read yet replaces it: a fast mouse does not
// queue a trail for the driver to work through.
void PointerInput::MoveTo(int32_t X, int32_t Y, uint64_t Delay) {
  uint64_t Time = Platform_.clock().Now() + Delay;
  // Only the last step is looked at. Two moves for the same time leave one step with the second
  // position, but with a press between them both moves stay, so the press still happens at the
  // first position.
  if (!Steps_.empty() && Steps_.back().Kind == StepKind::Move && Steps_.back().Time == Time) {
    Steps_.back().X = X;
    Steps_.back().Y = Y;
    return;
  }
  Schedule({Time, StepKind::Move, X, Y, 0, 0});
}

void PointerInput::Down(PointerButton Button, uint64_t Delay) {
  Schedule({Platform_.clock().Now() + Delay, StepKind::Down, 0, 0, (uint32_t)Button, 0});
}

void PointerInput::Up(PointerButton Button, uint64_t Delay) {
  Schedule({Platform_.clock().Now() + Delay, StepKind::Up, 0, 0, (uint32_t)Button, 0});
}

void PointerInput::Wheel(int Notch, uint64_t Delay) {
  // Only the sign of Notch counts: 3 becomes a single notch up.
  Schedule({Platform_.clock().Now() + Delay, StepKind::Wheel, 0, 0, 0, Notch > 0 ? 1 : -1});
}

// Applied one step for each Refresh, so the driver can see the pointer arrive, then the button
// held, then the button released.
void PointerInput::Click(int32_t X, int32_t Y, PointerButton Button) {
  MoveTo(X, Y);
  Down(Button);
  Up(Button);
}

// The maximum is exclusive: with a range of 0 to 1024, 1500 becomes 1023 and -5 becomes 0. A
// maximum not above its minimum sets no upper limit, otherwise it would push the position below
// the minimum.
void PointerInput::Clamp() {
  if (X_ < (int32_t)MinX_) X_ = (int32_t)MinX_;
  if (Y_ < (int32_t)MinY_) Y_ = (int32_t)MinY_;
  if (MaxX_ > MinX_ && X_ > (int32_t)MaxX_ - 1) X_ = (int32_t)MaxX_ - 1;
  if (MaxY_ > MinY_ && Y_ > (int32_t)MaxY_ - 1) Y_ = (int32_t)MaxY_ - 1;
}

// One reading begins: the next due step is applied.
EFI_STATUS PointerInput::Refresh() {
  // Having nothing due is no error: the state stays as it was and the driver reads it again.
  if (Steps_.empty() || Steps_.front().Time > Platform_.clock().Now()) {
    return EFI_SUCCESS;
  }
  Step S = Steps_.front();
  Steps_.erase(Steps_.begin());
  switch (S.Kind) {
    case StepKind::Move:
      X_ = S.X;
      Y_ = S.Y;
      // The script's position is limited by the range in force when the step is applied, not when
      // it was scripted.
      Clamp();
      break;
    case StepKind::Down:
      // The buttons are separate bits: left (1) and right (2) held together give 3, and releasing
      // the left leaves 2.
      Buttons_ |= S.Buttons;
      break;
    case StepKind::Up:
      Buttons_ &= ~S.Buttons;
      break;
    case StepKind::Wheel:
      // Holds one notch only: a second wheel step applied before GetEvent replaces the first.
      PendingNotch_ = S.Notch;
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PointerInput::SetRange(UINT32 MinX, UINT32 MinY, UINT32 MaxX, UINT32 MaxY) {
  Count(2);
  MinX_ = MinX;
  MinY_ = MinY;
  MaxX_ = MaxX;
  MaxY_ = MaxY;
  // A smaller range moves the pointer inside it at once, without waiting for the next step.
  Clamp();
  return EFI_SUCCESS;
}

EFI_STATUS PointerInput::GetPosition(UINT32 *X, UINT32 *Y, UINT32 *Third) {
  Count(6);
  if (X == nullptr || Y == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *X = (UINT32)X_;
  *Y = (UINT32)Y_;
  // Third is optional and is always answered with 0.
  if (Third != nullptr) {
    *Third = 0;
  }
  return EFI_SUCCESS;
}

// A wheel notch is reported once; otherwise the button held, the left one
// first.
EFI_STATUS PointerInput::GetEvent(UINT32 *EventCode) {
  Count(9);
  // Returning here leaves a pending notch in place for the next valid call.
  if (EventCode == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The wheel goes before the buttons. With the left button held and a notch up pending, the first
  // call answers POINTER_EVENT_WHEEL_UP and the next POINTER_EVENT_LEFT, which then repeats while
  // the button is held.
  if (PendingNotch_ != 0) {
    *EventCode = PendingNotch_ > 0 ? POINTER_EVENT_WHEEL_UP : POINTER_EVENT_WHEEL_DOWN;
    PendingNotch_ = 0;
  } else if ((Buttons_ & (uint32_t)PointerButton::Left) != 0) {
    *EventCode = POINTER_EVENT_LEFT;
  } else if ((Buttons_ & (uint32_t)PointerButton::Right) != 0) {
    *EventCode = POINTER_EVENT_RIGHT;
  } else if ((Buttons_ & (uint32_t)PointerButton::Third) != 0) {
    *EventCode = POINTER_EVENT_THIRD;
  } else {
    *EventCode = POINTER_EVENT_NONE;
  }
  return EFI_SUCCESS;
}

// The value is only kept for Configured(); it changes nothing in how steps are applied or
// reported.
EFI_STATUS PointerInput::Configure(UINT32 Value) {
  Count(8);
  Configured_ = Value;
  return EFI_SUCCESS;
}

EFI_STATUS PointerInput::SetCursorMode(UINT32 Value) {
  Count(16);
  CursorMode_ = Value;
  return EFI_SUCCESS;
}

// Answers for any button, and a pending wheel notch does not count as held.
UINT8 PointerInput::IsHeld() {
  Count(19);
  return Buttons_ != 0 ? 1 : 0;
}

}  // namespace host
