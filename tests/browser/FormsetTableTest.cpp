// The formset table: the build from the sample board's setup data and its
// drivers' forms, a rebuild that leaves the blob as it was, and the package
// notifications a driver causes at run time, applied with stable page ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "browser/SessionTest.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/vars/SetupData.h"
#include "guid/EngineVariables.h"
#include "host/board/SampleForms.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/rt/Variables.h"

namespace testing_support {
namespace {

class FormsetTableTest : public SessionTest {
 protected:
  void Update(EFI_HII_HANDLE Handle, const host::IfrBuilder &Builder) {
    ASSERT_EQ(Driver().Update(Handle, Replacement(Builder)), EFI_SUCCESS);
  }

  std::vector<uint8_t> StoredDynamicPageCount() {
    std::vector<uint8_t> Data;
    Fw().variables().Read(u"DynamicPageCount", gDynamicPageCountVariableGuid, &Data);
    return Data;
  }

  std::vector<EFI_HII_HANDLE> PageHandles() {
    std::vector<EFI_HII_HANDLE> Handles;
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      Handles.push_back(HandleOfPage(PageId));
    }
    return Handles;
  }

  // The current tables as bytes, every pointer replaced by the opcode it
  // points at, so that two builds compare equal whatever their allocations.
  std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> Bytes;
    auto Put = [&](const void *Data, size_t Size) {
      Bytes.insert(Bytes.end(), (const uint8_t *)Data, (const uint8_t *)Data + Size);
    };
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *P = Page((UINT16)PageId);
      Put(P, PageRecordSize(P->ControlCount) - 4 * P->ControlCount);
      for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
        CONTROL_INFO Head = *Control((UINT16)PageId, Index);
        const UINT8 *Pointers[] = {Head.QuestionOpcode, Head.ConditionOpener};
        Head.QuestionOpcode = Head.ConditionOpener = nullptr;
        Put(&Head, sizeof(Head));
        for (const UINT8 *Pointer : Pointers) {
          if (Pointer != nullptr) {
            Put(Pointer, Pointer[1] & 0x7F);
          }
        }
      }
    }
    for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
      Put(Variable((UINT32)Index), sizeof(VARIABLE_INFO));
    }
    for (UINTN Index = 0; TablePageIdInfo(Index) != nullptr; Index++) {
      Put(TablePageIdInfo(Index), sizeof(PAGE_ID_INFO));
    }
    return Bytes;
  }
};

EFI_HII_HANDLE HandleOf(host::SampleForms &Forms, const char *Name) { return Forms.Find(Name)->HiiHandle; }

// The blob's pages keep their ids and take their formsets' handles; the
// other formsets are parsed behind them and counted; the menu page lists an
// entry per formset after an offset 0 (two before the eighth), the blob's
// top-level pages first, then the key-management forms of the built-in
// table, then the parsed formsets.
TEST_F(FormsetTableTest, TheBlobsPagesGoLiveAndTheOtherFormsetsAreParsedBehindThem) {
  host::SampleForms Forms(Fw());
  UseSampleBlob();
  UINT32 BlobPages = BlobPageList->Count;
  std::vector<UINT16> BlobForms;
  for (UINT32 PageId = 0; PageId < BlobPages; PageId++) {
    BlobForms.push_back(((PAGE_INFO *)(SetupDataBlob + BlobPageList->Offset[PageId]))->FormId);
  }
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);

  ASSERT_EQ(FormsetCount, Forms.Formsets().size() + 1) << "every formset and the menu";
  EFI_HII_HANDLE Main = HandleOf(Forms, "main");
  EFI_HII_HANDLE Device = HandleOf(Forms, "device");
  ASSERT_GT(TablePageCount(), BlobPages);
  for (UINT32 PageId = 1; PageId < BlobPages; PageId++) {
    PAGE_INFO *P = Page((UINT16)PageId);
    EXPECT_EQ(P->FormId, BlobForms[PageId]);
    EXPECT_TRUE(P->HiiHandle == Main || P->HiiHandle == Device) << "page " << PageId;
    // Every control points into its formset's package copy, at an opcode the
    // driver published.
    const host::SampleFormset *Published = Forms.Find(P->HiiHandle == Main ? "main" : "device");
    const UINT8 *Package = nullptr;
    for (UINTN Index = 0; Index + 1 < FormsetCount; Index++) {
      if (FormsetTable[Index].HiiHandle == P->HiiHandle) {
        Package = FormsetTable[Index].FormPackage;
      }
    }
    for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
      CONTROL_INFO *C = Control((UINT16)PageId, Index);
      EXPECT_EQ(C->HiiHandle, HandleOfPage(PageId));
      if (C->QuestionOpcode != nullptr && C->ControlType != CONTROL_TYPE_RULE) {
        size_t Offset = (size_t)(C->QuestionOpcode - Package);
        EXPECT_NE(std::find(Published->Offsets.begin(), Published->Offsets.end(), Offset), Published->Offsets.end());
      }
    }
  }
  for (UINTN PageId = BlobPages; PageId < TablePageCount(); PageId++) {
    EXPECT_NE(HandleOfPage(PageId), Main);
    EXPECT_NE(HandleOfPage(PageId), Device);
  }
  // User credential, RAID, front page and boot parse; the driver-health
  // formset (outside SendForm) and the foreign class do not count.
  EXPECT_EQ(DynamicPageCount, 4u);
  EXPECT_EQ(StoredDynamicPageCount(), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));

  PAGE_INFO *Menu = Page(0);
  const UINT32 *Offsets = PageControlOffsets(Menu);
  std::vector<UINT32> Zeros;
  std::vector<UINT16> Entries;
  for (UINT32 Index = 0; Index < Menu->ControlCount; Index++) {
    if (Offsets[Index] == 0) {
      Zeros.push_back(Index);
    } else {
      Entries.push_back(TablePageControl(Menu, Index)->DestinationPage);
    }
  }
  EXPECT_EQ(Zeros, (std::vector<UINT32>{0, 1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21}))
      << "the blob's first entry is the first record itself";
  ASSERT_EQ(Entries.size(), 10u);
  std::vector<UINT16> ExtraForms;
  for (size_t Index = 1; Index < 5; Index++) {
    ExtraForms.push_back(Page(Entries[Index])->FormId);
    EXPECT_EQ(HandleOfPage(Entries[Index]), Main);
  }
  EXPECT_EQ(ExtraForms, (std::vector<UINT16>{10002, 10014, 10016, 10017}));
  EXPECT_EQ(HandleOfPage(Entries[6]), HandleOf(Forms, "user credential")) << "the eighth entry";
  EXPECT_EQ(HandleOfPage(Entries[0]), Device);
  EXPECT_EQ(TablePageControl(Menu, 0)->HiiHandle, Main) << "the blob's first record names the main formset";
}

