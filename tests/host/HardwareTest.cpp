// The simulated board through the driver's hardware seam: CMOS banks, POST
// codes, the reset port, PCI configuration through both paths, the SMN
// index and data pair, plain and mapped memory, the TPM's access register,
// MSRs, CPUID and the time-stamp counter.
#include <cstring>
#include <string>

#include "host/hw/Hardware.h"
#include "hw/HardwareAccess.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// One unit is 100 ns, so kSecond / 1000 is 10000 units or 1 ms.
constexpr uint64_t kSecond = 10000000;  // platform clock units

// Sets the driver's access functions against the board object: a test acts through one side and
// checks on the other.
class HardwareTest : public PlatformTest {
 protected:
  host::Hardware &Board() { return Fw().hardware(); }
  // A function with vendor 0x1022, device 0x1480 and a marker at 0x40 and
  // in the extended space at 0x104.
  void AddHostBridge(uint8_t Bus, uint8_t Device, uint8_t Function) {
    // 0x108 bytes reach past the first 0x100, so the function also has a register in the extended
    // space.
    std::vector<uint8_t> Config(0x108, 0);
    // Vendor and device are stored little-endian. The bytes 22 10 80 14 read as the dword
    // 0x14801022.
    Config[0] = 0x22;
    Config[1] = 0x10;
    Config[2] = 0x80;
    Config[3] = 0x14;
    Config[0x40] = 0x5A;
    Config[0x104] = 0xE7;
    Board().AddPciFunction(Bus, Device, Function, Config);
  }
  static UINT32 CfgAddress(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset) {
    // Bit 31 enables the access. The low two offset bits are dropped, as the data port picks the
    // byte, and offset bits 11:8 move to 27:24. Bus 0, device 0x18, function 3, offset 0x104 gives
    // 0x8100C304.
    return 0x80000000U | (UINT32)Bus << 16 | (UINT32)Device << 11 | (UINT32)Function << 8 | (Offset & 0xFC) |
           (UINT32)(Offset & 0xF00) << 16;
  }
  UINTN EcamAddress(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset) {
    // Each function has 4 KB, each device 32 KB and each bus 1 MB, so bus 2 at offset 0x104 lies
    // 0x200104 past the base. This only computes the address, even for a bus outside the window.
    return Board().PciExpressBase() + ((UINTN)Bus << 20 | (UINTN)Device << 15 | (UINTN)Function << 12 | Offset);
  }
};

TEST_F(HardwareTest, CmosBanksAreReachedThroughTheirIndexAndDataPorts) {
  IoWrite8(0x70, 0x8E);  // bit 7 is the NMI mask, not part of the index
  IoWrite8(0x71, 0x11);
  IoWrite8(0x72, 0x8E);  // the extended bank takes the whole byte
  IoWrite8(0x73, 0x22);
  // 0x8E reached index 0x0E in the first bank and index 0x8E in the second. The two zero checks
  // below show that neither write landed in the other place.
  EXPECT_EQ(Board().Cmos(0, 0x0E), 0x11);
  EXPECT_EQ(Board().Cmos(1, 0x8E), 0x22);
  EXPECT_EQ(Board().Cmos(0, 0x8E), 0x00);
  EXPECT_EQ(Board().Cmos(1, 0x0E), 0x00);

  Board().SetCmos(1, 0x40, 0x99);
  IoWrite8(0x72, 0x40);
  EXPECT_EQ(IoRead8(0x73), 0x99);
  // The index is chosen again because each bank has its own, and the first still holds the value
  // written earlier.
  IoWrite8(0x70, 0x0E);
  EXPECT_EQ(IoRead8(0x71), 0x11);
  // The low byte 0x10 goes to port 0x70 as the index and the high byte 0x33 to port 0x71 as the
  // data.
  IoWrite16(0x70, 0x3310);  // index and data in one word access
  EXPECT_EQ(Board().Cmos(0, 0x10), 0x33);
}

