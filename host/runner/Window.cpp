/*
 * Mirrors the board's framebuffer into an SDL window and turns the window's key and mouse events
 * into calls on the board's input devices. Open starts SDL and draws the first frame; after that
 * the caller must keep calling Refresh or Linger, since events are handled and pixels drawn only
 * inside those calls. Both drain the event queue first, then draw if the dirty flag is set or
 * drawing is forced. Once the closed flag is set it stays set, and both stop drawing. Without
 * SETUP_RUN_WINDOW, Open just reports a reason and returns null.
 */
#include "host/runner/Window.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/console/GraphicsOutput.h"
#include "host/console/KeyInput.h"
#include "host/console/PointerInput.h"

#if SETUP_RUN_WINDOW
#include <SDL.h>
#endif

namespace runner {

#if SETUP_RUN_WINDOW

namespace {

using RealClock = std::chrono::steady_clock;

// The board pointer's button for a mouse button; false for others.
bool ToPointerButton(Uint8 Button, host::PointerButton *Out) {
  switch (Button) {
    case SDL_BUTTON_LEFT: *Out = host::PointerButton::Left; return true;
    case SDL_BUTTON_RIGHT: *Out = host::PointerButton::Right; return true;
    case SDL_BUTTON_MIDDLE: *Out = host::PointerButton::Third; return true;
    default: return false;
  }
}

// The board keyboard's stroke for a key typed in the window; false for keys
// the board's keyboard does not report alone (modifiers, unknown keys).
bool ToKeyStroke(const SDL_Keysym &Sym, host::KeyStroke *Key) {
  SDL_Keycode Code = Sym.sym;
  // Relies on both the SDL key codes and the scan codes running consecutively from F1 to F12: F5
  // is SDLK_F1 + 4 and becomes SCAN_F1 + 4.
  if (Code >= SDLK_F1 && Code <= SDLK_F12) {
    *Key = host::KeyStroke::Scan((UINT16)(SCAN_F1 + (Code - SDLK_F1)));
    return true;
  }
  switch (Code) {
    case SDLK_UP: *Key = host::KeyStroke::Scan(SCAN_UP); return true;
    case SDLK_DOWN: *Key = host::KeyStroke::Scan(SCAN_DOWN); return true;
    case SDLK_RIGHT: *Key = host::KeyStroke::Scan(SCAN_RIGHT); return true;
    case SDLK_LEFT: *Key = host::KeyStroke::Scan(SCAN_LEFT); return true;
    case SDLK_HOME: *Key = host::KeyStroke::Scan(SCAN_HOME); return true;
    case SDLK_END: *Key = host::KeyStroke::Scan(SCAN_END); return true;
    case SDLK_INSERT: *Key = host::KeyStroke::Scan(SCAN_INSERT); return true;
    case SDLK_DELETE: *Key = host::KeyStroke::Scan(SCAN_DELETE); return true;
    case SDLK_PAGEUP: *Key = host::KeyStroke::Scan(SCAN_PAGE_UP); return true;
    case SDLK_PAGEDOWN: *Key = host::KeyStroke::Scan(SCAN_PAGE_DOWN); return true;
    case SDLK_ESCAPE: *Key = host::KeyStroke::Esc(); return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: *Key = host::KeyStroke::Enter(); return true;
    case SDLK_TAB: *Key = host::KeyStroke::Char(CHAR_TAB); return true;
    case SDLK_BACKSPACE: *Key = host::KeyStroke::Char(CHAR_BACKSPACE); return true;
    default: break;
  }
  // SDL gives printable keys their ASCII code, while keys without a character have a high bit set
  // and fall outside this range. Shift turns 'a' (0x61) into 'A' (0x41).
  if (Code >= 0x20 && Code < 0x7F) {
    CHAR16 Char = (CHAR16)Code;
    if ((Sym.mod & KMOD_SHIFT) != 0 && Char >= u'a' && Char <= u'z') {
      Char = (CHAR16)(Char - u'a' + u'A');
    }
    *Key = host::KeyStroke::Char(Char);
    return true;
  }
  return false;
}

}  // namespace

// Owns the SDL handles and SDL's own running state, so one may exist only after SDL_Init has
// succeeded.
struct Window::Impl {
  SDL_Window *Sdl = nullptr;
  SDL_Renderer *Renderer = nullptr;
  SDL_Texture *Texture = nullptr;
  int TextureWidth = 0;
  int TextureHeight = 0;
  RealClock::time_point LastShown{};

