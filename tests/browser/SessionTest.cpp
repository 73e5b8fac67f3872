#include "browser/SessionTest.h"

#include "browser/fb2/FormBrowser2.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/vars/SetupData.h"
#include "host/board/SetupDataBlobWriter.h"

namespace testing_support {

void SessionTest::TearDown() {
  SendFormHandles = nullptr;
  SendFormHandleCount = 0;
  FreeFormsetTables();
  DropPackageNotifications();
  if (!Blob_.empty()) {
    ReleaseSetupDataBlob();
  }
  BrowserTest::TearDown();
}

void SessionTest::UseEngineBlob() {
  Blob_ = host::WriteSetupDataBlob(host::EngineVariablesBlobParts());
  SetupDataBlob = Blob_.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);
}

void SessionTest::UseSampleBlob() {
  Blob_ = host::SampleSetupDataBlob();
  SetupDataBlob = Blob_.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);
}

EFI_HII_HANDLE SessionTest::Publish(const host::IfrBuilder &Builder, uint8_t Tag,
                                    const std::map<EFI_STRING_ID, std::u16string> &Strings) {
  std::map<EFI_STRING_ID, std::u16string> All = Strings;
  if (All.empty()) {
    All[1] = u"Test";
  }
  EFI_HII_HANDLE Handle = Driver().Publish(host::IfrBuilder::PackageList(
      TestFormsetGuid(Tag), {Builder.FormPackage(), host::IfrBuilder::StringPackage("en-US", All),
                             host::IfrBuilder::StringPackage("fr-FR", All)}));
  EXPECT_NE(Handle, nullptr);
  return Handle;
}

std::vector<uint8_t> SessionTest::Replacement(const host::IfrBuilder &Builder) {
  return host::IfrBuilder::PackageList(TestFormsetGuid(0xEE), {Builder.FormPackage()});
}

CONTROL_INFO *SessionTest::Question(UINT16 QuestionId) {
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *P = Page((UINT16)PageId);
    EFI_HII_HANDLE Handle = P->HiiHandle;
    for (UINT32 Index = 0; Handle != nullptr && Handle != PAGE_HANDLE_KEPT_SLOT && Index < P->ControlCount; Index++) {
      CONTROL_INFO *C = TablePageControl(P, Index);
      if (C->QuestionId == QuestionId && C->QuestionOpcode != nullptr) {
        return C;
      }
    }
  }
  return nullptr;
}

EFI_HII_HANDLE SessionTest::HandleOfPage(UINTN PageId) {
  EFI_HII_HANDLE Handle = Page((UINT16)PageId)->HiiHandle;
  return Handle;
}

}  // namespace testing_support
