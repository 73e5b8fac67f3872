// The board hardware helpers over the simulated board: the platform type,
// the CMOS reference clock, the core clock, the legacy-region DRAM window,
// the second CMOS bank's flag and the dies' PCI locations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/board/BoardPlatformDrivers.h"
#include "host/hw/Hardware.h"
#include "support/EngineTest.h"
#include "tools/board/HardwareHelpers.h"

namespace {

using testing_support::EngineTest;

class HardwareHelpersTest : public EngineTest {
 protected:
  host::Hardware &Board() { return Fw().hardware(); }
  void FitPlatformInfo(uint8_t Register) {
    Info = std::make_unique<host::BoardPlatformInfoDriver>(Fw());
    Info->Registers[0x83B0] = Register;
  }
  // A data-fabric function of the processor's vendor (or another) with its
  // register bytes.
  void AddFabric(uint8_t Device, uint8_t Function, uint16_t Vendor, std::vector<std::pair<uint16_t, uint8_t>> Bytes) {
    std::vector<uint8_t> Config(0x210, 0);
    Config[0] = (uint8_t)Vendor;
    Config[1] = (uint8_t)(Vendor >> 8);
    for (auto [Offset, Value] : Bytes) {
      Config[Offset] = Value;
    }
    Board().AddPciFunction(0, Device, Function, Config);
  }
  void TearDown() override {
    Info.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<host::BoardPlatformInfoDriver> Info;
};

TEST_F(HardwareHelpersTest, PlatformTypeComesFromTheBoardRegister) {
  UINT8 Type = 0xEE, Flag = 0xEE;
  EXPECT_EQ(ReadPlatformType(&Type, &Flag), EFI_NOT_FOUND);
  EXPECT_EQ(Type, 0xEE) << "nothing written without the board's driver";

  FitPlatformInfo(0x85);
  EXPECT_EQ(ReadPlatformType(&Type, &Flag), EFI_SUCCESS);
  EXPECT_EQ(Type, 5);
  EXPECT_EQ(Flag, 1);
  EXPECT_EQ(ReadPlatformType(nullptr, &Flag), EFI_SUCCESS) << "either output may be left out";
  EXPECT_EQ(Info->Reads, (std::vector<uint32_t>{0x83B0, 0x83B0}));
}

TEST_F(HardwareHelpersTest, ReferenceClockFromCmosOnTheTypesThatKeepIt) {
  struct Case {
    const char *Name;
    int PlatformType;  // -1: no board driver
    uint8_t Cmos65, Cmos66;
    UINT32 Clock;  // starting at 77
  } Cases[] = {
      {"type 2", 2, 25, 50, 400},
      {"type 5", 5, 3, 10, 666},
      {"type 1 leaves it", 1, 25, 50, 77},
      {"no platform driver", -1, 25, 50, 77},
      {"divisor 0", 2, 0, 50, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Info.reset();
    if (C.PlatformType >= 0) {
      FitPlatformInfo((uint8_t)C.PlatformType);
    }
    Board().SetCmos(0, 0x65, C.Cmos65);
    Board().SetCmos(0, 0x66, C.Cmos66);
    UINT32 Clock = 77;
    UINT8 A = 0, B = 0;
    EXPECT_EQ(ReadCmosRatio(&Clock, &A, &B), EFI_SUCCESS);
    EXPECT_EQ(Clock, C.Clock);
    EXPECT_EQ(A, C.Cmos65);
    EXPECT_EQ(B, C.Cmos66);
  }
}

TEST_F(HardwareHelpersTest, CoreClockFromThePStateRegister) {
  Board().SetMsr(0xC0010293, 0x0890);  // frequency id 0x90, divisor id 8
  EXPECT_EQ(CpuCoreFrequencyGet(), 3600u);
  Board().SetMsr(0xC0010293, 0xFFFFC890);  // the bits above the divisor id are not part of it
  EXPECT_EQ(CpuCoreFrequencyGet(), 3600u);
  Board().SetMsr(0xC0010293, 0x0090);
  EXPECT_EQ(CpuCoreFrequencyGet(), 0u) << "divisor id 0: no clock rather than a divide fault";
}

TEST_F(HardwareHelpersTest, OpeningAndClosingTheLegacyWindowRestoresEveryRegister) {
  const UINT32 Mtrrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
  Board().SetMsr(0xC0010010, 0x0000000000740600ULL);
  for (UINT32 Index = 0; Index < 4; Index++) {
    Board().SetMsr(Mtrrs[Index], 0x0101010101010101ULL * (Index + 1));
  }
  Board().ClearLog();
  SetLegacyRegionDramAccess(TRUE);
  for (UINT32 Mtrr : Mtrrs) {
    EXPECT_EQ(Board().ReadMsr(Mtrr), 0x1818181818181818ULL);
  }
  EXPECT_EQ(Board().ReadMsr(0xC0010010), 0x0000000000740600ULL) << "SYSCFG back as it was";
  // SYSCFG opened for the change first, then the MTRRs saved in their order.
  std::vector<std::pair<UINT64, bool>> Order;
  for (const host::HwAccess &Access : Board().Log()) {
    Order.push_back({Access.Address, Access.Write});
  }
  ASSERT_GE(Order.size(), 3u);
  EXPECT_EQ(Order[1], std::make_pair((UINT64)0xC0010010, true));
  EXPECT_EQ(Board().Log()[1].Value, 0x00000000007C0600ULL) << "bits 18 and 19 set";
  EXPECT_EQ(Order[2], std::make_pair((UINT64)0x26E, false));

  SetLegacyRegionDramAccess(TRUE);  // a second open keeps the first saved values
  SetLegacyRegionDramAccess(FALSE);
  for (UINT32 Index = 0; Index < 4; Index++) {
    EXPECT_EQ(Board().ReadMsr(Mtrrs[Index]), 0x0101010101010101ULL * (Index + 1));
  }
  EXPECT_EQ(Board().ReadMsr(0xC0010010), 0x0000000000740600ULL);

  Board().ClearLog();
  SetLegacyRegionDramAccess(FALSE);
  EXPECT_TRUE(Board().Log().empty()) << "a close without an open touches nothing";
}

TEST_F(HardwareHelpersTest, ClearingTheBank2FlagKeepsTheOtherBits) {
  Board().SetCmos(1, 0x84, 0xFF);
  Board().SetCmos(0, 0x84, 0xFF);
  ClearCmosBank2Flag();
  EXPECT_EQ(Board().Cmos(1, 0x84), 0xFD);
  EXPECT_EQ(Board().Cmos(0, 0x84), 0xFF) << "the first bank is not touched";
}

TEST_F(HardwareHelpersTest, DieRootBusAndTheChipsetController) {
  AddFabric(0x18, 0, 0x1022, {{0x84, 0x00}});
  AddFabric(0x19, 0, 0x8086, {{0x84, 0x40}});
  AddFabric(0x18, 1, 0x1022, {{0x204, 0x00}});
  EXPECT_EQ(DieRootBus(0), 0u);
  EXPECT_EQ(DieRootBus(1), 0xFFFFFFFFu) << "another vendor";
  EXPECT_EQ(DieRootBus(2), 0xFFFFFFFFu) << "no function";

  std::vector<uint8_t> Bridge(0x20, 0);
  Bridge[0x19] = 0x0C;
  Board().AddPciFunction(0, 8, 1, Bridge);
  CHIPSET_CONTROLLER_ADDRESS Address = {0xAA, 0, 0xEE, 0xEE};
  EXPECT_EQ(GetChipsetControllerAddress(&Address), EFI_SUCCESS);
  EXPECT_EQ(Address.Unused, 0xAA);
  EXPECT_EQ(Address.Bus, 0x0C);
  EXPECT_EQ(Address.Device, 0);
  EXPECT_EQ(Address.Function, 2);

  Board().PciConfig(0, 0x18, 1)[0x204] = 2;  // the chipset on die 1, of another vendor
  EXPECT_EQ(ChipsetDie(), 1);
  EXPECT_EQ(GetChipsetControllerAddress(&Address), EFI_UNSUPPORTED);
}

TEST_F(HardwareHelpersTest, ChipsetDieFromTheProcessorOrTheDataFabric) {
  AddFabric(0x18, 1, 0x1022, {{0x204, 0x06}});
  struct Case {
    const char *Name;
    UINT32 Eax, Ebx;
    UINT8 Die;
  } Cases[] = {
      {"family 17h package 7", 0x00800F12, 0x70000000, 1},
      {"family 17h package 7 model 8", 0x00800F82, 0x70000000, 3},
      {"family 17h package 7 extended model 3", 0x00830F10, 0x70000000, 3},
      {"family 17h package 2", 0x00800F12, 0x20000000, 3},
      {"family 19h package 7", 0x00A00F12, 0x70000000, 3},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Board().SetCpuid(0x80000001, 0, {C.Eax, C.Ebx, 0, 0});
    EXPECT_EQ(ChipsetDie(), C.Die);
  }
  Board().PciConfig(0, 0x18, 1)[0] = 0xFF;  // the data fabric no longer the vendor's
  EXPECT_EQ(ChipsetDie(), 0x7F);
}

}  // namespace
