// The board's pointer device: the pointer protocol (protocol/PointerDevice.h)
// over a scriptable mouse.  A test or the runner scripts pointer steps (a
// move, a button going down or up, a wheel notch) with the platform time at
// which each happens; each reading of the driver (function 1, then the
// position and the event code) applies the next step that is due, so no
// scripted step is lost between two readings (a move right after a move of
// the same time that was not read yet replaces it).
//
// The event code is the button held (left 6, right 1, third 4; none 0), or
// once a wheel notch (up 7, down 10).  The position is kept inside the range
// the driver sets.  The hold query answers whether a button is held.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Uefi.h"
#include "protocol/PointerDevice.h"

namespace host {

class Firmware;

enum class PointerButton : uint32_t { Left = 1, Right = 2, Third = 4 };

class PointerInput {
 public:
  explicit PointerInput(Firmware &Platform);
  ~PointerInput();
  PointerInput(const PointerInput &) = delete;
  PointerInput &operator=(const PointerInput &) = delete;

  // Publishes the protocol on a handle of its own.  Once only until
  // Uninstall.
  void Install();
  void Uninstall();
  bool Installed() const { return Handle_ != nullptr; }
  EFI_HANDLE Handle() const { return Handle_; }
  POINTER_DEVICE_PROTOCOL *Protocol() { return &Protocol_; }

  // Script: Delay in 100 ns units from now.
  void MoveTo(int32_t X, int32_t Y, uint64_t Delay = 0);
  void Down(PointerButton Button, uint64_t Delay = 0);
  void Up(PointerButton Button, uint64_t Delay = 0);
  // Up (+1) or down (-1) by one notch.
  void Wheel(int Notch, uint64_t Delay = 0);
  // A press and a release at (X, Y).
  void Click(int32_t X, int32_t Y, PointerButton Button = PointerButton::Left);
  void Clear() { Steps_.clear(); }
  // Steps not applied yet.
  size_t Pending() const { return Steps_.size(); }

  // State.
  int32_t X() const { return X_; }
  int32_t Y() const { return Y_; }
  uint32_t Buttons() const { return Buttons_; }
  // Calls of the protocol's function Number (1 to 20).
  int Calls(int Number) const { return Number >= 0 && Number < 21 ? Calls_[Number] : 0; }
  // The last values given to functions 8 and 16.
  UINT32 Configured() const { return Configured_; }
  UINT32 CursorMode() const { return CursorMode_; }

  // The protocol's services.
  EFI_STATUS Refresh();
  EFI_STATUS SetRange(UINT32 MinX, UINT32 MinY, UINT32 MaxX, UINT32 MaxY);
  EFI_STATUS GetPosition(UINT32 *X, UINT32 *Y, UINT32 *Third);
  EFI_STATUS GetEvent(UINT32 *EventCode);
  EFI_STATUS Configure(UINT32 Value);
  EFI_STATUS SetCursorMode(UINT32 Value);
  UINT8 IsHeld();
  void Count(int Number) { Calls_[Number]++; }
  // Run by the per-turn call (function 20): a test acts inside the GUI's
  // main loop.  An empty function removes it.
  void OnService(std::function<void()> Hook) { ServiceHook_ = std::move(Hook); }
  void Service();

 private:
  enum class StepKind { Move, Down, Up, Wheel };
  struct Step {
    uint64_t Time;
    StepKind Kind;
    int32_t X, Y;
    uint32_t Buttons;
    int Notch;
  };
  void Schedule(const Step &S);
  void Clamp();

  Firmware &Platform_;
  POINTER_DEVICE_PROTOCOL Protocol_{};
  EFI_HANDLE Handle_ = nullptr;
  std::vector<Step> Steps_;  // in time order
  int32_t X_ = 0;
  int32_t Y_ = 0;
  uint32_t Buttons_ = 0;
  int PendingNotch_ = 0;
  UINT32 MinX_ = 0, MinY_ = 0, MaxX_ = 0xFFFF, MaxY_ = 0xFFFF;
  UINT32 Configured_ = 0;
  UINT32 CursorMode_ = 0;
  int Calls_[21] = {};
  std::function<void()> ServiceHook_;
};

}  // namespace host
