// The slot-presence pins and the PCI I/O instances over the register model.
#include <memory>

#include "host/devpath/DevicePaths.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciDevice.h"
#include "host/pci/PciTopology.h"
#include "hw/HardwareAccess.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

class PciTopologyTest : public PlatformTest {
 protected:
  host::Hardware &Board() { return Fw().hardware(); }
  uint32_t SmnRead(uint32_t Address) {
    MmioWrite32(Board().PciExpressBase() + 0xB8, Address);
    return MmioRead32(Board().PciExpressBase() + 0xBC);
  }
  void SmnWrite(uint32_t Address, uint32_t Value) {
    MmioWrite32(Board().PciExpressBase() + 0xB8, Address);
    MmioWrite32(Board().PciExpressBase() + 0xBC, Value);
  }
};

TEST_F(PciTopologyTest, APinShowsItsLevelOnlyOnceItIsAnInput) {
  host::PresencePins Pins(Fw());
  host::pci::AddRootComplex(Board(), 0);
  Pins.SetChipsetLevel(0x73, false);
  Pins.SetProcessorLevel(0, 0x74, false);
  const UINTN Chipset = 0xFED81500 + 4 * 0x73;
  const uint32_t Processor = 0x02D02500 + 4 * 0x74;

  EXPECT_NE(MmioRead32(Chipset) & (1u << 16), 0u) << "a fresh pin drives high";
  EXPECT_NE(SmnRead(Processor) & (1u << 16), 0u);
  MmioWrite32(Chipset, MmioRead32(Chipset) & ~(1u << 23));
  SmnWrite(Processor, SmnRead(Processor) & ~(1u << 23));
  EXPECT_EQ(MmioRead32(Chipset) & (1u << 16), 0u) << "the card pulls it low";
  EXPECT_EQ(SmnRead(Processor) & (1u << 16), 0u);
  EXPECT_NE(MmioRead32(0xFED81500 + 4 * 0x90) & (1u << 16), 0u) << "another pin is untouched";

  MmioWrite8(0xFED80D00 + 0x73, 2);
  EXPECT_EQ(Pins.ChipsetFunction(0x73), 2);
}

TEST_F(PciTopologyTest, PciIoReadsTheFunctionsConfigurationSpace) {
  host::pci::AddEndpoint(Board(), 3, 0, 0, 0x10DE, 0x2204, host::pci::kDisplayClass);
  host::PciDevice Present(Fw(), host::paths::Path({host::paths::PciRootNode(), host::paths::PciNode(3, 0)}), 3, 0, 0);
  host::PciDevice Absent(Fw(), host::paths::Path({host::paths::PciRootNode(), host::paths::PciNode(4, 0)}), 4, 0, 0);
  UINT32 Ids = 0;
  UINT8 Class = 0;
  ASSERT_EQ(Present.Protocol()->Pci.Read(Present.Protocol(), EfiPciIoWidthUint32, 0, 1, &Ids), EFI_SUCCESS);
  ASSERT_EQ(Present.Protocol()->Pci.Read(Present.Protocol(), EfiPciIoWidthUint8, 0x0B, 1, &Class), EFI_SUCCESS);
  EXPECT_EQ(Ids, 0x220410DEu);
  EXPECT_EQ(Class, host::pci::kDisplayClass);
  ASSERT_EQ(Absent.Protocol()->Pci.Read(Absent.Protocol(), EfiPciIoWidthUint32, 0, 1, &Ids), EFI_SUCCESS);
  EXPECT_EQ(Ids, 0xFFFFFFFFu);
  EXPECT_EQ(Present.Protocol()->Pci.Read(Present.Protocol(), EfiPciIoWidthUint32, 0xFFE, 1, &Ids), EFI_UNSUPPORTED)
      << "nothing past the 4 KiB space";
  EXPECT_EQ(Present.ConfigReads(), 2u);
}

}  // namespace
