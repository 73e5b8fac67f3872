// Pool and page memory through the boot-services table: accounting of type,
// size and serial, bad frees, injected allocation failures, pages, the
// memory map and its key, and what the platform does with blocks still live
// when it ends.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

class PoolTest : public PlatformTest {};

TEST_F(PoolTest, BlocksRememberTypeSizeAndSerialUntilFreed) {
  uint64_t Mark = Fw().pool().NextSerial();
  size_t BytesBefore = Fw().pool().LiveBytes();
  void *A = nullptr;
  void *B = nullptr;
  void *C = nullptr;
  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 24, &A), EFI_SUCCESS);
  ASSERT_EQ(Bs()->AllocatePool(EfiRuntimeServicesData, 100, &B), EFI_SUCCESS);
  ASSERT_EQ(Bs()->AllocatePool(EfiLoaderData, 1, &C), EFI_SUCCESS);
  std::memset(A, 0x11, 24);
  std::memset(B, 0x22, 100);

  auto Live = Fw().pool().LiveSince(Mark);
  ASSERT_EQ(Live.size(), 3u);
  EXPECT_EQ(Live[0].Address, A);
  EXPECT_EQ(Live[0].Type, EfiBootServicesData);
  EXPECT_EQ(Live[0].Size, 24u);
  EXPECT_EQ(Live[1].Type, EfiRuntimeServicesData);
  EXPECT_EQ(Live[2].Size, 1u);
  EXPECT_EQ(Live[0].Serial, Mark);
  EXPECT_EQ(Live[1].Serial, Mark + 1);
  EXPECT_EQ(Live[2].Serial, Mark + 2);
  EXPECT_FALSE(Live[0].Pages);
  EXPECT_EQ(Fw().pool().LiveBytes(), BytesBefore + 125);
  EXPECT_NE(Fw().pool().Describe(Live).find("EfiRuntimeServicesData 100 bytes"), std::string::npos);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(A) % 8, 0u);

  EXPECT_EQ(Bs()->FreePool(B), EFI_SUCCESS);
  EXPECT_FALSE(Fw().pool().IsLive(B));
  Live = Fw().pool().LiveSince(Mark);
  ASSERT_EQ(Live.size(), 2u);
  EXPECT_EQ(Live[1].Address, C);
  EXPECT_EQ(Bs()->FreePool(A), EFI_SUCCESS);
  EXPECT_EQ(Bs()->FreePool(C), EFI_SUCCESS);
  EXPECT_EQ(Fw().pool().LiveBytes(), BytesBefore);
}

TEST_F(PoolTest, ZeroSizedAllocationsAreDistinctLiveBlocks) {
  void *A = nullptr;
  void *B = nullptr;
  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 0, &A), EFI_SUCCESS);
  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 0, &B), EFI_SUCCESS);
  EXPECT_NE(A, nullptr);
  EXPECT_NE(A, B);
  EXPECT_EQ(Fw().pool().Find(A)->Size, 0u);
  EXPECT_EQ(Bs()->FreePool(A), EFI_SUCCESS);
  EXPECT_EQ(Bs()->FreePool(B), EFI_SUCCESS);
}

TEST_F(PoolTest, InvalidRequestsAllocateNothing) {
  struct Case {
    const char *Name;
    EFI_MEMORY_TYPE Type;
    bool NullBuffer;
  } Cases[] = {
      {"NULL buffer", EfiBootServicesData, true},
      {"free memory", EfiConventionalMemory, false},
      {"persistent memory", EfiPersistentMemory, false},
      {"unaccepted memory", EfiUnacceptedMemoryType, false},
      {"first type past the list", EfiMaxMemoryType, false},
  };
  size_t Before = Fw().pool().LiveCount();
  for (const Case &C : Cases) {
    void *Buffer = reinterpret_cast<void *>(0x1234);
    EXPECT_EQ(Bs()->AllocatePool(C.Type, 16, C.NullBuffer ? nullptr : &Buffer), EFI_INVALID_PARAMETER) << C.Name;
    EXPECT_EQ(Buffer, reinterpret_cast<void *>(0x1234)) << C.Name;
  }
  EXPECT_EQ(Fw().pool().LiveCount(), Before);
}

