// Load options as an operating system may leave them: Boot####, Driver####,
// Key####, BootOrder, DriverOrder and LegacyDevOrder in NVRAM and a BBS
// table from the compatibility module, loaded by the boot manager (records,
// markers, hot keys, normalised orders, the legacy groups) and read back as
// the boot menu does.  Input: records {kind, number (2 bytes), length (2
// bytes), bytes}.
#include <cstring>
#include <memory>

#include "FuzzPlatform.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/SampleBoard.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/devpath/DevicePaths.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"
#include "host/legacy/LegacyBios.h"
#include "uefi/UefiSpec.h"

namespace {

namespace paths = host::paths;
using Bytes = std::vector<uint8_t>;

constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The value is a record's first byte, which the reader takes modulo kKinds, so a byte of 8 reads
// as kBoot again. Changing the order or number of kinds changes what stored inputs mean.
enum Kind : uint8_t { kBoot, kDriver, kKey, kBootOrder, kDriverOrder, kLegacyOrder, kBbsDevice, kBbsEntry, kKinds };

// Writes one record in the form the loop of LLVMFuzzerTestOneInput reads back. Data must stay
// under 65536 bytes: the length is cut to 16 bits but all the bytes go in, so the rest would be
// read as further records.
void Record(Bytes &Input, Kind What, uint16_t Number, const Bytes &Data) {
  Input.push_back(What);
  host::PutU16(Input, Number);
  host::PutU16(Input, (uint16_t)Data.size());
  Input.insert(Input.end(), Data.begin(), Data.end());
}

// Lays out a load option as UEFI defines it. The path's length is stored ahead of the description,
// but the description has none, so only its terminating zero shows where the path starts.
Bytes LoadOption(uint32_t Attributes, const std::u16string &Description, const Bytes &Path) {
  Bytes Out;
  host::PutU32(Out, Attributes);
  host::PutU16(Out, (uint16_t)Path.size());
  Bytes Text = fuzz::Utf16Bytes(Description + u'\0');
  Out.insert(Out.end(), Text.begin(), Text.end());
  Out.insert(Out.end(), Path.begin(), Path.end());
  return Out;
}

Bytes U16s(std::initializer_list<uint16_t> Values) {
  Bytes Out;
  for (uint16_t Value : Values) {
    host::PutU16(Out, Value);
  }
  return Out;
}

// Spells a numbered variable's name with four upper-case hex digits: "Boot" and 0x1F give
// Boot001F, the shifts 12, 8, 4 and 0 picking 0, 0, 1 and F.
std::u16string Name(const char *Prefix, uint16_t Number) {
  static const char Hex[] = "0123456789ABCDEF";
  std::u16string Text;
  for (const char *C = Prefix; *C != 0; C++) {
    Text.push_back((char16_t)*C);
  }
  for (int Shift = 12; Shift >= 0; Shift -= 4) {
    Text.push_back((char16_t)Hex[(Number >> Shift) & 0xF]);
  }
  return Text;
}

// The engine's own package and variables, made once before the first
// session.
const Bytes &EngineBlob() {
  // The initialiser runs on the first call only and also fills EngineHiiHandle. Being static, the
  // bytes stay in place for the life of the process, so SetupDataBlob can point at them for each
  // input.
  static Bytes Blob = [] {
    host::Firmware &Fw = fuzz::SharedPlatform();
    Bytes List = host::SampleBoard::DriverPackageList();
    Fw.hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle);
    return host::WriteSetupDataBlob(host::EngineVariablesBlobParts());
  }();
  return Blob;
}

