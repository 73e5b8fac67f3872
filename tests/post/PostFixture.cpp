#include "post/PostFixture.h"

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "guid/EngineVariables.h"
#include "host/board/SampleBoard.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/hii/HiiDatabase.h"
#include "host/rt/Variables.h"

namespace post_tests {

void PostTest::SetUp() {
  EngineTest::SetUp();
  ForgetEngineHii();
  ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, 2), EFI_SUCCESS);
  TextScreenRows = 31;
  TextScreenColumns = 100;
  DirtyRowFirst = NO_DIRTY_ROW;
  DirtyRowLast = NO_DIRTY_ROW;
  PostMessageArea = {0, 0, 24, 80, 0, 0, 0};
  ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
  std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
  EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
  ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
            EFI_SUCCESS);
  EngineDisplayLanguage[0] = 0;
  Acpi_ = std::make_unique<host::AcpiTableDevice>(Fw());
  Acpi_->Install();
  RelocateGraphicsOutput();
}

void PostTest::TearDown() {
  for (const std::unique_ptr<Listener> &Watch : Listeners_) {
    Bs()->CloseEvent(Watch->Event);
  }
  Listeners_.clear();
  RemoveBgrtTable();
  StopPostKeyTimer();
  FreeKeyOptions();
  FreeLanguageTable();
  FreeScreenBuffers();
  ReleaseHiiStringCaches();
  GraphicsOutput = nullptr;
  ConsoleControl = nullptr;
  EngineHiiHandle = nullptr;
  Acpi_.reset();
  EngineTest::TearDown();
}

void PostTest::PutEngineStore(uint8_t QuietBoot, bool FirstPassword, bool SecondPassword) {
  post_tests::PutEngineStore(Fw(), QuietBoot, FirstPassword, SecondPassword);
}

void PostTest::PutRawFile(const EFI_GUID &File, const std::vector<uint8_t> &Data) { PutLogoFile(Fw(), File, Data); }

void PutEngineStore(host::Firmware &Platform, uint8_t QuietBoot, bool FirstPassword, bool SecondPassword) {
  std::vector<uint8_t> Store(81, 0);
  Store[0] = FirstPassword ? 0x41 : 0;
  Store[40] = SecondPassword ? 0x42 : 0;
  Store[80] = QuietBoot;
  Platform.variables().Put(u"BRXWIQSetup", gEngineStoreVariableGuid,
                           EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Store);
}

void PutLogoFile(host::Firmware &Platform, const EFI_GUID &File, const std::vector<uint8_t> &Data) {
  static const EFI_GUID kVolume = {0x5D7A1C3E, 0x2F90, 0x4B61, {0x8E, 0x14, 0x77, 0x3A, 0xC0, 0x5B, 0x92, 0x0D}};
  host::FirmwareVolume *Volume = nullptr;
  for (host::FirmwareVolume *Candidate : Platform.volumes().All()) {
    if (CompareGuid(&Candidate->Name(), &kVolume)) {
      Volume = Candidate;
    }
  }
  if (Volume == nullptr) {
    Volume = &Platform.volumes().Add(kVolume);
  }
  Volume->RemoveFile(File);
  Volume->AddFile({File, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, Data, {}, {}}}});
}

void PostTest::ScriptKeys(const std::vector<std::vector<host::KeyStroke>> &Lines) {
  uint64_t At = 100 * kMs;
  for (const std::vector<host::KeyStroke> &Line : Lines) {
    for (const host::KeyStroke &Key : Line) {
      Keyboard().Press(Key, At);
      At += 20 * kMs;
    }
  }
}

std::vector<host::KeyStroke> PostTest::TypedLine(const std::u16string &Text) {
  std::vector<host::KeyStroke> Keys;
  for (char16_t C : Text) {
    Keys.push_back(host::KeyStroke::Char(C));
  }
  Keys.push_back(host::KeyStroke::Enter());
  return Keys;
}

VOID EFIAPI PostTest::NoteEvent(EFI_EVENT Event, VOID *Context) {
  Listener *Watch = (Listener *)Context;
  Watch->Test->Trail_.push_back(Watch->Name);
}

void PostTest::WatchNamedEvents(const std::vector<std::pair<const EFI_GUID *, std::string>> &Events) {
  for (const auto &Event : Events) {
    auto Watch = std::make_unique<Listener>(Listener{this, Event.second, nullptr});
    ASSERT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NoteEvent, Watch.get(), &Watch->Event), EFI_SUCCESS);
    VOID *Registration = nullptr;
    ASSERT_EQ(Bs()->RegisterProtocolNotify(Event.first, Watch->Event, &Registration), EFI_SUCCESS);
    Listeners_.push_back(std::move(Watch));
  }
}

int PostTest::RowWith(const std::string &Text) {
  for (UINTN Row = 0; Row < Console().Rows(); Row++) {
    if (host::ToAscii(Console().RowText(Row)).find(Text) != std::string::npos) {
      return (int)Row;
    }
  }
  return -1;
}

std::vector<uint8_t> SolidBmp(uint32_t Width, uint32_t Height, uint32_t Colour) {
  return PatternBmp(Width, Height, [Colour](uint32_t, uint32_t) { return Colour; });
}

BmpPicture ReadBmp24(const uint8_t *Data, size_t Size) {
  BmpPicture Picture;
  auto Get32 = [&](size_t At) {
    return (uint32_t)Data[At] | (uint32_t)Data[At + 1] << 8 | (uint32_t)Data[At + 2] << 16 |
           (uint32_t)Data[At + 3] << 24;
  };
  if (Data == nullptr || Size < 54 || Data[0] != 'B' || Data[1] != 'M') {
    return Picture;
  }
  Picture.FileSize = Get32(2);
  Picture.PixelOffset = Get32(10);
  Picture.Width = Get32(18);
  Picture.Height = Get32(22);
  Picture.Bits = (uint16_t)(Data[28] | Data[29] << 8);
  Picture.ImageSize = Get32(34);
  uint32_t Stride = (Picture.Width * 3 + 3) & ~3u;
  if (Picture.Bits != 24 || (size_t)Picture.PixelOffset + (size_t)Stride * Picture.Height > Size) {
    return Picture;
  }
  for (uint32_t Y = 0; Y < Picture.Height; Y++) {
    const uint8_t *Row = Data + Picture.PixelOffset + (size_t)(Picture.Height - 1 - Y) * Stride;
    for (uint32_t X = 0; X < Picture.Width; X++) {
      Picture.Pixels.push_back((uint32_t)Row[X * 3 + 2] << 16 | (uint32_t)Row[X * 3 + 1] << 8 | Row[X * 3]);
    }
  }
  Picture.Valid = true;
  return Picture;
}

}  // namespace post_tests