TEST_F(HardwareTest, BuiltInPortsAnswerAsTheBoardsDo) {
  IoWrite8(0x80, 0xA0);
  IoWrite8(0x80, 0xA1);
  EXPECT_EQ(Board().PostCodes(), (std::vector<uint8_t>{0xA0, 0xA1}));
  EXPECT_EQ(IoRead8(0x64), 0x00) << "keyboard controller: input buffer empty";
  IoWrite8(0xEB, 0x00);
  // A port that nobody answers reads as ones in the full width of the access.
  EXPECT_EQ(IoRead8(0x1234), 0xFF) << "nothing there";
  EXPECT_EQ(IoRead16(0x1234), 0xFFFF);
  EXPECT_EQ(IoRead32(0x1234), 0xFFFFFFFFu);
}

TEST_F(HardwareTest, AMappedPortHandlerTakesItsAccessesWholeBeforeTheBuiltIns) {
  std::vector<std::pair<uint16_t, uint32_t>> Written;
  // The read handler builds its value from port and width, so the result shows how it was called:
  // one 16-bit read at 0x2F gives 0x1000 + 0x2F0 + 2 = 0x12F2.
  Board().MapPorts(
      0x2E, 2, [](uint16_t Port, int Width) -> uint32_t { return 0x1000u + Port * 16 + (uint32_t)Width; },
      [&](uint16_t Port, int, uint32_t Value) { Written.push_back({Port, Value}); });
  // Without a write handler, writes to the mapped port are dropped. They do not fall through to
  // the built-in one.
  Board().MapPorts(0x80, 1, [](uint16_t, int) -> uint32_t { return 0x42; }, nullptr);
  EXPECT_EQ(IoRead16(0x2F), 0x1000 + 0x2F * 16 + 2);
  // Four bytes from 0x2E run past the two mapped ports, yet the handler gets a single call with
  // the whole value.
  IoWrite32(0x2E, 0xCAFEF00D);
  IoWrite8(0x80, 0x55);
  EXPECT_EQ(Written, (std::vector<std::pair<uint16_t, uint32_t>>{{0x2E, 0xCAFEF00D}}));
  EXPECT_EQ(IoRead8(0x80), 0x42);
  EXPECT_TRUE(Board().PostCodes().empty()) << "the mapping replaced the POST-code port";
}

TEST_F(HardwareTest, TheResetPortEndsTheScenarioWhenBit2IsWritten) {
  struct Case {
    // Bit 2 triggers the reset and bit 1 selects the kind: 0x06 and 0x0E are cold, 0x04 is warm,
    // and 0x02 and 0x08 do nothing. The type is not compared for values that do not reset.
    uint8_t Value;
    bool Resets;
    EFI_RESET_TYPE Type;
  } Cases[] = {
      {0x02, false, EfiResetCold}, {0x08, false, EfiResetCold}, {0x06, true, EfiResetCold},
      {0x0E, true, EfiResetCold},  {0x04, true, EfiResetWarm},
  };
  for (const Case &C : Cases) {
    bool After = false;
    // The reset leaves the scenario from within the port write, so After stays false in exactly
    // the cases that reset.
    host::ScenarioResult Result = Fw().RunScenario([&] {
      IoWrite8(0xCF9, C.Value);
      After = true;
    });
    EXPECT_EQ(Result.Reset, C.Resets) << std::hex << (int)C.Value;
    EXPECT_EQ(After, !C.Resets) << std::hex << (int)C.Value;
    if (C.Resets) {
      EXPECT_EQ(Result.ResetType, C.Type) << std::hex << (int)C.Value;
    }
  }
  // The value checked here is that of the last case in the table, so 0x04 has to stay last.
  const host::HwAccess &Last = Board().Log().back();
  EXPECT_TRUE(Last.Space == 'i' && Last.Address == 0xCF9 && Last.Write && Last.Value == 0x04)
      << "the reset write is logged";
}