void ReadAsTheBootMenuDoes() {
  for (BOOT_OPTION_ARRAY *Array : {&gBootOptions, &gDriverOptions}) {
    for (UINT64 Index = 0; Index < Array->Count; Index++) {
      BOOT_OPTION_RECORD *Option = &Array->Records[Index];
      GetBootOptionName(Option);
      if (IsLegacyBootOption(Option)) {
        GetLegacyGroupName(Option);
      }
      FindOptionRecord(Array, Option->OptionNumber);
    }
  }
  for (BOOLEAN InOrder : {TRUE, FALSE}) {
    UINT16 Entries = CountBootManagerEntries();
    // The last round asks for the index one past the count, so the lookups run even when there are
    // no entries. N is wider than the 16-bit count, so the loop also ends at 65535 entries.
    for (UINTN N = 0; N <= Entries; N++) {
      UINT16 Device;
      FindBootManagerEntry(N, InOrder, &Device);
      GetBootEntryName(N, InOrder);
      IsBootEntryDisabled(N, InOrder);
    }
  }
  UINTN Count = 0;
  DxeFreePool(GetBootManagerOrder(&Count));
  UINT32 Remembered = RememberCurrentLegacyOption();
  RefindCurrentLegacyOption(Remembered);
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  EFI_GUID Vendor = {0x5E1A0001, 0x1234, 0x4321, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}};
  Bytes Disk = paths::Path({paths::PciRootNode(), paths::PciNode(0x1F, 2), paths::SataNode(0),
                            paths::HardDriveNode(1, 2, Bytes(16, 0xAB)), paths::FileNode(u"\\EFI\\BOOT\\BOOTX64.EFI")});
  Bytes Uefi;
  Record(Uefi, kBoot, 0, LoadOption(LOAD_OPTION_ACTIVE, u"Sample OS", Disk));
  Record(Uefi, kBoot, 1, LoadOption(LOAD_OPTION_ACTIVE, u"Network", paths::Path({paths::VendorHwNode(Vendor)})));
  Record(Uefi, kBoot, 2, LoadOption(LOAD_OPTION_HIDDEN, u"Hidden", paths::Path({paths::VendorHwNode(Vendor)})));
  Record(Uefi, kDriver, 0, LoadOption(LOAD_OPTION_ACTIVE, u"Driver", paths::Path({paths::FileNode(u"d.efi")})));
  // The order names 7, for which no Boot0007 is recorded, and leaves out the hidden option 2, so
  // the loader meets both an entry without an option and an option outside the order.
  Record(Uefi, kBootOrder, 0, U16s({1, 0, 7}));
  Record(Uefi, kDriverOrder, 0, U16s({0}));
  Bytes Key;
  host::PutU32(Key, 0x40000000u | (1u << 8));  // one key, shift
  host::PutU32(Key, 0);
  host::PutU16(Key, 1);
  host::PutU16(Key, 0x0B);  // F1
  host::PutU16(Key, 0);
  Record(Uefi, kKey, 0, Key);

  Bytes Legacy;
  // In a device record the number field carries the BBS type, not a variable's number.
  Record(Legacy, kBbsDevice, BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(0));
  Record(Legacy, kBbsDevice, BBS_TYPE_HARDDRIVE, host::LegacyBios::UsbDevicePath(1));
  Record(Legacy, kBbsDevice, BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(2));
  Record(Legacy, kBoot, 3,
         LoadOption(LOAD_OPTION_ACTIVE, u"Hard Drive", paths::Path({paths::BbsNode(BBS_TYPE_HARDDRIVE, "HDD")})));
  Record(Legacy, kBoot, 4,
         LoadOption(LOAD_OPTION_ACTIVE, u"CD/DVD", paths::Path({paths::BbsNode(BBS_TYPE_CDROM, "CD")})));
  Bytes Groups;
  host::PutU32(Groups, BBS_TYPE_HARDDRIVE);
  // The length counts its own two bytes and the entries: 2 + 2 * 2 = 6 for the two hard drives,
  // and 2 + 2 = 4 for the single CD-ROM entry below.
  host::PutU16(Groups, 6);
  host::PutU16(Groups, 0);
  host::PutU16(Groups, 1);
  host::PutU32(Groups, BBS_TYPE_CDROM);
  host::PutU16(Groups, 4);
  host::PutU16(Groups, 2);
  Record(Legacy, kLegacyOrder, 0, Groups);
  Record(Legacy, kBootOrder, 0, U16s({3, 4}));
  return fuzz::Seeds{{"uefi", Uefi}, {"legacy", Legacy}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const Bytes &Blob = EngineBlob();
  fuzz::Session Session;
  host::Firmware &Fw = Session.Fw();
  auto Legacy = std::make_unique<host::LegacyBios>(Fw);
  fuzz::Input In(Data, Size);
  // Five bytes are a record's header (1 + 2 + 2); a shorter tail is ignored.
  while (In.Left() >= 5) {
    uint8_t What = (uint8_t)(In.U8() % kKinds);
    uint16_t Number = In.U16();
    Bytes Payload = In.Bytes(In.U16());
    switch (What) {
      case kBoot: Fw.variables().Put(Name("Boot", Number), gEfiGlobalVariableGuid, kNvBsRt, Payload); break;
      case kDriver: Fw.variables().Put(Name("Driver", Number), gEfiGlobalVariableGuid, kNvBsRt, Payload); break;
      case kKey: Fw.variables().Put(Name("Key", Number), gEfiGlobalVariableGuid, kNvBsRt, Payload); break;
      case kBootOrder: Fw.variables().Put(u"BootOrder", gEfiGlobalVariableGuid, kNvBsRt, Payload); break;
      case kDriverOrder: Fw.variables().Put(u"DriverOrder", gEfiGlobalVariableGuid, kNvBsRt, Payload); break;
      case kLegacyOrder: Fw.variables().Put(u"LegacyDevOrder", gLegacyDevOrderGuid, kNvBsRt, Payload); break;
      case kBbsDevice: Legacy->AddDevice(Number, Payload); break;
      case kBbsEntry: {
        // Zeroed first, so a payload shorter than the table leaves the remaining fields 0; a
        // longer one is cut to the table's size.
        BBS_TABLE Entry = {};
        if (!Payload.empty()) {
          std::memcpy(&Entry, Payload.data(), Payload.size() < sizeof(Entry) ? Payload.size() : sizeof(Entry));
        }
        Legacy->AddEntry(Entry);
        break;
      }
      default: break;
    }
  }
  SetupDataBlob = (UINT8 *)Blob.data();
  DisabledOptionMarker = DisabledDriverMarker = 0xFFFF;
  // Each step builds on the one before and the first failure skips the rest, so the menu's reads
  // run only after a successful load.
  if (ParseSetupDataBlob() != nullptr && BuildVariableCache(nullptr) == EFI_SUCCESS &&
      LoadBootOptions() == EFI_SUCCESS) {
    ReadAsTheBootMenuDoes();
  }
  // Cleared so that no pointer to this input's records reaches the next one. The legacy BIOS goes
  // after the engine's release but before the Session whose firmware it was built on.
  CurrentLegacyOption = nullptr;
  fuzz::ReleaseEngineSession();
  Legacy.reset();
  return 0;
}
