/*
 * Builds the platform's services on top of each other, takes them down in the reverse order, and
 * turns a reset request into the end of the running scenario. One global pointer names the live
 * object, so that plain functions can reach it through Current(). A reset travels as an exception:
 * RequestReset records the outcome in PendingResult_ and throws, and RunScenario catches it and
 * hands that outcome to its caller. The text helpers at the end depend on no platform.
 */
#include "host/core/Firmware.h"

#include <cstdio>
#include <cstdlib>

#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/TextConsole.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/hii/HiiDatabase.h"
#include "host/hw/Hardware.h"
#include "host/image/Images.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "host/tables/HobList.h"
#include "host/tables/Tables.h"

namespace host {

namespace {

Firmware *gCurrent = nullptr;

// Thrown by RequestReset and caught by RunScenario.  The driver's frames in
// between hold no resources of their own; the host's release theirs.
struct ResetUnwind {};

}  // namespace

Firmware::Firmware(const FirmwareOptions &Options) : Options_(Options) {
  if (gCurrent != nullptr) {
    std::fprintf(stderr, "host: a second platform while one is live\n");
    std::abort();
  }
  // Set before any service is built, so Current() already works inside their constructors. The
  // accessors return only what was created further up: until its line has run, a service's pointer
  // is null.
  gCurrent = this;
  Clock_ = std::make_unique<Clock>(Options.RealTime);
  Pool_ = std::make_unique<Pool>();
  Faults_ = std::make_unique<Faults>();
  Events_ = std::make_unique<Events>(*this);
  Protocols_ = std::make_unique<ProtocolDatabase>(*this);
  Variables_ = std::make_unique<Variables>(Options.NvramFile);
  if (!Options.NvramFile.empty()) {
    Variables_->Load();
  }
  Rtc_ = std::make_unique<RealTimeClock>(*Clock_);
  Tables_ = std::make_unique<Tables>(*this);
  Hobs_ = std::make_unique<HobList>(*Tables_);
  StatusCodes_ = std::make_unique<StatusCodes>(*this);
  Console_ = std::make_unique<TextConsole>(*this);
  Volumes_ = std::make_unique<FirmwareVolumes>(*this);
  Images_ = std::make_unique<Images>(*this);
  Hardware_ = std::make_unique<Hardware>(*this);
  Hii_ = std::make_unique<HiiDatabase>(*this);
}

Firmware::~Firmware() {
  // Devices first, then the services they use; the pool last but the clock,
  // so that it can report and release what is still allocated.
  Hii_.reset();
  Hardware_.reset();
  Images_.reset();
  Volumes_.reset();
  Console_.reset();
  StatusCodes_.reset();
  Hobs_.reset();
  Tables_.reset();
  Rtc_.reset();
  Variables_.reset();
  Protocols_.reset();
  Events_.reset();
  Faults_.reset();
  Pool_.reset();
  Clock_.reset();
  // Cleared last, so a service's destructor can still call Current().
  gCurrent = nullptr;
}

Firmware &Firmware::Current() {
  if (gCurrent == nullptr) {
    std::fprintf(stderr, "host: a platform service was called with no platform\n");
    std::abort();
  }
  return *gCurrent;
}

bool Firmware::Exists() { return gCurrent != nullptr; }

EFI_SYSTEM_TABLE *Firmware::SystemTable() { return Tables_->System(); }
EFI_BOOT_SERVICES *Firmware::BootServices() { return Tables_->Boot(); }
EFI_RUNTIME_SERVICES *Firmware::RuntimeServices() { return Tables_->Runtime(); }

// If Body returns normally the result keeps its default, Reset false. Scenarios may nest: a reset
// ends only the innermost one, and the saved flag keeps the outer one open for a later reset.
ScenarioResult Firmware::RunScenario(const std::function<void()> &Body) {
  bool Outer = InScenario_;
  InScenario_ = true;
  PendingResult_ = ScenarioResult{};
  try {
    Body();
  } catch (const ResetUnwind &) {
  }
  InScenario_ = Outer;
  ScenarioResult Result = PendingResult_;
  PendingResult_ = ScenarioResult{};
  return Result;
}

void Firmware::RequestReset(EFI_RESET_TYPE Type, EFI_STATUS Status) {
  ResetCount_++;
  // Variables are written before the scenario check, so the file is up to date even when the
  // process aborts below.
  if (!Options_.NvramFile.empty()) {
    Variables_->Save();
  }
  if (!InScenario_) {
    std::fprintf(stderr, "host: ResetSystem (type %d) outside a scenario\n", (int)Type);
    std::abort();
  }
  PendingResult_.Reset = true;
  PendingResult_.ResetType = Type;
  PendingResult_.ResetStatus = Status;
  // The result must be complete by now, as nothing after the throw runs. A catch-all handler
  // inside Body that did not rethrow would swallow the reset.
  throw ResetUnwind{};
}

std::u16string ToU16(const std::string &Ascii) {
  std::u16string Out;
  // The unsigned type keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (unsigned char C : Ascii) {
    Out.push_back(C);
  }
  return Out;
}

// Null gives an empty string. Each 16-bit unit beyond ASCII becomes one '?', so a surrogate pair
// gives two.
std::string ToAscii(const CHAR16 *String) {
  std::string Out;
  if (String == nullptr) {
    return Out;
  }
  for (; *String != 0; String++) {
    Out.push_back(*String < 0x80 ? (char)*String : '?');
  }
  return Out;
}

std::string ToAscii(const std::u16string &String) { return ToAscii(String.c_str()); }

std::string GuidToString(const EFI_GUID &Guid) {
  // The text takes 36 characters and a terminator.
  char Text[40];
  std::snprintf(Text, sizeof(Text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Guid.Data1, Guid.Data2,
                Guid.Data3, Guid.Data4[0], Guid.Data4[1], Guid.Data4[2], Guid.Data4[3], Guid.Data4[4],
                Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]);
  return Text;
}

}  // namespace host