TEST_F(HardwareTest, PciConfigurationReadsTheSameThroughThePortsAndTheExpressWindow) {
  AddHostBridge(0, 0x18, 3);
  AddHostBridge(2, 0, 0);

  IoWrite32(0xCF8, CfgAddress(0, 0x18, 3, 0));
  EXPECT_EQ(IoRead32(0xCFC), 0x14801022u);
  // The four data ports from 0xCFC map to the bytes of the selected dword: 0xCFE starts at its
  // upper half, 0xCFD is its second byte.
  EXPECT_EQ(IoRead16(0xCFE), 0x1480) << "upper word lane";
  EXPECT_EQ(IoRead8(0xCFD), 0x10) << "byte lane";
  IoWrite32(0xCF8, CfgAddress(0, 0x18, 3, 0x40));
  EXPECT_EQ(IoRead8(0xCFC), 0x5A);
  IoWrite32(0xCF8, CfgAddress(0, 0x18, 3, 0x104));
  EXPECT_EQ(IoRead8(0xCFC), 0xE7) << "extended register through address bits 27:24";
  EXPECT_EQ(IoRead32(0xCF8), CfgAddress(0, 0x18, 3, 0x104)) << "the address register reads back";

  EXPECT_EQ(MmioRead32(EcamAddress(2, 0, 0, 0)), 0x14801022u);
  EXPECT_EQ(MmioRead8(EcamAddress(2, 0, 0, 0x104)), 0xE7);
  // The 8 bytes cover offsets 0 to 7. The upper half is zero because the function has nothing set
  // at 4 to 7.
  EXPECT_EQ(MmioRead64(EcamAddress(0, 0x18, 3, 0)), 0x0000000014801022ULL);

  // A write through one path is read through the other.
  IoWrite32(0xCF8, CfgAddress(2, 0, 0, 0x60));
  IoWrite32(0xCFC, 0x13B0000C);
  EXPECT_EQ(MmioRead32(EcamAddress(2, 0, 0, 0x60)), 0x13B0000Cu);
  MmioWrite16(EcamAddress(0, 0x18, 3, 0x62), 0xBEEF);
  IoWrite32(0xCF8, CfgAddress(0, 0x18, 3, 0x60));
  EXPECT_EQ(IoRead16(0xCFE), 0xBEEF);
  // The low byte of 0xBEEF comes first, so offset 0x62 holds 0xEF and 0x63 holds 0xBE.
  EXPECT_EQ(Board().PciConfig(0, 0x18, 3)[0x62], 0xEF);

  // Buses past the window answer through the ports only.
  AddHostBridge(0xC0, 0, 0);
  IoWrite32(0xCF8, CfgAddress(0xC0, 0, 0, 0));
  EXPECT_EQ(IoRead32(0xCFC), 0x14801022u);
  // Bus 0xC0 would lie 192 MB past the base, at or beyond the end of the window, so no express
  // address reaches it.
  EXPECT_GE(EcamAddress(0xC0, 0, 0, 0), Board().PciExpressBase() + Board().PciExpressSize());
}

TEST_F(HardwareTest, AbsentFunctionsAndDisabledAddressesReadAllOnes) {
  AddHostBridge(0, 0, 0);
  IoWrite32(0xCF8, CfgAddress(0, 1, 0, 0));
  EXPECT_EQ(IoRead32(0xCFC), 0xFFFFFFFFu);
  IoWrite32(0xCFC, 0);  // goes nowhere
  EXPECT_EQ(Board().PciConfig(0, 1, 0), nullptr);
  // Offset 0xFFC is the last dword of a function's 4 KB.
  EXPECT_EQ(MmioRead32(EcamAddress(63, 31, 7, 0xFFC)), 0xFFFFFFFFu);
  MmioWrite32(EcamAddress(63, 31, 7, 0), 0);
  // Plain memory would give back the 0 just written.
  EXPECT_EQ(MmioRead32(EcamAddress(63, 31, 7, 0)), 0xFFFFFFFFu) << "a write does not make a function";
  // Clears only the enable bit. The address still names a function that exists, so the ones come
  // from the disabled access and not from a missing function.
  IoWrite32(0xCF8, CfgAddress(0, 0, 0, 0) & ~0x80000000U);
  EXPECT_EQ(IoRead32(0xCFC), 0xFFFFFFFFu) << "configuration access not enabled";
}