TEST_F(PoolTest, FreeingWhatIsNotALiveBlockIsCountedAndRefused) {
  void *Block = nullptr;
  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 32, &Block), EFI_SUCCESS);
  EFI_PHYSICAL_ADDRESS Pages = 0;
  ASSERT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &Pages), EFI_SUCCESS);
  int OnStack = 0;

  EXPECT_EQ(Bs()->FreePool(&OnStack), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePool(static_cast<uint8_t *>(Block) + 8), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePool(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePool(reinterpret_cast<void *>(Pages)), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePool(Block), EFI_SUCCESS);
  EXPECT_EQ(Bs()->FreePool(Block), EFI_INVALID_PARAMETER);  // twice
  EXPECT_EQ(Fw().pool().BadFrees(), 5u);

  EXPECT_EQ(Bs()->FreePages(Pages, 1), EFI_SUCCESS);
  EXPECT_TRUE(Fw().pool().LiveSince(Fw().pool().NextSerial() - 2).empty());
  SkipPoolCheck();  // the bad frees are the point here
}

TEST_F(PoolTest, FailWhenRefusesChosenAllocationsWithoutUsingASerial) {
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE Type, size_t Size, uint64_t) {
    return Type == EfiRuntimeServicesData || Size == 77;
  });
  uint64_t Serial = Fw().pool().NextSerial();
  void *Buffer = nullptr;
  EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, 77, &Buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Bs()->AllocatePool(EfiRuntimeServicesData, 8, &Buffer), EFI_OUT_OF_RESOURCES);
  EFI_PHYSICAL_ADDRESS Pages = 0;
  EXPECT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiRuntimeServicesData, 1, &Pages), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Buffer, nullptr);
  EXPECT_EQ(Fw().pool().NextSerial(), Serial);

  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 78, &Buffer), EFI_SUCCESS);
  EXPECT_EQ(Fw().pool().Find(Buffer)->Serial, Serial);
  EXPECT_EQ(Bs()->FreePool(Buffer), EFI_SUCCESS);

  // The predicate sees the serial the block would get: fail exactly the next
  // allocation but one.
  uint64_t Target = Fw().pool().NextSerial() + 1;
  Fw().pool().FailWhen([Target](EFI_MEMORY_TYPE, size_t, uint64_t Next) { return Next == Target; });
  void *First = nullptr;
  void *Second = nullptr;
  EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, 8, &First), EFI_SUCCESS);
  EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, 8, &Second), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Bs()->FreePool(First), EFI_SUCCESS);
}

TEST_F(PoolTest, AllocationsBeyondTheBlockLimitFailCleanly) {
  void *Buffer = nullptr;
  EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, host::Pool::kMaxBlock + 1, &Buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, UINTN(-1), &Buffer), EFI_OUT_OF_RESOURCES);
  EFI_PHYSICAL_ADDRESS Pages = 0;
  EXPECT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, UINTN(-1) / 4096 + 1, &Pages),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Buffer, nullptr);
}

TEST_F(PoolTest, PagesAreAlignedTrackedAndFreedOnlyAsAllocated) {
  EFI_PHYSICAL_ADDRESS Memory = 0;
  ASSERT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 3, &Memory), EFI_SUCCESS);
  EXPECT_EQ(Memory % 4096, 0u);
  const host::PoolBlock *Block = Fw().pool().Find(reinterpret_cast<void *>(Memory));
  ASSERT_NE(Block, nullptr);
  EXPECT_TRUE(Block->Pages);
  EXPECT_EQ(Block->Size, 3u * 4096);
  std::memset(reinterpret_cast<void *>(Memory), 0x5A, 3 * 4096);

  EXPECT_EQ(Bs()->FreePages(Memory, 2), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->FreePages(Memory + 8, 3), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePages(Memory, 3), EFI_SUCCESS);
  EXPECT_EQ(Bs()->FreePages(Memory, 3), EFI_NOT_FOUND);
  EXPECT_EQ(Fw().pool().BadFrees(), 3u);

  EFI_PHYSICAL_ADDRESS Fixed = 0x100000;
  EXPECT_EQ(Bs()->AllocatePages(AllocateAddress, EfiBootServicesData, 1, &Fixed), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 0, &Fixed), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiConventionalMemory, 1, &Fixed), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, nullptr), EFI_INVALID_PARAMETER);
  SkipPoolCheck();  // the bad frees are the point here
  EXPECT_TRUE(Fw().pool().LiveSince(Fw().pool().NextSerial() - 1).empty());
}

