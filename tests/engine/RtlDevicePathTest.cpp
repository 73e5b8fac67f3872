// Device-path size, append and duplicate, over well-formed and malformed
// paths built in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "support/EngineTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One node: type, subtype, little-endian length, then Payload bytes of 0xD0+.
Bytes Node(uint8_t Type, uint8_t SubType, uint16_t Length) {
  Bytes Out = {Type, SubType, (uint8_t)Length, (uint8_t)(Length >> 8)};
  for (uint16_t Index = 4; Index < Length; Index++) {
    Out.push_back((uint8_t)(0xD0 + Index));
  }
  return Out;
}

Bytes EndNode() { return Node(END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4); }

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes Out;
  for (const Bytes &Part : Parts) {
    Out.insert(Out.end(), Part.begin(), Part.end());
  }
  return Out;
}

const EFI_DEVICE_PATH_PROTOCOL *Path(const Bytes &Data) { return (const EFI_DEVICE_PATH_PROTOCOL *)Data.data(); }

Bytes Contents(const EFI_DEVICE_PATH_PROTOCOL *Path, UINTN Size) {
  const uint8_t *Data = (const uint8_t *)Path;
  return Bytes(Data, Data + Size);
}

const Bytes kPci = Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, 6);
const Bytes kSata = Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, 10);
const Bytes kFile = Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 12);

struct SizeCase {
  const char *What;
  Bytes Data;
  UINTN Expected;
};

void PrintTo(const SizeCase &Case, std::ostream *Out) { *Out << Case.What; }

class DevicePathSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DevicePathSize, CountsNodesUpToTheEndOrTheFirstMalformedNode) {
  EXPECT_EQ(DxeGetDevicePathSize(Path(GetParam().Data)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    DevicePaths, DevicePathSize,
    ::testing::Values(SizeCase{"EndOnly", EndNode(), 4}, SizeCase{"TwoNodes", Join({kPci, kSata, EndNode()}), 20},
                      // An instance end does not end the whole path.
                      SizeCase{"TwoInstances",
                               Join({kPci, Node(END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4), kSata,
                                     EndNode()}),
                               24},
                      SizeCase{"TypeZeroStops", Join({kPci, Node(0, 1, 8), EndNode()}), 6},
                      SizeCase{"LengthZeroStops", Join({kPci, Node(MEDIA_DEVICE_PATH, 4, 0), EndNode()}), 6},
                      SizeCase{"LengthBelowHeaderStops", Join({kPci, Node(MEDIA_DEVICE_PATH, 4, 2), EndNode()}), 6}),
    [](const ::testing::TestParamInfo<SizeCase> &Info) { return std::string(Info.param.What); });

TEST(DevicePathSizeOfNull, IsZero) { EXPECT_EQ(DxeGetDevicePathSize(NULL), 0u); }

class DevicePathCopies : public testing_support::EngineTest {
 protected:
  // Takes the result: its bytes, after which it is freed.
  Bytes Take(EFI_DEVICE_PATH_PROTOCOL *Result) {
    EXPECT_NE(Result, nullptr);
    if (Result == NULL) {
      return {};
    }
    Bytes Out = Contents(Result, DxeGetDevicePathSize(Result));
    DxeFreePool(Result);
    return Out;
  }
};

TEST_F(DevicePathCopies, AppendPutsTheNodeBeforeANewEnd) {
  Bytes Base = Join({kPci, kSata, EndNode()});
  EXPECT_EQ(Take(DxeAppendDevicePathNode(Path(Base), Path(kFile))), Join({kPci, kSata, kFile, EndNode()}));
}

TEST_F(DevicePathCopies, AppendTakesOnlyTheNodesOwnLength) {
  Bytes Base = Join({kPci, EndNode()});
  Bytes NodeWithTail = Join({kFile, kSata, EndNode()});
  EXPECT_EQ(Take(DxeAppendDevicePathNode(Path(Base), Path(NodeWithTail))), Join({kPci, kFile, EndNode()}));
}

TEST_F(DevicePathCopies, AppendWithNullArguments) {
  Bytes Base = Join({kPci, EndNode()});
  EXPECT_EQ(Take(DxeAppendDevicePathNode(Path(Base), NULL)), Base);
  EXPECT_EQ(Take(DxeAppendDevicePathNode(NULL, NULL)), EndNode());
  EXPECT_EQ(Take(DxeAppendDevicePathNode(NULL, Path(kSata))), Join({kSata, EndNode()}));
}

TEST_F(DevicePathCopies, AppendRefusesANodeShorterThanItsHeader) {
  Bytes Base = Join({kPci, EndNode()});
  Bytes Broken = Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 0);
  EXPECT_EQ(DxeAppendDevicePathNode(Path(Base), Path(Broken)), nullptr);
}

// The nodes before a malformed one are kept and the new path is properly
// ended, so it can be walked again.
TEST_F(DevicePathCopies, AppendToAMalformedPathKeepsTheNodesBeforeTheFault) {
  Bytes Base = Join({kPci, Node(0, 0, 0), kSata, EndNode()});
  EXPECT_EQ(Take(DxeAppendDevicePathNode(Path(Base), Path(kFile))), Join({kPci, kFile, EndNode()}));
}

TEST_F(DevicePathCopies, DuplicateCopiesThePathWithItsEnd) {
  Bytes Base = Join({kPci, kSata, kFile, EndNode()});
  EXPECT_EQ(Take(DxeDuplicateDevicePath(Path(Base))), Base);
  EXPECT_EQ(DxeDuplicateDevicePath(NULL), nullptr);
}

TEST_F(DevicePathCopies, DuplicateOfAMalformedPathIsEndedAfterTheGoodNodes) {
  Bytes Base = Join({kPci, kSata, Node(MEDIA_DEVICE_PATH, 4, 0)});
  EXPECT_EQ(Take(DxeDuplicateDevicePath(Path(Base))), Join({kPci, kSata, EndNode()}));
}

TEST_F(DevicePathCopies, RefusedAllocationGivesNull) {
  Bytes Base = Join({kPci, EndNode()});
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  EXPECT_EQ(DxeDuplicateDevicePath(Path(Base)), nullptr);
  EXPECT_EQ(DxeAppendDevicePathNode(Path(Base), Path(kSata)), nullptr);
}

TEST_F(DevicePathCopies, CopiesAreBootServicesPool) {
  Bytes Base = Join({kPci, EndNode()});
  EFI_DEVICE_PATH_PROTOCOL *Copy = DxeDuplicateDevicePath(Path(Base));
  ASSERT_NE(Copy, nullptr);
  const host::PoolBlock *Block = Fw().pool().Find(Copy);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Block->Type, EfiBootServicesData);
  DxeFreePool(Copy);
}

}  // namespace
