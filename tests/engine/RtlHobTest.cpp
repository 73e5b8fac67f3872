// The hand-off block walk: over the platform's published list, and over
// small hand-built lists for the corrupt shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "host/tables/HobList.h"
#include "support/EngineTest.h"

namespace {

// Hand-built list: 8-byte aligned words so that headers can be read in place.
class HandBuiltList {
 public:
  void Add(UINT16 Type, UINT16 Length) {
    size_t At = Words_.size();
    Words_.resize(At + (Length < 8 ? 1 : Length / 8), 0);
    auto *Header = (EFI_HOB_GENERIC_HEADER *)&Words_[At];
    Header->HobType = Type;
    Header->HobLength = Length;
    Offsets_.push_back(At);
  }
  VOID *At(size_t Index) { return &Words_[Offsets_[Index]]; }

 private:
  std::vector<uint64_t> Words_;
  std::vector<size_t> Offsets_;
};

TEST(HobWalk, NeverReturnsTheHobItWasGiven) {
  HandBuiltList List;
  List.Add(EFI_HOB_TYPE_GUID_EXTENSION, 24);
  List.Add(EFI_HOB_TYPE_FV, 24);
  List.Add(EFI_HOB_TYPE_GUID_EXTENSION, 32);
  List.Add(EFI_HOB_TYPE_END_OF_HOB_LIST, 8);

  VOID *Hob = List.At(0);
  ASSERT_EQ(DxeFindNextHob(EFI_HOB_TYPE_GUID_EXTENSION, &Hob), EFI_SUCCESS);
  EXPECT_EQ(Hob, List.At(2));
  EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_GUID_EXTENSION, &Hob), EFI_NOT_FOUND);
  EXPECT_EQ(Hob, List.At(2)) << "unchanged when nothing is found";
}

TEST(HobWalk, StartingAtTheEndFindsNothing) {
  HandBuiltList List;
  List.Add(EFI_HOB_TYPE_END_OF_HOB_LIST, 8);
  VOID *Hob = List.At(0);
  EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_END_OF_HOB_LIST, &Hob), EFI_NOT_FOUND);
}

// A HOB of length 0 would hold the walk in place for ever; one shorter than
// its header cannot be stepped over.  Both end the walk.
TEST(HobWalk, StopsAtAHobShorterThanItsHeader) {
  for (UINT16 Length : {0, 4}) {
    HandBuiltList List;
    List.Add(EFI_HOB_TYPE_HANDOFF, 56);
    List.Add(EFI_HOB_TYPE_FV, Length);
    List.Add(EFI_HOB_TYPE_GUID_EXTENSION, 24);
    List.Add(EFI_HOB_TYPE_END_OF_HOB_LIST, 8);
    VOID *Hob = List.At(0);
    EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_GUID_EXTENSION, &Hob), EFI_NOT_FOUND) << "length " << Length;
  }
}

TEST(HobWalk, NullArgumentsAreInvalid) {
  VOID *Hob = NULL;
  EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_FV, NULL), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_FV, &Hob), EFI_INVALID_PARAMETER);
}

class PlatformHobs : public testing_support::EngineTest {};

// The published list starts with the hand-off table, which the walk skips
// even when asked for its type.
TEST_F(PlatformHobs, WalksThePublishedListFromTheConfigurationTable) {
  const EFI_GUID Name = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
  Fw().hobs().AddFirmwareVolume(0xFFE00000ULL, 0x100000);
  Fw().hobs().AddGuidHob(Name, {1, 2, 3, 4});
  Fw().hobs().AddFirmwareVolume(0xFFF00000ULL, 0x80000);
  Fw().hobs().Publish();

  VOID *List = GetSystemConfigurationTable(&gEfiHobListGuid);
  ASSERT_NE(List, nullptr);
  ASSERT_EQ(((EFI_HOB_GENERIC_HEADER *)List)->HobType, EFI_HOB_TYPE_HANDOFF);

  VOID *Hob = List;
  EXPECT_EQ(DxeFindNextHob(EFI_HOB_TYPE_HANDOFF, &Hob), EFI_NOT_FOUND);

  std::vector<UINT64> Bases;
  for (Hob = List; DxeFindNextHob(EFI_HOB_TYPE_FV, &Hob) == EFI_SUCCESS;) {
    Bases.push_back(((EFI_HOB_FIRMWARE_VOLUME *)Hob)->BaseAddress);
  }
  EXPECT_EQ(Bases, (std::vector<UINT64>{0xFFE00000ULL, 0xFFF00000ULL}));

  Hob = List;
  ASSERT_EQ(DxeFindNextHob(EFI_HOB_TYPE_GUID_EXTENSION, &Hob), EFI_SUCCESS);
  EXPECT_TRUE(CompareGuid(&((EFI_HOB_GUID_TYPE *)Hob)->Name, &Name));
}

TEST_F(PlatformHobs, ConfigurationTableLookupMissesUnknownGuids) {
  const EFI_GUID Unknown = {0xDEADBEEF, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(GetSystemConfigurationTable(&Unknown), nullptr);
  EXPECT_EQ(GetSystemConfigurationTable(NULL), nullptr);
  Fw().hobs().Withdraw();
  EXPECT_EQ(GetSystemConfigurationTable(&gEfiHobListGuid), nullptr);
}

}  // namespace
