// Fixture of the GUI toolkit's tests: the engine's globals bound to a fresh
// platform, the typeface registry the library constructors make, and at the
// end the font host, the image caches and the device lists released before
// the pool is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Entry.h"
#include "engine/glue/EngineGlue.h"
#include "engine/rtl/Rtl.h"
#include "gui/font/FontHost.h"
#include "gui/gfx/Gfx.h"
#include "gui/image/ImageCache.h"
#include "gui/port/FilePort.h"
#include "protocol/FirmwareVolume2.h"
#include "support/EngineTest.h"

namespace gui_tests {

class GuiTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TypefaceRegistry = (VOID **)RtlZeroAlloc(TYPEFACE_REGISTRY_SLOTS * sizeof(VOID *));
    TypefaceRegistryCount = 0;
  }

  void TearDown() override {
    FreeImageCaches();
    // The library destructors' order: caches, registry, name list.
    PurgeFontCache();
    for (UINTN Index = 0; Index < TYPEFACE_REGISTRY_SLOTS; Index++) {
      ReleaseTypeface(TypefaceRegistry[Index]);
    }
    RtlFree(TypefaceRegistry);
    TypefaceRegistry = NULL;
    TypefaceRegistryCount = 0;
    FreeFontNameList();
    FreeDeviceLists();
    SetFontEngineQuery(NULL);
    GfxSetFontEngine(NULL);
    GfxPurgeFontCaches();
    EngineTest::TearDown();
  }

  // A bitmap of its own, released at the end of the test.
  CGfxBitmap *NewBitmap(INT32 Width, INT32 Height) {
    CGfxBitmap *Bitmap = CGfxBitmap::Create(Width, Height);
    EXPECT_NE(Bitmap, nullptr);
    return Bitmap;
  }
};

inline std::vector<uint8_t> ReadFileBytes(const std::string &Path) {
  std::vector<uint8_t> Bytes;
  if (FILE *File = std::fopen(Path.c_str(), "rb")) {
    int C;
    while ((C = std::fgetc(File)) != EOF) Bytes.push_back((uint8_t)C);
    std::fclose(File);
  }
  return Bytes;
}

// The raw section of a firmware-volume file as the driver reads it; empty
// when no volume has it.
inline std::vector<uint8_t> ReadRawSection(EFI_BOOT_SERVICES *Bs, const EFI_GUID &File) {
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(Bs->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &Count, &Handles))) {
    return {};
  }
  VOID *Data = NULL;
  UINTN Size = 0;
  if (EFI_ERROR(ReadFvRawSection(&File, &Data, &Size, Count, Handles))) {
    return {};
  }
  std::vector<uint8_t> Bytes((const uint8_t *)Data, (const uint8_t *)Data + Size);
  DxeFreePool(Data);
  return Bytes;
}

inline const char *kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
inline const char *kCjkFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

}  // namespace gui_tests