TEST_F(HardwareTest, SmnRegistersAreReachedThroughEachRootComplexsIndexAndDataPair) {
  AddHostBridge(0, 0, 0);
  AddHostBridge(0x40, 0, 0);
  Board().SetSmn(0, 0x50104, 0x80000001);
  // The register at 0xB8 takes the SMN address, and 0xBC then reads or writes what it selects. The
  // bus number tells the root complexes apart.
  MmioWrite32(EcamAddress(0, 0, 0, 0xB8), 0x50104);
  EXPECT_EQ(MmioRead32(EcamAddress(0, 0, 0, 0xBC)), 0x80000001u);
  // Each root complex has its own index register, so the address is written again for this bus.
  MmioWrite32(EcamAddress(0x40, 0, 0, 0xB8), 0x50104);
  EXPECT_EQ(MmioRead32(EcamAddress(0x40, 0, 0, 0xBC)), 0u) << "each root complex has its own space";

  MmioWrite32(EcamAddress(0x40, 0, 0, 0xBC), 0x12345678);
  // 0xBE is byte 2 of the data dword, so 0x34 in 0x12345678 becomes 0xAB and the other three bytes
  // stay.
  MmioWrite8(EcamAddress(0x40, 0, 0, 0xBE), 0xAB);  // one byte lane of the data dword
  EXPECT_EQ(Board().Smn(0x40, 0x50104), 0x12AB5678u);
  EXPECT_EQ(Board().Smn(0, 0x50104), 0x80000001u);
  EXPECT_EQ(MmioRead32(EcamAddress(0x40, 0, 0, 0xB8)), 0x50104u) << "the index reads back";
  IoWrite32(0xCF8, CfgAddress(0x40, 0, 0, 0xBC));
  EXPECT_EQ(IoRead32(0xCFC), 0x12AB5678u) << "also through the port pair";
  EXPECT_EQ(MmioRead32(EcamAddress(0x20, 0, 0, 0xBC)), 0xFFFFFFFFu) << "no root complex on that bus";
}

TEST_F(HardwareTest, TheTpmsAccessRegisterAnswersOnlyWhenATpmIsFitted) {
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase), 0xFF) << "no TPM";
  Board().SetTpmPresent(true);
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase), 0x80) << "valid, no locality active";
  // Localities lie 0x1000 apart, so 0x2000 is locality 2. Writing 0x02 requests it, and the active
  // bit 0x20 joins the valid bit 0x80 to give 0xA0.
  MmioWrite8(host::Hardware::kTpmBase + 0x2000, 0x02);
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase + 0x2000), 0xA0) << "locality 2 active";
  MmioWrite8(host::Hardware::kTpmBase, 0x02);
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase), 0x80) << "locality 0 waits while 2 is active";
  // Writing the active bit gives the locality up, and only the valid bit remains.
  MmioWrite8(host::Hardware::kTpmBase + 0x2000, 0x20);
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase + 0x2000), 0x80) << "relinquished";
  Board().SetTpmPresent(false);
  EXPECT_EQ(MmioRead8(host::Hardware::kTpmBase), 0xFF);
}

TEST_F(HardwareTest, UnmappedMemoryIsPlainMemoryAndMappedRangesHaveHandlers) {
  const UINTN Plain = 0xFED80000;
  EXPECT_EQ(MmioRead32(Plain), 0xFFFFFFFFu) << "never written";
  // Stored little-endian, so 0x88 comes first, bytes 6 and 7 hold 0x1122, and bytes 2 to 5 hold
  // 0x33445566. The reads differ in width, and the last one is not aligned.
  MmioWrite64(Plain, 0x1122334455667788ULL);
  EXPECT_EQ(MmioRead8(Plain), 0x88);
  EXPECT_EQ(MmioRead16(Plain + 6), 0x1122);
  EXPECT_EQ(MmioRead32(Plain + 2), 0x33445566u);

  uint64_t Register = 0;
  // The handlers get the full address and not an offset into the range.
  Board().MapMmio(
      0xFED40000, 0x5000, [&](uint64_t Address, int) -> uint64_t { return Address == 0xFED40F00 ? 0x1A151D : 0; },
      [&](uint64_t, int, uint64_t Value) { Register = Value; });
  EXPECT_EQ(MmioRead32(0xFED40F00), 0x1A151Du);
  MmioWrite8(0xFED40000, 0x02);
  EXPECT_EQ(Register, 0x02u);
  // The read handler gives 0 for this address. Plain memory would give back the 0x02 just written.
  EXPECT_EQ(MmioRead8(0xFED40000), 0x00) << "the handler, not plain memory";
}

