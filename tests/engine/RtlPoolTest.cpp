// Pool helpers and the library heap: memory types, zero fill, realloc
// keeping data, overflow-checked sizes and refused allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/rtl/Rtl.h"
#include "support/EngineTest.h"

namespace {

class RtlPool : public testing_support::EngineTest {
 protected:
  // The type of the one block allocated since Mark.
  EFI_MEMORY_TYPE NewestBlockType(uint64_t Mark) {
    auto Live = Fw().pool().LiveSince(Mark);
    EXPECT_EQ(Live.size(), 1u);
    return Live.empty() ? EfiMaxMemoryType : Live.back().Type;
  }
  void RefuseAllocations() {
    Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  }
};

TEST_F(RtlPool, EngineBuffersAreBootServicesDataAndHeapBlocksLoaderData) {
  uint64_t Mark = Fw().pool().NextSerial();
  VOID *Engine = DxeAllocatePool(40);
  ASSERT_NE(Engine, nullptr);
  EXPECT_EQ(NewestBlockType(Mark), EfiBootServicesData);
  DxeFreePool(Engine);

  Mark = Fw().pool().NextSerial();
  VOID *Heap = RtlMalloc(40);
  ASSERT_NE(Heap, nullptr);
  EXPECT_EQ(NewestBlockType(Mark), EfiLoaderData);
  RtlFree(Heap);
}

TEST_F(RtlPool, ZeroingAllocatorsClearTheBlock) {
  UINT8 *Engine = (UINT8 *)DxeAllocateZeroPool(64);
  UINT8 *Heap = (UINT8 *)RtlZeroAlloc(64);
  UINT8 *Array = (UINT8 *)RtlCalloc(8, 8);
  for (UINT8 *Block : {Engine, Heap, Array}) {
    ASSERT_NE(Block, nullptr);
    for (int Index = 0; Index < 64; Index++) {
      ASSERT_EQ(Block[Index], 0) << Index;
    }
  }
  DxeFreePool(Engine);
  RtlFree(Heap);
  RtlFree(Array);
}

TEST_F(RtlPool, ReallocKeepsTheDataWhenGrowingAndShrinking) {
  UINT8 *Block = (UINT8 *)RtlMalloc(16);
  ASSERT_NE(Block, nullptr);
  for (int Index = 0; Index < 16; Index++) {
    Block[Index] = (UINT8)(Index + 1);
  }
  Block = (UINT8 *)RtlRealloc(Block, 4096);
  ASSERT_NE(Block, nullptr);
  for (int Index = 0; Index < 16; Index++) {
    ASSERT_EQ(Block[Index], Index + 1);
  }
  Block = (UINT8 *)RtlRealloc(Block, 3);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Block[0], 1);
  EXPECT_EQ(Block[2], 3);
  RtlFree(Block);
}

TEST_F(RtlPool, ReallocOfNullAllocatesAndToZeroFrees) {
  VOID *Block = RtlRealloc(NULL, 10);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(RtlRealloc(Block, 0), nullptr);
  // The pool balance at the end of the test shows the block was freed.
}

TEST_F(RtlPool, RefusedReallocLeavesTheOldBlockIntact) {
  UINT8 *Block = (UINT8 *)RtlMalloc(8);
  ASSERT_NE(Block, nullptr);
  std::memset(Block, 0x5A, 8);
  RefuseAllocations();
  EXPECT_EQ(RtlRealloc(Block, 64), nullptr);
  for (int Index = 0; Index < 8; Index++) {
    EXPECT_EQ(Block[Index], 0x5A);
  }
  RtlFree(Block);
}

TEST_F(RtlPool, SizesThatOverflowAreRefusedWithoutAllocating) {
  uint64_t Mark = Fw().pool().NextSerial();
  EXPECT_EQ(RtlMalloc(~(UINTN)0 - 4), nullptr);
  EXPECT_EQ(RtlCalloc((UINTN)1 << 33, (UINTN)1 << 32), nullptr);
  EXPECT_EQ(RtlCalloc(~(UINTN)0, 2), nullptr);
  EXPECT_EQ(Fw().pool().NextSerial(), Mark) << "no allocation was attempted";
}

TEST_F(RtlPool, RefusedAllocationsGiveNull) {
  RefuseAllocations();
  EXPECT_EQ(DxeAllocatePool(8), nullptr);
  EXPECT_EQ(DxeAllocateZeroPool(8), nullptr);
  EXPECT_EQ(RtlMalloc(8), nullptr);
  EXPECT_EQ(RtlZeroAlloc(8), nullptr);
  EXPECT_EQ(RtlCalloc(2, 4), nullptr);
}

TEST_F(RtlPool, FreeingNullIsIgnored) {
  DxeFreePool(NULL);
  RtlFree(NULL);
  EXPECT_EQ(Fw().pool().BadFrees(), 0u);
}

TEST(RtlMemory, CopyIsOverlapSafeAndCompareGivesTheByteDifference) {
  UINT8 Data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CopyMem(Data + 2, Data, 5);
  EXPECT_EQ(std::memcmp(Data, "\x01\x02\x01\x02\x03\x04\x05\x08", 8), 0);
  CopyMem(Data, Data + 3, 5);
  EXPECT_EQ(std::memcmp(Data, "\x02\x03\x04\x05\x08\x04\x05\x08", 8), 0);

  const UINT8 A[] = {1, 2, 0x80};
  const UINT8 B[] = {1, 2, 0x7F};
  EXPECT_EQ(DxeCompareMem(A, B, 3), 1);
  EXPECT_EQ(DxeCompareMem(B, A, 3), -1);
  EXPECT_EQ(DxeCompareMem(A, B, 2), 0);
  EXPECT_EQ(DxeCompareMem(NULL, NULL, 0), 0);
}

TEST(RtlStrings, LengthsSizesAndComparisons) {
  EXPECT_EQ(StrLen(u"Boot0001"), 8u);
  EXPECT_EQ(StrSize(u"Boot0001"), 18u);
  EXPECT_EQ(StrSize(u""), 2u);
  EXPECT_EQ(StrLen(NULL), 0u);
  EXPECT_EQ(AsciiStrLen("abc"), 3u);
  EXPECT_EQ(StrCmp(u"abc", u"abc"), 0);
  EXPECT_LT(StrCmp(u"ab", u"abc"), 0);
  EXPECT_GT(StrCmp(u"\xFF00", u"a"), 0);
  EXPECT_GT(AsciiStrCmp("\x80", "a"), 0) << "bytes compare unsigned";
  EXPECT_EQ(AsciiStrCmp("same", "same"), 0);
}

}  // namespace