  // Also runs for a half-opened window, hence the null checks. The texture goes first because
  // destroying a renderer frees its textures, and SDL_Quit must come last.
  ~Impl() {
    if (Texture != nullptr) SDL_DestroyTexture(Texture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Sdl != nullptr) SDL_DestroyWindow(Sdl);
    SDL_Quit();
  }
};

Window::Window(host::GraphicsOutputDevice &Display, host::KeyInput &Keyboard, host::PointerInput &Pointer)
    : P_(std::make_unique<Impl>()), Display_(Display), Keyboard_(Keyboard), Pointer_(Pointer) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::Open(host::GraphicsOutputDevice &Display, host::KeyInput &Keyboard,
                                     host::PointerInput &Pointer, std::string *Why) {
  const char *X11 = std::getenv("DISPLAY");
  const char *Wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  if ((X11 == nullptr || *X11 == 0) && (Wayland == nullptr || *Wayland == 0)) {
    *Why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  // Only a desktop's display: never a window nobody sees.
  bool OnWayland = Wayland != nullptr && *Wayland != 0;
  // SDL reads this hint during SDL_Init, so it must be set before. With Wayland named, X11 is
  // still tried second.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, OnWayland ? "wayland,x11" : "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *Why = std::string("SDL cannot start: ") + SDL_GetError();
    return nullptr;
  }
  // The hint alone doesn't settle the driver: an SDL_VIDEODRIVER environment variable takes
  // precedence over it and may select one that shows nothing.
  const char *Driver = SDL_GetCurrentVideoDriver();
  if (Driver == nullptr || (std::strcmp(Driver, "x11") != 0 && std::strcmp(Driver, "wayland") != 0)) {
    *Why = std::string("SDL found no desktop display (video driver ") + (Driver != nullptr ? Driver : "none") + ")";
    // No Impl exists yet to shut SDL down, so it is done by hand, after the driver's name has been
    // copied into *Why.
    SDL_Quit();
    return nullptr;
  }
  // From here on, returning null destroys Made, whose Impl releases whatever was created and quits
  // SDL.
  std::unique_ptr<Window> Made(new Window(Display, Keyboard, Pointer));
  // Half the board's 1920 x 1080 fits most desktops; the window scales.
  int Width = 960;
  int Height = 540;
  SDL_DisplayMode Desktop;
  // Full size needs a quarter to spare each way, at least 2400 x 1350: a 2560 x 1440 desktop gets
  // 1920 x 1080, a 1920 x 1080 one keeps the half size.
  if (SDL_GetDesktopDisplayMode(0, &Desktop) == 0 && Desktop.w >= 1920 * 5 / 4 && Desktop.h >= 1080 * 5 / 4) {
    Width = 1920;
    Height = 1080;
  }
  Made->P_->Sdl = SDL_CreateWindow("setup-run: the sample board's display", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, Width, Height, SDL_WINDOW_RESIZABLE);
  if (Made->P_->Sdl == nullptr) {
    *Why = std::string("SDL cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  Made->P_->Renderer = SDL_CreateRenderer(Made->P_->Sdl, -1, 0);
  if (Made->P_->Renderer == nullptr) {
    *Why = std::string("SDL cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  // Read when a texture is created, so it has to precede the Refresh below, which creates the
  // first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Made->Refresh(true);
  return Made;
}

// Keys go to the board's keyboard; the close button closes the window.
void Window::HandleEvents(bool *KeyPressed) {
  SDL_Event Event;
  while (SDL_PollEvent(&Event)) {
    if (Event.type == SDL_QUIT ||
        (Event.type == SDL_WINDOWEVENT && Event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      Closed_ = true;
    } else if (Event.type == SDL_KEYDOWN) {
      // Set for every key press, even one with no stroke for the board, such as Shift alone.
      if (KeyPressed != nullptr) {
        *KeyPressed = true;
      }
      host::KeyStroke Key;
      if (ToKeyStroke(Event.key.keysym, &Key)) {
        Keyboard_.Press(Key, 0);
      }
    } else if (Event.type == SDL_MOUSEMOTION) {
      // The renderer's logical size maps window coordinates to the frame's.
      Pointer_.MoveTo(Event.motion.x, Event.motion.y);
    } else if (Event.type == SDL_MOUSEBUTTONDOWN || Event.type == SDL_MOUSEBUTTONUP) {
      host::PointerButton Button;
      if (ToPointerButton(Event.button.button, &Button)) {
        // Moves first so that the button changes at the event's own position.
        Pointer_.MoveTo(Event.button.x, Event.button.y);
        if (Event.type == SDL_MOUSEBUTTONDOWN) {
          Pointer_.Down(Button);
        } else {
          Pointer_.Up(Button);
        }
      }
    } else if (Event.type == SDL_MOUSEWHEEL && Event.wheel.y != 0) {
      // One step per event whatever its size: a y of 3 still gives +1.
      Pointer_.Wheel(Event.wheel.y > 0 ? +1 : -1);
    } else if (Event.type == SDL_WINDOWEVENT && Event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      Dirty_ = true;
    }
  }
}

// The framebuffer's pixels are blue, green, red and a reserved byte: the
// 32-bit RGB888 layout, uploaded as they are.
void Window::Show() {
  int Width = (int)Display_.Width();
  int Height = (int)Display_.Height();
  // Returning here leaves Dirty_ set, so the frame stays due.
  if (Width == 0 || Height == 0) {
    return;
  }
  // A change of the board's resolution needs a new texture and a new logical size; otherwise the
  // texture is reused.
  if (P_->Texture == nullptr || P_->TextureWidth != Width || P_->TextureHeight != Height) {
    if (P_->Texture != nullptr) {
      SDL_DestroyTexture(P_->Texture);
    }
    P_->Texture = SDL_CreateTexture(P_->Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Width, Height);
    P_->TextureWidth = Width;
    P_->TextureHeight = Height;
    SDL_RenderSetLogicalSize(P_->Renderer, Width, Height);
  }
  if (P_->Texture == nullptr) {
    return;
  }
  // The pitch is Width * 4 bytes, so the frame's rows must be packed without padding.
  SDL_UpdateTexture(P_->Texture, nullptr, Display_.Frame().data(), Width * 4);
  // Black also fills the bars left when the window's shape differs from the frame's.
  SDL_SetRenderDrawColor(P_->Renderer, 0, 0, 0, 255);
  SDL_RenderClear(P_->Renderer);
  SDL_RenderCopy(P_->Renderer, P_->Texture, nullptr, nullptr);
  SDL_RenderPresent(P_->Renderer);
  Dirty_ = false;
  P_->LastShown = RealClock::now();
}

void Window::Refresh(bool Force) {
  if (Closed_) {
    return;
  }
  HandleEvents(nullptr);
  if (Closed_ || !(Dirty_ || Force)) {
    return;
  }
  // A frame that comes too early is only put off: 10 ms after the last one nothing is drawn, but
  // Dirty_ stays set and a Refresh at 16 ms or later shows it.
  if (Force || RealClock::now() - P_->LastShown >= std::chrono::milliseconds(16)) {
    Show();
  }
}

// With zero or negative Seconds the frame is shown once and the loop is skipped. The key that ends
// the wait still reaches the board's keyboard through HandleEvents.
void Window::Linger(double Seconds) {
  RealClock::time_point End =
      RealClock::now() + std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double>(Seconds));
  Refresh(true);
  // Keys typed before now were meant for the board.
  SDL_FlushEvent(SDL_KEYDOWN);
  while (!Closed_ && RealClock::now() < End) {
    bool KeyPressed = false;
    HandleEvents(&KeyPressed);
    if (KeyPressed) {
      break;
    }
    if (Dirty_) {
      Show();
    }
    // Keeps the loop from spinning; the wait can therefore overrun End by about 20 ms.
    SDL_Delay(20);
  }
}

#else  // no window support in this build

// Empty but complete, as the unique_ptr member needs for its destructor.
struct Window::Impl {};

Window::Window(host::GraphicsOutputDevice &Display, host::KeyInput &Keyboard, host::PointerInput &Pointer)
    : Display_(Display), Keyboard_(Keyboard), Pointer_(Pointer) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(host::GraphicsOutputDevice &, host::KeyInput &, host::PointerInput &,
                                     std::string *Why) {
  *Why = "this build has no window (SDL2 was not found when it was configured)";
  return nullptr;
}
// The constructor is private and Open makes no Window here, so these empty bodies only satisfy the
// linker.
void Window::HandleEvents(bool *) {}
void Window::Show() {}
void Window::Refresh(bool) {}
void Window::Linger(double) {}

#endif

}  // namespace runner
