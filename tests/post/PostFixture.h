// Test fixture of the POST screen and the POST keys: the engine bound to a
// fresh platform with the display's graphics output and the ACPI table
// service, the console in its 100 x 31 mode, the screen buffers allocated
// and the driver's own string package registered as the engine's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/post/PostScreen.h"
#include "host/acpi/AcpiTables.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "support/EngineTest.h"

namespace post_tests {

constexpr uint64_t kMs = 10000;  // 100 ns units
constexpr uint64_t kSecond = 1000 * kMs;

class PostTest : public testing_support::EngineTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    return Options;
  }
  void SetUp() override;
  void TearDown() override;

  host::GraphicsOutputDevice &Display() { return Fw().console().Graphics(); }
  host::TextConsole &Console() { return Fw().console(); }
  host::KeyInput &Keyboard() { return Fw().console().Input(); }
  host::AcpiTableDevice &Acpi() { return *Acpi_; }
  void PutEngineStore(uint8_t QuietBoot, bool FirstPassword = false, bool SecondPassword = false);
  void PutRawFile(const EFI_GUID &File, const std::vector<uint8_t> &Data);
  // The first console row that holds Text, or -1.
  int RowWith(const std::string &Text);
  // Keys 20 ms apart from 100 ms on, line after line.
  void ScriptKeys(const std::vector<std::vector<host::KeyStroke>> &Lines);
  // A line of typed characters ended by Enter; a line of Enter alone.
  static std::vector<host::KeyStroke> TypedLine(const std::u16string &Text);
  static std::vector<host::KeyStroke> EnterLine() { return {host::KeyStroke::Enter()}; }
  // Named events signalled from now on are noted in EventTrail by the
  // names given, in order.
  void WatchNamedEvents(const std::vector<std::pair<const EFI_GUID *, std::string>> &Events);
  std::vector<std::string> &EventTrail() { return Trail_; }

 private:
  std::unique_ptr<host::AcpiTableDevice> Acpi_;
  struct Listener {
    PostTest *Test;
    std::string Name;
    EFI_EVENT Event;
  };
  static VOID EFIAPI NoteEvent(EFI_EVENT Event, VOID *Context);
  std::vector<std::unique_ptr<Listener>> Listeners_;
  std::vector<std::string> Trail_;
};

// The engine store written to NVRAM with its quiet-boot byte (and passwords
// that are set or not).
void PutEngineStore(host::Firmware &Platform, uint8_t QuietBoot, bool FirstPassword = false,
                    bool SecondPassword = false);
// A raw-section file (an image) in a firmware volume of the test's own.
void PutLogoFile(host::Firmware &Platform, const EFI_GUID &File, const std::vector<uint8_t> &Data);

// Pictures for the POST screen: a 24-bit BMP of Width x Height filled with
// Colour (0x00RRGGBB), or drawn by a function of (x, y).
std::vector<uint8_t> SolidBmp(uint32_t Width, uint32_t Height, uint32_t Colour);
template <typename F>
std::vector<uint8_t> PatternBmp(uint32_t Width, uint32_t Height, F Colour);

// The BMP header and rows of a 24-bit bottom-up BMP, read independently of
// the product's reader.
struct BmpPicture {
  bool Valid = false;
  uint32_t FileSize = 0, PixelOffset = 0, Width = 0, Height = 0, ImageSize = 0;
  uint16_t Bits = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, top row first
};
BmpPicture ReadBmp24(const uint8_t *Data, size_t Size);

}  // namespace post_tests

#include "post/PostFixtureImpl.h"