TEST_F(PoolTest, MemoryMapFollowsTheSizeProtocolAndItsKeyTracksChanges) {
  UINTN Size = 0;
  UINTN Key = 0;
  UINTN DescriptorSize = 0;
  UINT32 Version = 0;
  ASSERT_EQ(Bs()->GetMemoryMap(&Size, nullptr, &Key, &DescriptorSize, &Version), EFI_BUFFER_TOO_SMALL);
  ASSERT_GE(DescriptorSize, sizeof(EFI_MEMORY_DESCRIPTOR));
  ASSERT_EQ(Size % DescriptorSize, 0u);
  EXPECT_EQ(Version, 1u);
  UINTN Needed = Size;
  std::vector<uint8_t> Map(Needed);
  Size = Needed - 1;
  EXPECT_EQ(Bs()->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(Map.data()), &Key,
                               &DescriptorSize, &Version),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, Needed);
  ASSERT_EQ(Bs()->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(Map.data()), &Key,
                               &DescriptorSize, &Version),
            EFI_SUCCESS);

  UINT64 End = 0;
  UINT64 Free = 0;
  for (UINTN Offset = 0; Offset < Size; Offset += DescriptorSize) {
    EFI_MEMORY_DESCRIPTOR D;
    std::memcpy(&D, Map.data() + Offset, sizeof(D));
    EXPECT_GE(D.PhysicalStart, End) << "descriptors ascend without overlap";
    EXPECT_GT(D.NumberOfPages, 0u);
    End = D.PhysicalStart + D.NumberOfPages * 4096;
    if (D.Type == EfiConventionalMemory) {
      Free += D.NumberOfPages * 4096;
    }
  }
  EXPECT_GT(Free, 1ULL << 30);

  // The key names this map: any allocation or free makes it stale.
  void *Block = nullptr;
  ASSERT_EQ(Bs()->AllocatePool(EfiBootServicesData, 8, &Block), EFI_SUCCESS);
  EXPECT_EQ(Bs()->ExitBootServices(nullptr, Key), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->FreePool(Block), EFI_SUCCESS);
  EXPECT_EQ(Bs()->ExitBootServices(nullptr, Key), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(Fw().events().BootServicesExited());
  ASSERT_EQ(Bs()->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(Map.data()), &Key,
                               &DescriptorSize, &Version),
            EFI_SUCCESS);
  EXPECT_EQ(Bs()->ExitBootServices(nullptr, Key), EFI_SUCCESS);
  EXPECT_TRUE(Fw().events().BootServicesExited());
  EXPECT_EQ(Fw().events().ExitBootServicesCalls(), 3);
}

// Without the fixture: the platform's end with blocks still allocated.
TEST(PoolEndTest, LiveBlocksAreReleasedAndReportedOnlyWhenAsked) {
  for (bool Report : {false, true}) {
    if (Report) {
      setenv("HOST_POOL_REPORT", "1", 1);
    } else {
      unsetenv("HOST_POOL_REPORT");
    }
    testing::internal::CaptureStderr();
    {
      host::Firmware Platform;
      void *Block = nullptr;
      ASSERT_EQ(Platform.BootServices()->AllocatePool(EfiLoaderData, 40, &Block), EFI_SUCCESS);
    }
    std::string Output = testing::internal::GetCapturedStderr();
    if (Report) {
      EXPECT_NE(Output.find("EfiLoaderData 40 bytes"), std::string::npos) << Output;
    } else {
      EXPECT_EQ(Output.find("EfiLoaderData"), std::string::npos) << Output;
    }
  }
  unsetenv("HOST_POOL_REPORT");
  // LeakSanitizer, at the end of this process, checks that the block was
  // released.
}

}  // namespace