TEST_F(FormsetTableTest, AFormsetTheBlobDescribesWithAnotherLengthIsParsedFromItsIfr) {
  host::SampleForms Forms(Fw());
  UseSampleBlob();
  EFI_HII_HANDLE Main = HandleOf(Forms, "main");
  // The driver's new version of its formset: one statement more.
  std::vector<uint8_t> Package = Forms.Find("main")->FormPackage;
  std::vector<uint8_t> Changed(Package.begin(), Package.end() - 2);
  Changed.insert(Changed.end(), {EFI_IFR_FORM_OP, 0x80 | 6, 0x99, 0x27, 1, 0});
  Changed.insert(Changed.end(), {EFI_IFR_TEXT_OP, 8, 1, 0, 1, 0, 0, 0});
  Changed.insert(Changed.end(), {EFI_IFR_END_OP, 2, EFI_IFR_END_OP, 2});
  uint32_t Length = (uint32_t)Changed.size();
  std::memcpy(Changed.data(), &Length, 3);
  ASSERT_EQ(Forms.MainDriver().Update(Main, host::IfrBuilder::PackageList(TestFormsetGuid(0xEE), {Changed})),
            EFI_SUCCESS);

  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  size_t BlobMainPages = 0, LiveMainPages = 0;
  for (UINTN PageId = 1; PageId < BlobPageList->Count; PageId++) {
    PAGE_INFO *P = Page((UINT16)PageId);
    if (P->HiiHandle == nullptr) {
      BlobMainPages++;
      for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
        EXPECT_EQ(Control((UINT16)PageId, Index)->QuestionOpcode, nullptr) << "no blob offset is left as a pointer";
      }
    }
  }
  for (UINTN PageId = BlobPageList->Count; PageId < TablePageCount(); PageId++) {
    LiveMainPages += HandleOfPage(PageId) == Main ? 1 : 0;
  }
  EXPECT_EQ(BlobMainPages, 6u) << "the blob's pages keep their ids, without a handle";
  EXPECT_EQ(LiveMainPages, 7u);
  EXPECT_EQ(DynamicPageCount, 5u);
}

