// The hand-off block list as a driver finds it in the configuration table:
// the hand-off information table first, the added blocks in order with
// lengths in multiples of 8, the end block last.
#include <cstring>

#include "host/tables/HobList.h"
#include "host/tables/Tables.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Marks the GUID extension block that the tests add, so its contents can be recognised in the
// list.
constexpr EFI_GUID kFlagHob = {0xA18C3C9D, 0x2818, 0x463F, {0x9D, 0x76, 0xA9, 0xA4, 0xB6, 0x7C, 0x79, 0x84}};

// Type and length are copied, but Address points into the published list itself, so a Block is
// only usable while that list's memory exists.
struct Block {
  UINT16 Type;
  UINT16 Length;
  const uint8_t *Address;
};

class HobListTest : public PlatformTest {
 protected:
  // The list pointer of the system table's configuration table; NULL when
  // absent.
  const uint8_t *ListFromSystemTable() {
    // Searches the table as a driver would and doesn't ask the HobList object, so it sees only
    // what has really been published.
    for (UINTN Index = 0; Index < St()->NumberOfTableEntries; Index++) {
      if (std::memcmp(&St()->ConfigurationTable[Index].VendorGuid, &gEfiHobListGuid, sizeof(EFI_GUID)) == 0) {
        return (const uint8_t *)St()->ConfigurationTable[Index].VendorTable;
      }
    }
    return nullptr;
  }
  // Walks the list by the block lengths, the end block included; stops at a
  // zero length or past the bytes the list has.
  std::vector<Block> Walk(const uint8_t *List) {
    std::vector<Block> Blocks;
    size_t Offset = 0;
    // A whole header must fit before it is read. The limit is the size of the current list, so
    // this walk isn't suited to an address kept from an earlier publication.
    while (List != nullptr && Offset + sizeof(EFI_HOB_GENERIC_HEADER) <= Fw().hobs().Size()) {
      const EFI_HOB_GENERIC_HEADER *Header = (const EFI_HOB_GENERIC_HEADER *)(List + Offset);
      Blocks.push_back({Header->HobType, Header->HobLength, List + Offset});
      // A zero length would keep Offset where it is and repeat the same block forever. The block
      // is recorded before the loop stops, which is how the end block gets into the result.
      if (Header->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || Header->HobLength == 0) {
        break;
      }
      Offset += Header->HobLength;
    }
    return Blocks;
  }
};

// With nothing added, the list is just the two blocks that frame it.
TEST_F(HobListTest, TheStandardPlatformPublishesAListOfTheHandoffTableAndTheEnd) {
  const uint8_t *List = ListFromSystemTable();
  ASSERT_NE(List, nullptr);
  std::vector<Block> Blocks = Walk(List);
  ASSERT_EQ(Blocks.size(), 2u);
  EXPECT_EQ(Blocks[0].Type, EFI_HOB_TYPE_HANDOFF);
  EXPECT_EQ(Blocks[1].Type, EFI_HOB_TYPE_END_OF_HOB_LIST);
  EXPECT_EQ(Blocks[1].Length, sizeof(EFI_HOB_GENERIC_HEADER));

  const EFI_HOB_HANDOFF_INFO_TABLE *Handoff = (const EFI_HOB_HANDOFF_INFO_TABLE *)List;
  EXPECT_EQ(Handoff->Header.HobLength, sizeof(EFI_HOB_HANDOFF_INFO_TABLE));
  EXPECT_EQ(Handoff->Version, 9u);
  EXPECT_EQ(Handoff->BootMode, (UINT32)BOOT_WITH_FULL_CONFIGURATION);
  // The free range must lie within the memory range and not be empty. Only the upper ends may
  // coincide.
  EXPECT_LT(Handoff->EfiMemoryBottom, Handoff->EfiFreeMemoryBottom);
  EXPECT_LT(Handoff->EfiFreeMemoryBottom, Handoff->EfiFreeMemoryTop);
  EXPECT_LE(Handoff->EfiFreeMemoryTop, Handoff->EfiMemoryTop);
  // The hand-off table must point at the end block found by walking the lengths, so both ways of
  // finding the end agree.
  EXPECT_EQ(Handoff->EfiEndOfHobList, (EFI_PHYSICAL_ADDRESS)(uintptr_t)Blocks[1].Address);
}

