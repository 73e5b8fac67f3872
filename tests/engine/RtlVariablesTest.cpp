// DxeGetVariable: the read into the caller's buffer and the one retry at the
// size the variable reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "host/bs/Faults.h"
#include "host/rt/Variables.h"
#include "support/EngineTest.h"

namespace {

// Exercises DxeGetVariable against a simulated variable store in which SetUp puts one twelve-byte
// variable. The tests vary the buffer and size handed in, then check the status, the pointer and
// size handed back, and how often GetVariable ran: once when the first read settles it, twice when
// it is retried. A buffer left with the caller is freed by the test.
const EFI_GUID kVendor = {0x5432122D, 0xD034, 0x49D2, {0xA6, 0xDE, 0x65, 0xA8, 0x29, 0xEB, 0x4C, 0x74}};
constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

class RtlVariables : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Fw().variables().Put(u"Sample", kVendor, kAttributes, Data_);
  }
  std::vector<uint8_t> Read(VOID *Buffer, UINTN Size) {
    // Size must be the value the call handed back; the bytes are copied, so the vector stays valid
    // after the pool is freed.
    return std::vector<uint8_t>((uint8_t *)Buffer, (uint8_t *)Buffer + Size);
  }
  const std::vector<uint8_t> Data_ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

TEST_F(RtlVariables, NullBufferIsAllocatedAtTheReportedSize) {
  VOID *Buffer = NULL;
  UINTN Size = 1000;  // ignored: a NULL buffer has no room
  UINT32 Attributes = 0;
  ASSERT_EQ(DxeGetVariable(u"Sample", &kVendor, &Attributes, &Size, &Buffer), EFI_SUCCESS);
  ASSERT_NE(Buffer, nullptr);
  EXPECT_EQ(Size, Data_.size());
  EXPECT_EQ(Read(Buffer, Size), Data_);
  EXPECT_EQ(Attributes, kAttributes);
  EXPECT_EQ(Fw().pool().Find(Buffer)->Type, EfiBootServicesData);
  DxeFreePool(Buffer);
}

// The small buffer is released (the pool balance at the end shows it) and a
// new one takes its place.
TEST_F(RtlVariables, TooSmallBufferIsReplaced) {
  // Four bytes cannot hold twelve: the first GetVariable call reports 12, the second fills the new
  // buffer, hence the count of 2.
  UINTN Size = 4;
  VOID *Buffer = DxeAllocatePool(Size);
  ASSERT_NE(Buffer, nullptr);
  ASSERT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, &Size, &Buffer), EFI_SUCCESS);
  EXPECT_EQ(Size, Data_.size());
  EXPECT_EQ(Read(Buffer, Size), Data_);
  EXPECT_EQ(Fw().faults().Calls("GetVariable"), 2);
  DxeFreePool(Buffer);
}

// The retry's own failure is what the caller sees; the new buffer is still
// the caller's to free.
TEST_F(RtlVariables, FailedRetryReturnsItsStatus) {
  VOID *Buffer = NULL;
  UINTN Size = 0;
  // The 1 lets the first call through, so the size probe works and the error hits the retry.
  Fw().faults().Fail("GetVariable", EFI_DEVICE_ERROR, 1);
  EXPECT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, &Size, &Buffer), EFI_DEVICE_ERROR);
  EXPECT_EQ(Fw().faults().Calls("GetVariable"), 2);
  ASSERT_NE(Buffer, nullptr);
  DxeFreePool(Buffer);
}

// 64 bytes hold the variable at once, so there is one call and the same pointer; Size drops from
// 64 to the 12 bytes read.
TEST_F(RtlVariables, LargeEnoughBufferIsKept) {
  UINTN Size = 64;
  VOID *Original = DxeAllocatePool(Size);
  VOID *Buffer = Original;
  ASSERT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, &Size, &Buffer), EFI_SUCCESS);
  EXPECT_EQ(Buffer, Original);
  EXPECT_EQ(Size, Data_.size());
  EXPECT_EQ(Fw().faults().Calls("GetVariable"), 1);
  DxeFreePool(Buffer);
}

// EFI_NOT_FOUND gives no size to retry with, so the caller's buffer must be neither freed nor
// replaced; the test still frees it itself.
TEST_F(RtlVariables, MissingVariableLeavesTheBufferAlone) {
  UINTN Size = 8;
  VOID *Original = DxeAllocatePool(Size);
  VOID *Buffer = Original;
  EXPECT_EQ(DxeGetVariable(u"Absent", &kVendor, NULL, &Size, &Buffer), EFI_NOT_FOUND);
  EXPECT_EQ(Buffer, Original);
  DxeFreePool(Buffer);
}

// Size stays 0 although the probe learned of 12 bytes, so the caller is not left with a NULL
// buffer and a length that claims data.
TEST_F(RtlVariables, RefusedAllocationIsOutOfResources) {
  VOID *Buffer = NULL;
  UINTN Size = 0;
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  EXPECT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, &Size, &Buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Buffer, nullptr);
  EXPECT_EQ(Size, 0u);
}

TEST_F(RtlVariables, MissingHoldersAreInvalid) {
  VOID *Buffer = NULL;
  UINTN Size = 0;
  EXPECT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, NULL, &Buffer), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DxeGetVariable(u"Sample", &kVendor, NULL, &Size, NULL), EFI_INVALID_PARAMETER);
}

}  // namespace
