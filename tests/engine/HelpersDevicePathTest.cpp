// Device-path building: exact bytes of appended and file paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "support/EngineTest.h"

namespace {

using Bytes = std::vector<UINT8>;

const Bytes kEnd = {0x7F, 0xFF, 0x04, 0x00};
const Bytes kPciNode = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
const Bytes kAcpiNode = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x00};

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes &Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

// The media file-path node of a name, terminator included.
Bytes FileNode(const std::u16string &Name) {
  UINTN Length = 4 + (Name.size() + 1) * 2;
  Bytes Node = {0x04, 0x04, (UINT8)Length, (UINT8)(Length >> 8)};
  for (char16_t Char : Name) {
    Node.push_back((UINT8)Char);
    Node.push_back((UINT8)(Char >> 8));
  }
  Node.push_back(0);
  Node.push_back(0);
  return Node;
}

class DevicePathHelpersTest : public testing_support::EngineTest {
 protected:
  // The bytes of a built path, which is then freed.
  Bytes Take(EFI_DEVICE_PATH_PROTOCOL *Path) {
    if (Path == nullptr) {
      return {};
    }
    UINTN Size = DxeGetDevicePathSize(Path);
    Bytes Result((UINT8 *)Path, (UINT8 *)Path + Size);
    EXPECT_EQ(Fw().pool().Find(Path)->Size, Size) << "no slack or overrun in the allocation";
    DxeFreePool(Path);
    return Result;
  }
  const EFI_DEVICE_PATH_PROTOCOL *Path(const Bytes &Data) { return (const EFI_DEVICE_PATH_PROTOCOL *)Data.data(); }
};

TEST_F(DevicePathHelpersTest, AppendDevicePathCombinations) {
  const Bytes First = Join({kAcpiNode, kPciNode, kEnd});
  const Bytes Second = Join({kPciNode, kEnd});
  EXPECT_EQ(Take(AppendDevicePath(Path(First), Path(Second))), Join({kAcpiNode, kPciNode, kPciNode, kEnd}));
  EXPECT_EQ(Take(AppendDevicePath(nullptr, Path(Second))), Second);
  EXPECT_EQ(Take(AppendDevicePath(Path(First), nullptr)), First);
  EXPECT_EQ(Take(AppendDevicePath(nullptr, nullptr)), kEnd);
  EXPECT_EQ(Take(AppendDevicePath(Path(kEnd), Path(kEnd))), kEnd);
}

TEST_F(DevicePathHelpersTest, AppendDevicePathStopsAtAMalformedNode) {
  // A node of length 0 would loop or run off the buffer if walked.
  const Bytes Broken = Join({kPciNode, {0x01, 0x01, 0x00, 0x00}});
  const Bytes Second = Join({kAcpiNode, kEnd});
  EXPECT_EQ(Take(AppendDevicePath(Path(Broken), Path(Second))), Join({kPciNode, kAcpiNode, kEnd}));
}

TEST_F(DevicePathHelpersTest, FileDevicePathBytes) {
  EXPECT_EQ(Take(FileDevicePath(nullptr, u"\\A.EFI")), Join({FileNode(u"\\A.EFI"), kEnd}));
  const Bytes Expected = {0x04, 0x04, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  EXPECT_EQ(Take(FileDevicePath(nullptr, u"")), Expected);
  EXPECT_EQ(FileDevicePath(nullptr, nullptr), nullptr);
}

TEST_F(DevicePathHelpersTest, FileDevicePathOnADeviceHandle) {
  const Bytes Device = Join({kAcpiNode, kPciNode, kEnd});
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gEfiDevicePathProtocolGuid, EFI_NATIVE_INTERFACE,
                                           (VOID *)Device.data()),
            EFI_SUCCESS);
  const std::u16string Name = u"\\EFI\\BOOT\\BOOTX64.EFI";
  EXPECT_EQ(Take(FileDevicePath(Handle, Name.c_str())), Join({kAcpiNode, kPciNode, FileNode(Name), kEnd}));

  // A handle without a device path: the file path alone.
  EFI_HANDLE Bare = nullptr;
  static const EFI_GUID OtherGuid = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Bare, &OtherGuid, EFI_NATIVE_INTERFACE, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Take(FileDevicePath(Bare, Name.c_str())), Join({FileNode(Name), kEnd}));
}

TEST_F(DevicePathHelpersTest, FileDevicePathRejectsNamesBeyondTheNodeLength) {
  // 32764 characters + NUL: node length 4 + 65530 = 65534 still fits u16.
  std::u16string Longest(32764, u'a');
  Bytes Built = Take(FileDevicePath(nullptr, Longest.c_str()));
  ASSERT_EQ(Built.size(), 65534u + 4);
  EXPECT_EQ(Built[2] | (Built[3] << 8), 65534);

  std::u16string TooLong(32766, u'a');
  EXPECT_EQ(FileDevicePath(nullptr, TooLong.c_str()), nullptr);
}

}  // namespace
