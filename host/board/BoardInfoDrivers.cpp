#include "host/board/BoardInfoDrivers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/bs/Clock.h"
#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciTopology.h"

namespace host {

BoardInfoDrivers *BoardInfoDrivers::Current;

namespace {

constexpr uint32_t kPStateStatusMsr = 0xC0010293;
// Frequency id 148, divisor id 8: 148 x 200 / 8 = 3700 MHz.
constexpr uint64_t kPStateStatus = (8u << 8) | 148u;
constexpr uint8_t kSecondDieBus = 0x40;
constexpr uint32_t kUmcBase[2] = {0x50000, 0x150000};
constexpr uint32_t kUmcConfig = 0x104;

// Base speeds of the connected fans and pumps by sensor code (RPM; the
// flow sensors in litres per minute).
const std::map<uint16_t, double> kFanSpeeds = {
    {907, 1180}, {908, 920}, {909, 860}, {911, 2400}, {922, 1520}, {923, 3},
};
// Millivolts of VoltageSensorProtocol1 to 6.
constexpr double kSensorMillivolts[6] = {1200, 1050, 1200, 1800, 900, 1100};

// A DDR4-3200 module's timing registers (offsets of the memory
// controller).
const std::map<uint32_t, uint32_t> kTimings = {
    {0x204, 0x16161616}, {0x208, 0x00340016}, {0x20C, 0x0C040404}, {0x210, 0x00000038},
    {0x214, 0x000A0818}, {0x218, 0x00000040}, {0x21C, 0x23000000}, {0x220, 0x0A040308},
    {0x224, 0x0A080404}, {0x228, 0x00000A04}, {0x254, 0x0C000000}, {0x260, 0x0E02D1F4},
};

BoardInfoDrivers &Owner() { return *BoardInfoDrivers::Current; }

uint64_t Pinned(const std::map<uint16_t, uint64_t> &Pins, uint16_t Code, uint64_t Simulated) {
  auto It = Pins.find(Code);
  return It == Pins.end() ? Simulated : It->second;
}

UINT64 EFIAPI ReadTenths(CPU_VALUE_PROTOCOL *This, UINT16 Code) {
  BoardInfoDrivers *Drivers = ((BoardInfoDrivers::CpuValueInterface *)This)->Owner;
  return Pinned(Drivers->Tenths, Code, Drivers->SimulatedTenths(Code));
}

UINT64 EFIAPI ReadValue(CPU_VALUE_PROTOCOL *This, UINT16 Code) {
  BoardInfoDrivers *Drivers = ((BoardInfoDrivers::CpuValueInterface *)This)->Owner;
  return Pinned(Drivers->Values, Code, Drivers->SimulatedValue(Code));
}

EFI_STATUS EFIAPI GetDashboardRecord(DASHBOARD_INFO_PROTOCOL *This, UINTN Kind, DASHBOARD_INFO_RECORD *Record) {
  BoardInfoDrivers *Drivers = ((BoardInfoDrivers::DashboardInterface *)This)->Owner;
  if (Record == nullptr || Kind != 0) return EFI_INVALID_PARAMETER;
  std::memset(Record, 0, sizeof(*Record));
  Record->CpuName = Drivers->CpuName.empty() ? nullptr : Drivers->CpuName.c_str();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetModule(UINTN Slot, MEMORY_MODULE_RECORD *Record) {
  if (Record == nullptr || Slot >= Owner().Modules.size()) return EFI_INVALID_PARAMETER;
  const auto &Module = Owner().Modules[Slot];
  if (!Module) return EFI_NOT_FOUND;
  std::memset(Record, 0, sizeof(*Record));
  std::memcpy(Record->Text, Module->Text.data(),
              std::min(Module->Text.size(), (size_t)MEMORY_MODULE_TEXT_CHARS) * sizeof(CHAR16));
  Record->SizeMb = Module->SizeMb;
  Record->SpeedMhz = Module->SpeedMhz;
  return EFI_SUCCESS;
}

template <unsigned Sensor>
EFI_STATUS EFIAPI ReadMillivolts(UINT64 *Millivolts) {
  if (Millivolts == nullptr) return EFI_INVALID_PARAMETER;
  const auto &Pin = Owner().Millivolts[Sensor];
  *Millivolts = Pin ? *Pin : Owner().SimulatedMillivolts(Sensor);
  return EFI_SUCCESS;
}

UINT8 EFIAPI QueryProfiles(OC_SETTINGS_PROTOCOL *This) {
  return ((BoardInfoDrivers::OcInterface *)This)->Owner->Profiles;
}

EFI_STATUS EFIAPI GetCurrentProfile(OC_SETTINGS_PROTOCOL *This, UINT8 *Profile) {
  if (Profile == nullptr) return EFI_INVALID_PARAMETER;
  *Profile = ((BoardInfoDrivers::OcInterface *)This)->Owner->CurrentProfile;
  return EFI_SUCCESS;
}

// The index is the combo's: the offered profiles first, "Disabled" last.
EFI_STATUS EFIAPI SetProfile(OC_SETTINGS_PROTOCOL *This, UINT8 Index) {
  BoardInfoDrivers *Drivers = ((BoardInfoDrivers::OcInterface *)This)->Owner;
  Drivers->ProfileSets.push_back(Index);
  unsigned Offered = Drivers->Profiles == 3 ? 2 : (Drivers->Profiles == 0 ? 0 : 1);
  if (Index > Offered) return EFI_INVALID_PARAMETER;
  Drivers->CurrentProfile = Index == Offered ? OC_PROFILE_NONE : Index;
  Drivers->UpdateDescription();
  return EFI_SUCCESS;
}

}  // namespace

BoardInfoDrivers::BoardInfoDrivers(Firmware &Platform, const BoardInfoOptions &Settings) : Platform_(Platform) {
  Current = this;
  CpuInfo_.ReferenceClock = 1000000;  // 100 MHz
  CpuInfo_.MemorySpeed = 3200;
  CpuInfo_.MemorySize = 32768;
  CpuValue_ = {{ReadTenths, ReadValue, ReadValue}, this};
  Dashboard_ = {{GetDashboardRecord}, this};
  Memory_.GetModule = GetModule;
  Sensors_ = {{{ReadMillivolts<0>}, {ReadMillivolts<1>}, {ReadMillivolts<2>}, {ReadMillivolts<3>},
               {ReadMillivolts<4>}, {ReadMillivolts<5>}}};
  Oc_ = {{QueryProfiles, GetCurrentProfile, SetProfile, nullptr}, this};
  Modules[1] = Module{u"KOVO DDR4 DIMM", 16384, 3200};
  Modules[3] = Module{u"KOVO DDR4 DIMM", 16384, 3200};
  UpdateDescription();

  auto Publish = [&](const EFI_GUID &Guid, void *Interface) {
    Published_.push_back(std::make_unique<PublishedDriver>(Platform, Guid, Interface));
  };
  if (Settings.CpuInfo) Publish(gCpuInfoProtocolGuid, &CpuInfo_);
  if (Settings.CpuValue) Publish(gCpuValueProtocolGuid, &CpuValue_.Protocol);
  if (Settings.Dashboard) Publish(gDashboardInfoProtocolGuid, &Dashboard_.Protocol);
  if (Settings.Memory) Publish(gMemoryInfoProtocolGuid, &Memory_);
  if (Settings.VoltageSensors) {
    const EFI_GUID *Guids[6] = {&gVoltageSensorProtocol1Guid, &gVoltageSensorProtocol2Guid,
                                &gVoltageSensorProtocol3Guid, &gVoltageSensorProtocol4Guid,
                                &gVoltageSensorProtocol5Guid, &gVoltageSensorProtocol6Guid};
    for (unsigned Index = 0; Index < 6; Index++) Publish(*Guids[Index], &Sensors_[Index]);
  }
  if (Settings.OcSettings) Publish(gOcSettingsProtocolGuid, &Oc_.Protocol);

  if (Settings.Hardware) {
    Hardware &Board = Platform.hardware();
    Board.SetMsr(kPStateStatusMsr, kPStateStatus);
    // The data fabric's channel registers (function 2, 0x40 and 0x48):
    // non-zero for the populated channels A (instance 0) and B (instance
    // 1) of the instance that function 1's register 0x10C selects.
    uint64_t Function2 = Board.PciExpressBase() + ((uint64_t)0x18 << 15) + ((uint64_t)2 << 12);
    Board.MapMmio(
        Function2, 0x1000,
        [&Board](uint64_t Address, int Width) -> uint64_t {
          uint64_t Offset = Address & 0xFFF;
          const uint8_t *Select = Board.PciConfig(0, 0x18, 1);
          unsigned Instance = Select != nullptr ? (Select[0x10C] & 7) : 7;
          if (Offset == 0) return 0x14E41022ULL & ((1ULL << (8 * Width)) - 1);
          if ((Offset == 0x40 || Offset == 0x48) && Instance < 2) return 0x00000103;
          return 0;
        },
        nullptr);
    // Both dies' memory controllers: channels A and B on the first die.
    pci::AddRootComplex(Board, 0);
    pci::AddRootComplex(Board, kSecondDieBus);
    for (uint32_t Base : kUmcBase) {
      Board.SetSmn(0, Base + kUmcConfig, 0x80000000U);
      for (const auto &[Offset, Value] : kTimings) Board.SetSmn(0, Base + Offset, Value);
    }
  }
}

BoardInfoDrivers::~BoardInfoDrivers() {
  Published_.clear();
  if (Current == this) Current = nullptr;
}

void BoardInfoDrivers::UpdateDescription() {
  switch (CurrentProfile) {
    case 0:
      Description_ = Profiles == 2 ? u"DDR4-3600 16-19-19-39 1.35V" : u"DDR4-3200 14-14-14-34 1.35V";
      break;
    case 1:
      Description_ = u"DDR4-3600 16-19-19-39 1.35V";
      break;
    default:
      Description_ = u"Disabled";
      break;
  }
  Oc_.Protocol.Description = (const CHAR16 *)Description_.c_str();
}

double BoardInfoDrivers::Seconds() const { return (double)Platform_.clock().Now() / 1e7; }

uint64_t BoardInfoDrivers::SimulatedTenths(uint16_t Code) const {
  double T = Seconds();
  switch (Code) {
    case CPU_VALUE_CPU_TEMPERATURE:
      return (uint64_t)std::lround(420 + 60 * std::sin(T / 20) + 15 * std::sin(T / 3));
    case CPU_VALUE_BOARD_TEMPERATURE:
      return (uint64_t)std::lround(330 + 10 * std::sin(T / 30));
    default:
      return 0;
  }
}

uint64_t BoardInfoDrivers::SimulatedValue(uint16_t Code) const {
  double T = Seconds();
  switch (Code) {
    case CPU_VALUE_CORE_VOLTAGE:
      return (uint64_t)std::lround(1350 + 12 * std::sin(T / 2));
    case CPU_VALUE_3V3_RAIL:
      return (uint64_t)std::lround(3312 + 8 * std::sin(T));
    case CPU_VALUE_5V_RAIL:
      return (uint64_t)std::lround(5040 + 10 * std::sin(T * 1.3));
    case CPU_VALUE_12V_RAIL:
      return (uint64_t)std::lround(12096 + 24 * std::sin(T * 0.7));
    default:
      break;
  }
  auto It = kFanSpeeds.find(Code);
  if (It == kFanSpeeds.end()) return 0;
  if (It->second < 100) return (uint64_t)It->second;  // a flow reading holds still
  return (uint64_t)std::lround(It->second * (1 + 0.02 * std::sin(T / 4 + Code)));
}

uint64_t BoardInfoDrivers::SimulatedMillivolts(unsigned Sensor) const {
  return (uint64_t)std::lround(kSensorMillivolts[Sensor] + 3 * std::sin(Seconds() + Sensor));
}

}  // namespace host
