#include "host/board/FanControllers.h"

#include <algorithm>

#include "guid/BoardVariables.h"
#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"
#include "host/rt/Variables.h"
#include "protocol/FanCurveTable.h"

namespace host {

MainFanController *MainFanController::Current;
ExtFanController *ExtFanController::Current;

namespace {

// Main controller: by channel - 1, the curve block (bank 0), the middle
// block (bank 2) and the control register (bank 0).
struct MainChannelRegisters {
  uint8_t Curve, Middle, Control;
};
constexpr MainChannelRegisters kMainChannels[6] = {{0x60, 0x10, 0x15}, {0x68, 0x20, 0x16}, {0x70, 0x30, 0x17},
                                                   {0x78, 0x40, 0x1E}, {0xA0, 0x50, 0x1F}, {0xA8, 0x60, 0x92}};

// Extension controller: page, selector, the first channel register and
// the shared header, fan-off and enable registers.
constexpr uint8_t kExtPage = 0xFF;
constexpr uint8_t kExtSelect = 0x43;
constexpr uint8_t kExtSelectorFirst = 10;
constexpr uint8_t kExtCurve = 0x4A;
constexpr uint8_t kExtHeader = 0x80;
constexpr uint8_t kExtFanOff = 0x86;
constexpr uint8_t kExtEnable = 0x69;

int Clamp(int Value, int Low, int High) { return std::min(std::max(Value, Low), High); }

unsigned DutyOfPercent(unsigned Percent) { return (Percent * 255 + 50) / 100; }

// Interpolates the duty between two points (T0, D0) and (T1, D1).
int Between(int T, int T0, int D0, int T1, int D1) {
  return T1 <= T0 ? D1 : D0 + (D1 - D0) * (T - T0) / (T1 - T0);
}

}  // namespace

struct FanControllerAccess {
  static EFI_STATUS EFIAPI MainRead(UINT8 Bank, UINT8 Register, UINT8 *Value) {
    MainFanController *C = MainFanController::Current;
    if (C == nullptr || Value == nullptr || Bank >= C->Banks_.size()) {
      return EFI_INVALID_PARAMETER;
    }
    *Value = C->Banks_[Bank][Register];
    C->Log_.push_back({Bank, Register, *Value, false});
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI MainWrite(UINT8 Bank, UINT8 Register, UINT8 Value) {
    MainFanController *C = MainFanController::Current;
    if (C == nullptr || Bank >= C->Banks_.size()) {
      return EFI_INVALID_PARAMETER;
    }
    C->Banks_[Bank][Register] = Value;
    C->Log_.push_back({Bank, Register, Value, true});
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI ExtRead(UINT8 Bank, UINT8 Register, UINT8 *Value) {
    ExtFanController *C = ExtFanController::Current;
    if (C == nullptr || Value == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    *Value = C->Cell(Bank, Register);
    C->Log_.push_back({Bank, Register, *Value, false});
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI ExtWrite(UINT8 Bank, UINT8 Register, UINT8 Value) {
    ExtFanController *C = ExtFanController::Current;
    if (C == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    C->Cell(Bank, Register) = Value;
    C->Log_.push_back({Bank, Register, Value, true});
    return EFI_SUCCESS;
  }
};

std::vector<FanRegisterAccess> FanRegisterLog::Writes() const {
  std::vector<FanRegisterAccess> Writes;
  std::copy_if(Log_.begin(), Log_.end(), std::back_inserter(Writes), [](const FanRegisterAccess &A) { return A.Write; });
  return Writes;
}

unsigned SimulatedFan::Rpm(unsigned Duty) const {
  return Duty < DutyOfPercent(StallPercent) ? 0 : MaxRpm * std::min(Duty, 255u) / 255;
}

// ---- Main controller ----------------------------------------------------------------

MainFanController::MainFanController(Firmware &Platform)
    : Lines_(std::make_shared<std::array<uint32_t, 2>>()),
      Protocol_{{}, FanControllerAccess::MainRead, FanControllerAccess::MainWrite},
      Published_(Platform, gFanControlProtocolGuid, &Protocol_) {
  Current = this;
  // Bit 7 of each slope register belongs to the controller.
  for (const MainChannelRegisters &C : kMainChannels) {
    Banks_[0][C.Curve] = 0x80;         // never stops
    Banks_[0][C.Curve + 3] = 0xFF;     // full duty until programmed
    Banks_[0][C.Curve + 4] = 0x80;
  }
  // The lines stay readable after the controller goes: the mapping keeps
  // its own copy of them.
  std::shared_ptr<std::array<uint32_t, 2>> Lines = Lines_;
  Platform.hardware().MapMmio(
      kHeaderLineFirst, 12,
      [Lines](uint64_t Address, int Width) -> uint64_t {
        return Address == kHeaderLineFirst ? (*Lines)[0] : Address == kHeaderLineSecond ? (*Lines)[1] : ~0ULL;
      },
      [Lines](uint64_t Address, int Width, uint64_t Value) {
        if (Width == 4 && (Address == kHeaderLineFirst || Address == kHeaderLineSecond)) {
          (*Lines)[Address == kHeaderLineFirst ? 0 : 1] = (uint32_t)Value;
        }
      });
}

MainFanController::~MainFanController() {
  if (Current == this) {
    Current = nullptr;
  }
}

// The controller's curve: a fixed duty while the control register's bit 7
// is clear; otherwise the first duty up to the first temperature, then the
// first slope (eighths of a duty unit per degree), changed by the middle
// block's code from the middle temperature on, full duty from the last
// temperature; still below a stop temperature other than 0x80.
unsigned MainFanController::DutyAt(int Channel, int Temperature) const {
  const MainChannelRegisters &C = kMainChannels[Channel - 1];
  const std::array<uint8_t, 256> &Curve = Banks_[0];
  const std::array<uint8_t, 256> &Middle = Banks_[2];
  int FirstDuty = Curve[C.Curve + 3];
  if ((Curve[C.Control] & 0x80) == 0) {
    return FirstDuty;
  }
  int Stop = Curve[C.Curve], First = Curve[C.Curve + 1], Last = Curve[C.Curve + 2];
  if (Stop != 0x80 && Temperature < Stop) {
    return 0;
  }
  if (Temperature <= First) {
    return FirstDuty;
  }
  if (Temperature >= Last) {
    return 255;
  }
  int Slope = Curve[C.Curve + 4] & 0x7F;  // eighths
  int MiddleTemperature = Middle[C.Middle];
  bool Changes = (Middle[C.Middle + 1] & 0x80) != 0 && MiddleTemperature > First;
  int Eighths;
  if (!Changes || Temperature <= MiddleTemperature) {
    Eighths = Slope * (Temperature - First);
  } else {
    int Change = Middle[C.Middle + 1] & 0x7F;
    int Second = (Middle[C.Middle + 3] & 0x80) != 0 ? Slope - Change : Slope + Change;
    Eighths = Slope * (MiddleTemperature - First) + Second * (Temperature - MiddleTemperature);
  }
  return (unsigned)Clamp(FirstDuty + Eighths / 8, 0, 255);
}

// ---- Extension controller -------------------------------------------------------------

ExtFanController::ExtFanController(Firmware &Platform)
    : Protocol_{FanControllerAccess::ExtRead, nullptr, FanControllerAccess::ExtWrite},
      Published_(Platform, gBoardRegisterAccessProtocolGuid, &Protocol_) {
  Current = this;
  Banks_[kBank].fill(0);
  Banks_[kBank][kExtPage] = 0xFF;  // no channel selected
}

ExtFanController::~ExtFanController() {
  if (Current == this) {
    Current = nullptr;
  }
}

bool ExtFanController::IsChannelRegister(uint8_t Index) {
  return (Index >= kExtCurve && Index < kExtCurve + 6) || Index == kExtFanOff;
}

int ExtFanController::SelectedChannel() const {
  const std::array<uint8_t, 256> &Bank = Banks_.at(kBank);
  int Channel = Bank[kExtSelect] - kExtSelectorFirst;
  return Bank[kExtPage] == 0 && Channel >= 0 && Channel < 3 ? Channel : -1;
}

uint8_t &ExtFanController::Cell(uint8_t Bank, uint8_t Index) {
  if (Bank == kBank && IsChannelRegister(Index) && SelectedChannel() >= 0) {
    return Channels_[SelectedChannel()][Index];
  }
  auto It = Banks_.find(Bank);
  if (It == Banks_.end()) {
    It = Banks_.emplace(Bank, std::array<uint8_t, 256>{}).first;
  }
  return It->second[Index];
}

uint8_t ExtFanController::Register(int Channel, uint8_t Index) const {
  return Channel >= 0 ? Channels_[Channel][Index] : Banks_.at(kBank)[Index];
}

void ExtFanController::SetRegister(int Channel, uint8_t Index, uint8_t Value) {
  (Channel >= 0 ? Channels_[Channel][Index] : Banks_[kBank][Index]) = Value;
}

// A disabled channel runs at full duty; an enabled one follows its three
// points, and in mode 2 (header bit clear) with its fan-off bit it stops
// below the first.
unsigned ExtFanController::DutyAt(int Channel, int Temperature) const {
  const std::array<uint8_t, 256> &Shared = Banks_.at(kBank);
  const std::array<uint8_t, 256> &R = Channels_[Channel];
  if ((Shared[kExtEnable] & (0x04 << Channel)) == 0) {
    return 255;
  }
  int T[3] = {R[kExtCurve], R[kExtCurve + 2], R[kExtCurve + 4]};
  int D[3] = {R[kExtCurve + 1], R[kExtCurve + 3], R[kExtCurve + 5]};
  bool ModeTwo = (Shared[kExtHeader] & (0x10 << Channel)) == 0;
  if (Temperature < T[0]) {
    return ModeTwo && (R[kExtFanOff] & (1 << Channel)) != 0 ? 0 : D[0];
  }
  if (Temperature >= T[2]) {
    return D[2];
  }
  return (unsigned)(Temperature < T[1] ? Between(Temperature, T[0], D[0], T[1], D[1])
                                       : Between(Temperature, T[1], D[1], T[2], D[2]));
}

// ---- Optimiser ------------------------------------------------------------------------

FanOptimiser::FanOptimiser(Firmware &Platform, MainFanController &Main, ExtFanController &Ext)
    : Platform_(Platform), Main_(Main), Ext_(Ext) {
  void *Registration = nullptr;
  if (!EFI_ERROR(Platform.events().Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnApply, this, nullptr, &Event_))) {
    Platform.protocols().RegisterNotify(&gKFanApplyProtocolGuid, Event_, &Registration);
  }
}

FanOptimiser::~FanOptimiser() {
  if (Event_ != nullptr && Firmware::Exists() && &Firmware::Current() == &Platform_) {
    Platform_.events().Close(Event_);
  }
}

// The lowest whole percent at which each calibrated fan turns.
std::vector<uint8_t> FanOptimiser::Measure() const {
  auto Lowest = [](const SimulatedFan &Fan) {
    unsigned Percent = 0;
    while (Percent < 100 && Fan.Rpm(DutyOfPercent(Percent)) == 0) {
      Percent++;
    }
    return (uint8_t)Percent;
  };
  std::vector<uint8_t> Data(8, 0);
  for (int Channel = 1; Channel <= 4; Channel++) {
    Data[Channel - 1] = Lowest(Main_.Fan(Channel));
  }
  for (int Channel = 0; Channel < 3; Channel++) {
    Data[5 + Channel] = Lowest(Ext_.Fan(Channel));
  }
  return Data;
}

VOID EFIAPI FanOptimiser::OnApply(EFI_EVENT Event, VOID *Context) {
  FanOptimiser *Self = (FanOptimiser *)Context;
  Self->Runs_++;
  Self->Platform_.variables().Put(u"FanCalibrateData", gFanCalibrateDataGuid,
                                  EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                      EFI_VARIABLE_RUNTIME_ACCESS,
                                  Self->Measure());
}

// ---- The platform's settings ----------------------------------------------------------

// Every channel automatic with the Standard profile, a lower speed limit of
// 300 rpm and a manual curve 40/30 %, 60/60 %, 70/100 % in both modes.
std::vector<uint8_t> SampleKFan() {
  std::vector<uint8_t> Data(216, 0);
  for (size_t Block = 0; Block < 9; Block++) {
    uint8_t *K = Data.data() + 24 * Block;
    K[0] = 1;
    K[1] = 0;
    K[8] = 2;
    const uint8_t Pairs[][2] = {{9, 70}, {11, 100}, {13, 60}, {15, 60}, {17, 40}, {19, 30}};
    for (const auto &Pair : Pairs) {
      K[Pair[0]] = K[Pair[0] + 1] = Pair[1];
    }
  }
  return Data;
}

// The six main channels' presets: mode 3 20, 45, 60, 70, 75 degrees at 60,
// 128, 200, 240 duty; mode 2 20, 50, 65, 70, 75 at 100, 150, 210, 245; the
// Turbo and Silent curves 5 degrees earlier and later in the middle.
std::vector<uint8_t> SampleKFanConfig() {
  std::vector<uint8_t> Data(182, 0);
  const uint8_t Mode3[9] = {20, 45, 60, 70, 75, 60, 128, 200, 240};
  const uint8_t Mode2[9] = {20, 50, 65, 70, 75, 100, 150, 210, 245};
  for (size_t Block = 0; Block < 6; Block++) {
    std::copy(Mode3, Mode3 + 9, Data.begin() + 18 * Block);
    std::copy(Mode2, Mode2 + 9, Data.begin() + 18 * Block + 9);
  }
  const uint8_t Offsets[5] = {0, 5, 5, 5, 0};
  for (size_t First : {162, 167, 172, 177}) {
    std::copy(Offsets, Offsets + 5, Data.begin() + First);
  }
  return Data;
}

void InstallSampleFanSettings(Firmware &Platform) {
  const UINT32 Attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  // W_PUMP+ runs its header in mode 2.
  const std::vector<uint8_t> Features = {0, 0, 0, 0, 0, 1, 0};
  const std::pair<const char16_t *, std::vector<uint8_t>> Variables[] = {
      {u"KFan", SampleKFan()}, {u"KFanConfig", SampleKFanConfig()}, {u"SetupHWMFeatures", Features}};
  for (const auto &Variable : Variables) {
    if (!Platform.variables().Has(Variable.first, gSetupVariableGuid)) {
      Platform.variables().Put(Variable.first, gSetupVariableGuid, Attributes, Variable.second);
    }
  }
}

}  // namespace host