TEST_F(HobListTest, AddedBlocksFollowTheHandoffTableInOrderWithTheirContents) {
  host::HobList &Hobs = Fw().hobs();
  Hobs.SetBootMode(BOOT_ON_FLASH_UPDATE);
  // The 24-byte GUID block header plus 5 data bytes makes 29, which is rounded up to 32.
  Hobs.AddGuidHob(kFlagHob, {1, 2, 3, 4, 5});
  Hobs.AddCapsule(0x12340000, 0x800000);
  Hobs.AddFirmwareVolume(0xFF000000, 0x1000000);
  // The caller supplies the header of a raw block: type 0x1234 and length 0x0010, both low byte
  // first, then 4 reserved bytes. The data starts at offset 8 with 0xAA, and the total of 16 is
  // already a multiple of 8.
  Hobs.AddRaw({0x34, 0x12, 0x10, 0x00, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22});
  Hobs.Publish();

  const uint8_t *List = ListFromSystemTable();
  // After Publish the table entry must refer to the list that holds the added blocks, not to the
  // one published at start-up.
  ASSERT_EQ(List, Hobs.Data());
  std::vector<Block> Blocks = Walk(List);
  ASSERT_EQ(Blocks.size(), 6u);
  const UINT16 Types[] = {
      EFI_HOB_TYPE_HANDOFF,        EFI_HOB_TYPE_GUID_EXTENSION, EFI_HOB_TYPE_UEFI_CAPSULE, EFI_HOB_TYPE_FV, 0x1234,
      EFI_HOB_TYPE_END_OF_HOB_LIST};
  const UINT16 Lengths[] = {56, 32, 24, 24, 16, 8};
  for (size_t Index = 0; Index < Blocks.size(); Index++) {
    EXPECT_EQ(Blocks[Index].Type, Types[Index]) << "block " << Index;
    EXPECT_EQ(Blocks[Index].Length, Lengths[Index]) << "block " << Index;
    EXPECT_EQ(Blocks[Index].Length % 8, 0) << "block " << Index;
  }

  EXPECT_EQ(((const EFI_HOB_HANDOFF_INFO_TABLE *)List)->BootMode, (UINT32)BOOT_ON_FLASH_UPDATE);
  const EFI_HOB_GUID_TYPE *Guid = (const EFI_HOB_GUID_TYPE *)Blocks[1].Address;
  EXPECT_EQ(std::memcmp(&Guid->Name, &kFlagHob, sizeof(EFI_GUID)), 0);
  // Reads 8 bytes although 5 were given, to take in the 3 bytes of padding.
  const uint8_t *Data = Blocks[1].Address + sizeof(EFI_HOB_GUID_TYPE);
  EXPECT_EQ(std::vector<uint8_t>(Data, Data + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}))
      << "the data, padded with zeros";
  const EFI_HOB_UEFI_CAPSULE *Capsule = (const EFI_HOB_UEFI_CAPSULE *)Blocks[2].Address;
  EXPECT_EQ(Capsule->BaseAddress, 0x12340000u);
  EXPECT_EQ(Capsule->Length, 0x800000u);
  const EFI_HOB_FIRMWARE_VOLUME *Volume = (const EFI_HOB_FIRMWARE_VOLUME *)Blocks[3].Address;
  EXPECT_EQ(Volume->BaseAddress, 0xFF000000u);
  EXPECT_EQ(Volume->Length, 0x1000000u);
  EXPECT_EQ(Blocks[4].Address[8], 0xAA) << "a raw block as given";
}

// Drivers may keep the list address from an earlier lookup, so publishing again must leave the old
// memory readable while the table entry moves to the new list.
TEST_F(HobListTest, RepublishingReplacesTheEntryAndKeepsTheOldListReadable) {
  const uint8_t *Old = ListFromSystemTable();
  ASSERT_NE(Old, nullptr);
  UINTN Entries = St()->NumberOfTableEntries;
  Fw().hobs().AddGuidHob(kFlagHob, {1});
  Fw().hobs().Publish();
  EXPECT_EQ(St()->NumberOfTableEntries, Entries) << "one entry for the list";
  // The hand-off table, the new GUID block and the end block.
  EXPECT_EQ(Walk(ListFromSystemTable()).size(), 3u);
  EXPECT_EQ(((const EFI_HOB_GENERIC_HEADER *)Old)->HobType, EFI_HOB_TYPE_HANDOFF)
      << "a driver that kept the old address still reads a list";

  // There is no Publish after this call, so the new mode must be written into the list the table
  // already points to.
  Fw().hobs().SetBootMode(BOOT_IN_RECOVERY_MODE);
  EXPECT_EQ(((const EFI_HOB_HANDOFF_INFO_TABLE *)ListFromSystemTable())->BootMode, (UINT32)BOOT_IN_RECOVERY_MODE)
      << "the boot mode changes in place";

  // Removing the entry changes the entry count in the system table, which its header checksum
  // covers, so the checksum must have been updated as well.
  Fw().hobs().Withdraw();
  EXPECT_EQ(ListFromSystemTable(), nullptr);
  EXPECT_EQ(St()->NumberOfTableEntries, Entries - 1);
  EXPECT_TRUE(Fw().tables().CrcsValid());
}

}  // namespace
