// The runner's window: the board's display framebuffer shown on the
// developer's desktop, the keys typed in it pressed on the board's keyboard
// and the mouse moved and clicked in it on the board's pointer device.  Only this module knows the windowing library; a build without
// it (or a machine without a display) runs headless.
#pragma once

#include <memory>
#include <string>

namespace host {
class GraphicsOutputDevice;
class KeyInput;
class PointerInput;
}  // namespace host

namespace runner {

class Window {
 public:
  ~Window();
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  // Opens a window over Display's framebuffer; keys typed in it are pressed
  // on Keyboard and the mouse's moves, buttons and wheel go to Pointer, at
  // the platform's present time, in framebuffer coordinates.  NULL, with the reason in
  // *Why, when the build has no window support, no display is named in the
  // environment, or the library cannot start.
  static std::unique_ptr<Window> Open(host::GraphicsOutputDevice &Display, host::KeyInput &Keyboard,
                                      host::PointerInput &Pointer, std::string *Why);

  // The framebuffer changed: shown at the next Refresh.
  void MarkDirty() { Dirty_ = true; }
  // Handles the window's events and shows the frame when it changed, at
  // most about 60 times a second of real time unless Force is set.
  void Refresh(bool Force = false);
  // Keeps the window open, refreshed, until a key, its close button or
  // Seconds of real time.
  void Linger(double Seconds);
  // The user closed the window (nothing is shown any more).
  bool Closed() const { return Closed_; }

 private:
  struct Impl;
  Window(host::GraphicsOutputDevice &Display, host::KeyInput &Keyboard, host::PointerInput &Pointer);
  void HandleEvents(bool *KeyPressed);
  void Show();

  std::unique_ptr<Impl> P_;
  host::GraphicsOutputDevice &Display_;
  host::KeyInput &Keyboard_;
  host::PointerInput &Pointer_;
  bool Dirty_ = true;
  bool Closed_ = false;
};

}  // namespace runner