TEST_F(HardwareTest, MsrsReadZeroUntilWrittenAndAccessesAreLogged) {
  // Anything logged before this point would shift the indexes and the count checked below.
  Board().ClearLog();
  EXPECT_EQ(AsmReadMsr64(0xC0010064), 0u);
  AsmWriteMsr64(0xC0010064, 0x8000000049080A90ULL);
  EXPECT_EQ(AsmReadMsr64(0xC0010064), 0x8000000049080A90ULL);
  // Sets the register from the board's side, which is not logged. The four entries are therefore a
  // read, a write and two reads.
  Board().SetMsr(0xC0010293, 0x1234);
  EXPECT_EQ(AsmReadMsr64(0xC0010293), 0x1234u);

  const std::vector<host::HwAccess> &Log = Board().Log();
  ASSERT_EQ(Log.size(), 4u);
  EXPECT_TRUE(Log[1].Space == 'r' && Log[1].Write && Log[1].Address == 0xC0010064 &&
              Log[1].Value == 0x8000000049080A90ULL);
  EXPECT_FALSE(Log[2].Write);
}

TEST_F(HardwareTest, CpuidDescribesAFamily19Processor) {
  UINT32 Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
  AsmCpuid(0, 0, &Eax, &Ebx, &Ecx, &Edx);
  char Vendor[13] = {0};
  // The vendor string is spread over EBX, EDX and ECX in that order. The array's 13th byte stays 0
  // and ends the string.
  std::memcpy(Vendor, &Ebx, 4);
  std::memcpy(Vendor + 4, &Edx, 4);
  std::memcpy(Vendor + 8, &Ecx, 4);
  EXPECT_STREQ(Vendor, "AuthenticAMD");
  EXPECT_GE(Eax, 1u);

  AsmCpuid(1, 0, &Eax, nullptr, nullptr, nullptr);
  // The family is the base field plus the extended field, and 0x19 is more than the 4-bit base
  // field can hold alone.
  UINT32 Family = ((Eax >> 8) & 0xF) + ((Eax >> 20) & 0xFF);
  EXPECT_EQ(Family, 0x19u);

  // Three leaves of four registers make 48 bytes of text.
  UINT32 Brand[12];
  for (UINT32 Leaf = 0; Leaf < 3; Leaf++) {
    AsmCpuid(0x80000002 + Leaf, 0, &Brand[Leaf * 4], &Brand[Leaf * 4 + 1], &Brand[Leaf * 4 + 2],
             &Brand[Leaf * 4 + 3]);
  }
  // The brand may fill all 48 bytes without a terminator, so the length is bounded.
  EXPECT_FALSE(std::string((const char *)Brand, strnlen((const char *)Brand, sizeof(Brand))).empty());

  // The values are EAX, EBX, ECX and EDX, stored under leaf 0x0B and subleaf 1. Subleaf 2 stays
  // unset and reads as zeros below.
  Board().SetCpuid(0x0B, 1, {2, 16, 0x201, 0});
  AsmCpuid(0x0B, 1, &Eax, &Ebx, &Ecx, &Edx);
  EXPECT_EQ(Ebx, 16u);
  AsmCpuid(0x0B, 2, &Eax, &Ebx, &Ecx, &Edx);
  EXPECT_EQ(Ebx, 0u) << "an unknown leaf reads zeros";
}

TEST_F(HardwareTest, TheTimeStampCounterFollowsThePlatformClock) {
  Board().SetTscFrequency(3000000000ULL);
  // Read after the frequency is set, so both differences below are counted at 3 GHz.
  UINT64 Start = AsmReadTsc();
  Fw().events().Advance(kSecond / 1000);
  EXPECT_EQ(AsmReadTsc() - Start, 3000000u) << "1 ms at 3 GHz";
  // 1000 seconds are 10^10 clock units. Multiplied by 3 * 10^9 that is 3 * 10^19, more than 64
  // bits can hold, so a conversion that multiplies before it divides would wrap here.
  Fw().events().Advance(1000 * kSecond);
  EXPECT_EQ(AsmReadTsc() - Start, 3000000000000ULL + 3000000u) << "no wrap over a long run";

  uint64_t Before = Fw().clock().Now();
  CpuPause();
  // One pause moves the clock by exactly one poll step, so a loop that waits for a time with
  // CpuPause gets there.
  EXPECT_EQ(Fw().clock().Now() - Before, Fw().clock().PollStep()) << "a spin loop's pause lets time pass";
}

}  // namespace