TEST_F(FormsetTableTest, ARebuildGivesTheSameTablesAndLeavesTheBlobAsItWas) {
  host::SampleForms Forms(Fw());
  UseSampleBlob();
  std::vector<uint8_t> Blob = Blob_;
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  EXPECT_EQ(Fw().hii().NotifyFunctions().size(), 3u);
  std::vector<uint8_t> First = Snapshot();

  FreeFormsetTables();
  EXPECT_EQ(Blob_, Blob) << "the blob is never patched";
  EXPECT_EQ(PageList, BlobPageList);
  EXPECT_EQ(VariableList, BlobVariableList);
  EXPECT_EQ(PageIdList, BlobPageIdList);
  EXPECT_EQ(SetupDataBlob, Blob_.data());
  EXPECT_TRUE(Fw().hii().NotifyFunctions().empty());

  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  EXPECT_EQ(Snapshot(), First);
  // A build over a build frees the first one itself.
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  EXPECT_EQ(Snapshot(), First);
  EXPECT_EQ(Fw().hii().NotifyFunctions().size(), 3u);
}

TEST_F(FormsetTableTest, WhileSendFormRunsOnlyItsHandlesAreListed) {
  host::SampleForms Forms(Fw());
  EFI_HII_HANDLE Handles[] = {HandleOf(Forms, "device"), HandleOf(Forms, "raid")};
  SendFormHandles = Handles;
  SendFormHandleCount = 2;
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  ASSERT_EQ(FormsetCount, 3u);
  EXPECT_EQ(FormsetHandles[0], Handles[0]);
  EXPECT_EQ(FormsetHandles[1], Handles[1]);
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    EFI_HII_HANDLE Handle = HandleOfPage(PageId);
    EXPECT_TRUE(Handle == Handles[0] || Handle == Handles[1]);
  }
}

TEST_F(FormsetTableTest, ARegistrationThatFailsIsTakenBackAndTheBlobStaysCurrent) {
  host::SampleForms Forms(Fw());
  UseSampleBlob();
  Fw().faults().Fail("RegisterPackageNotify", EFI_OUT_OF_RESOURCES, 1);
  EXPECT_EQ(BuildFormsetTable(), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(Fw().hii().NotifyFunctions().empty()) << "the first registration was undone";
  EXPECT_EQ(PageList, BlobPageList);
  EXPECT_EQ(FormsetTable, nullptr);
}

// ---- Run-time notifications -----------------------------------------------------------------------

// Three forms: the first links to the second and the third, the third back
// to the second.  ExtraText adds a statement to the second form.
host::IfrBuilder LinkedFormset(uint8_t Tag, bool ExtraText) {
  host::IfrBuilder B;
  B.FormSet(TestFormsetGuid(Tag), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 8, "Linked");
  B.Form(1, 1);
  host::IfrQuestion Link;
  Link.Prompt = 1;
  B.Ref(Link, 2);
  B.Ref(Link, 3);
  B.Close();
  B.Form(2, 1);
  host::IfrQuestion Value;
  Value.Prompt = 1;
  Value.QuestionId = 1;
  Value.VarStoreId = 1;
  B.Numeric(Value, EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  if (ExtraText) {
    B.Text(1);
  }
  B.Close();
  B.Form(3, 1);
  B.Ref(Link, 2);
  B.Close();
  B.Close();
  return B;
}

class NotificationTest : public FormsetTableTest {
 protected:
  void SetUp() override {
    FormsetTableTest::SetUp();
    Handle_ = Publish(LinkedFormset(1, false), 1);
    ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
    ASSERT_EQ(TablePageCount(), 4u);
  }
  UINT16 PageOfForm(UINT16 FormId) {
    UINT16 Found = 0;
    for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
      if (HandleOfPage(PageId) == Handle_ && Page((UINT16)PageId)->FormId == FormId) {
        Found = (UINT16)PageId;
      }
    }
    return Found;
  }
  std::vector<UINT16> Links(UINT16 FormId) {
    std::vector<UINT16> Destinations;
    PAGE_INFO *P = Page(PageOfForm(FormId));
    for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
      if (Control(P->PageId, Index)->ControlType == CONTROL_TYPE_REF) {
        Destinations.push_back(Control(P->PageId, Index)->DestinationPage);
      }
    }
    return Destinations;
  }
  EFI_HII_HANDLE Handle_ = nullptr;
};

TEST_F(NotificationTest, AnUpdateWithTheSameFormsGivesThePagesTheirIdsBack) {
  Update(Handle_, LinkedFormset(1, false));
  EXPECT_EQ(PackageNotificationCount(), 2u) << "REMOVE, then ADD: only queued";
  EXPECT_EQ(HandleOfPage(1), Handle_) << "nothing is applied before the main loop's turn";
  ApplyPackageNotifications();

  EXPECT_EQ(PackageNotificationCount(), 0u);
  EXPECT_EQ(NotificationsPending, 0);
  ASSERT_EQ(TablePageCount(), 4u);
  EXPECT_EQ(PageOfForm(1), 1);
  EXPECT_EQ(PageOfForm(2), 2);
  EXPECT_EQ(PageOfForm(3), 3);
  EXPECT_EQ(Links(1), (std::vector<UINT16>{2, 3}));
  EXPECT_EQ(Links(3), (std::vector<UINT16>{2}));
  EXPECT_EQ(Page(2)->ControlCount, 1u);
  EXPECT_EQ(DynamicPageCount, 1u);
}

