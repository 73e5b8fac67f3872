// The image a flash-update boot hands over in its capsule blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frontend/setup/CapsuleHandoff.h"
#include "guid/FirmwareImage.h"
#include "host/tables/HobList.h"
#include "support/EngineTest.h"

namespace {

class CapsuleHandoffTest : public testing_support::EngineTest {
 protected:
  // A capsule of Bytes, kept for the test, added as a block.
  const uint8_t *AddCapsule(std::vector<uint8_t> Bytes) {
    Capsules.push_back(std::make_unique<std::vector<uint8_t>>(std::move(Bytes)));
    const std::vector<uint8_t> &Kept = *Capsules.back();
    Fw().hobs().AddCapsule((EFI_PHYSICAL_ADDRESS)(uintptr_t)Kept.data(), Kept.size());
    return Kept.data();
  }
  void Find() {
    Fw().hobs().Publish();
    FindCapsuleImageInHobs(&Image, &Size);
  }
  std::vector<std::unique_ptr<std::vector<uint8_t>>> Capsules;
  VOID *Image = (VOID *)&Size;  // "unchanged" is recognisable
  UINT64 Size = 77;
};

// An image of Total bytes whose header announces Announced.
std::vector<uint8_t> FirmwareImage(size_t Total, uint32_t Announced) {
  std::vector<uint8_t> Bytes(Total, 0x5A);
  std::memcpy(Bytes.data(), &gFirmwareCapsuleHeaderGuid, sizeof(EFI_GUID));
  std::memcpy(Bytes.data() + 24, &Announced, sizeof(Announced));
  return Bytes;
}

std::vector<uint8_t> BehindUpdateHeader(const std::vector<uint8_t> &Image, uint32_t HeaderSize) {
  std::vector<uint8_t> Bytes(HeaderSize, 0);
  std::memcpy(Bytes.data(), &gUpdateCapsuleGuid, sizeof(EFI_GUID));
  std::memcpy(Bytes.data() + 16, &HeaderSize, sizeof(HeaderSize));
  Bytes.insert(Bytes.end(), Image.begin(), Image.end());
  return Bytes;
}

TEST_F(CapsuleHandoffTest, AnImageBeginningTheCapsuleIsTakenWhole) {
  const uint8_t *Data = AddCapsule(FirmwareImage(4096, 4000));
  Find();
  EXPECT_EQ(Image, Data);
  EXPECT_EQ(Size, 4096u);
}

TEST_F(CapsuleHandoffTest, AnUpdateCapsuleHeaderIsSkipped) {
  const uint8_t *Data = AddCapsule(BehindUpdateHeader(FirmwareImage(4096, 4096), 64));
  Find();
  EXPECT_EQ(Image, Data + 64);
  EXPECT_EQ(Size, 4096u);
}

TEST_F(CapsuleHandoffTest, BlocksThatHoldNoImageArePassedOver) {
  AddCapsule(FirmwareImage(4096, 4097));                      // announces more than the block
  AddCapsule(std::vector<uint8_t>(4096, 0));                  // no image
  std::vector<uint8_t> LongHeader = BehindUpdateHeader(FirmwareImage(64, 64), 32);
  LongHeader[17] = 0x10;  // a header size past the block
  AddCapsule(LongHeader);
  AddCapsule(std::vector<uint8_t>(Capsules[0]->begin(), Capsules[0]->begin() + 20));  // too short
  AddCapsule({});
  const uint8_t *Good = AddCapsule(FirmwareImage(100, 100));
  Find();
  EXPECT_EQ(Image, Good);
  EXPECT_EQ(Size, 100u);
}

TEST_F(CapsuleHandoffTest, WithoutAnImageBothOutputsStayAsTheyWere) {
  AddCapsule(FirmwareImage(4096, 5000));
  Find();
  EXPECT_EQ(Image, (VOID *)&Size);
  EXPECT_EQ(Size, 77u);
  Fw().hobs().Withdraw();
  FindCapsuleImageInHobs(&Image, &Size);
  EXPECT_EQ(Size, 77u);
}

}  // namespace