TEST_F(NotificationTest, AFormWithOneControlMoreBecomesANewPageAndItsLinksFollow) {
  Update(Handle_, LinkedFormset(1, true));
  ApplyPackageNotifications();

  ASSERT_EQ(TablePageCount(), 5u);
  EXPECT_EQ(PageOfForm(1), 1);
  EXPECT_EQ(PageOfForm(3), 3);
  EXPECT_EQ(PageOfForm(2), 4) << "appended";
  EXPECT_EQ(Page(4)->ControlCount, 2u);
  EXPECT_EQ(HandleOfPage(2), PAGE_HANDLE_REMOVED) << "the old slot is given up";
  EXPECT_EQ(Links(1), (std::vector<UINT16>{4, 3}));
  EXPECT_EQ(Links(3), (std::vector<UINT16>{4}));
}

// What the compaction of the queue leaves to apply.
TEST_F(NotificationTest, SupersededNotificationsAreDroppedBeforeTheQueueIsApplied) {
  // A package list that comes and goes before the queue is applied.
  EFI_HII_HANDLE Passing = Publish(LinkedFormset(2, false), 2);
  ASSERT_EQ(Driver().Unpublish(Passing), EFI_SUCCESS);
  // Two updates of the formset: only the last one counts.
  Update(Handle_, LinkedFormset(1, true));
  Update(Handle_, LinkedFormset(1, false));
  EXPECT_EQ(PackageNotificationCount(), 6u);
  ProcessPackageNotifications();
  EXPECT_EQ(PackageNotificationCount(), 2u);

  ApplyPackageNotifications();
  EXPECT_EQ(FormsetCount, 2u) << "the passing formset never joined";
  ASSERT_EQ(TablePageCount(), 4u);
  EXPECT_EQ(Page(2)->ControlCount, 1u) << "the last content";
  EXPECT_EQ(PageOfForm(2), 2);
}

TEST_F(NotificationTest, ANewFormsetIsAppendedAndARemovedOneKeepsItsSlotsUntilTheTurnEnds) {
  EFI_HII_HANDLE Added = Publish(LinkedFormset(3, false), 3);
  ApplyPackageNotifications();
  EXPECT_EQ(FormsetCount, 3u);
  EXPECT_EQ(FormsetHandles[1], Added);
  ASSERT_EQ(TablePageCount(), 7u);
  EXPECT_EQ(HandleOfPage(4), Added);
  EXPECT_EQ(DynamicPageCount, 2u);

  ASSERT_EQ(Driver().Unpublish(Added), EFI_SUCCESS);
  ApplyPackageNotifications();
  EXPECT_EQ(RunTimeAddPending, 1) << "a following ADD could take the slots back";
  EXPECT_EQ(HandleOfPage(4), PAGE_HANDLE_KEPT_SLOT);
  for (UINT32 Index = 0; Index < Page(4)->ControlCount; Index++) {
    EXPECT_EQ(Control(4, Index)->HiiHandle, nullptr) << "freed for reuse";
  }
  EXPECT_EQ(DynamicPageCount, 1u);
  EXPECT_EQ(FinishFormsetUpdate(), EFI_SUCCESS);
  EXPECT_EQ(HandleOfPage(4), PAGE_HANDLE_REMOVED);
  EXPECT_EQ(RunTimeAddPending, 0);
}

TEST_F(FormsetTableTest, ARemovalOutsideTheTableIsDroppedAndTheCountNeverGoesBelowZero) {
  host::SampleForms Forms(Fw());
  UseSampleBlob();
  EFI_HII_HANDLE Main = HandleOf(Forms, "main");
  SendFormHandles = &Main;
  SendFormHandleCount = 1;
  ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
  SendFormHandles = nullptr;
  SendFormHandleCount = 0;
  EXPECT_EQ(DynamicPageCount, 0u) << "the main formset comes from the blob";
  std::vector<EFI_HII_HANDLE> Before = PageHandles();

  ASSERT_EQ(Forms.Raid().Access().Unpublish(HandleOf(Forms, "raid")), EFI_SUCCESS);
  ApplyPackageNotifications();
  EXPECT_EQ(PageHandles(), Before);

  ASSERT_EQ(Forms.MainDriver().Unpublish(Main), EFI_SUCCESS);
  ApplyPackageNotifications();
  EXPECT_EQ(DynamicPageCount, 0u);
  EXPECT_EQ(StoredDynamicPageCount(), (std::vector<uint8_t>(8, 0)));
}

}  // namespace
}  // namespace testing_support
