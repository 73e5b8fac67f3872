// The setup-data blob of a damaged firmware file: found in the driver's own
// file, checked, its lists set up, and read by everything that reads it:
// the page, control, variable and formset-identity look-ups, the package
// lengths, the restricted pages, the defaults fill and the variable cache.
#include "FuzzPlatform.h"
#include "browser/records/Tables.h"
#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/fv/FirmwareVolumes.h"

namespace {

// The board whose volume holds the driver's file, made once before the
// first session.
host::SampleBoard &Board() {
  static host::SampleBoard *Made = [] {
    host::SampleBoardOptions Options;
    Options.DriverFile = false;
    Options.GuiResources = false;
    Options.Forms = false;
    Options.DefaultsStores = false;
    return new host::SampleBoard(fuzz::SharedPlatform(), _ModuleEntryPoint, Options);
  }();
  return *Made;
}

void ReadEverything() {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == nullptr) {
      continue;
    }
    IsPageRestricted((UINT16)PageId);
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      (void)*(volatile UINT32 *)&Control->Flags;
    }
    PAGE_ID_INFO *Identity = TablePageIdInfo(Page->PageIdIndex);
    if (Identity != nullptr) {
      (void)*(volatile UINT16 *)&Identity->Class;
    }
    UINT32 Length;
    GetBlobFormPackageLength(Page->PageIdIndex, &Length);
  }
  for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
    (void)*(volatile UINT16 *)&TableVariable(Index)->Size;
  }
  for (UINTN Index = 0; PageIdList != nullptr && Index < PageIdList->Count; Index++) {
    (void)*(volatile UINT16 *)&TablePageIdInfo(Index)->SubClass;
  }
  if (LoadDefaultCaches() == EFI_SUCCESS) {
    BuildVariableCache(gStdDefaultsCache);
  }
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  Parts.Gap = 8;
  Parts.PageIds.resize(2);
  Parts.FormPackageLengths = {0x100};
  return fuzz::Seeds{{"sample-board", host::SampleSetupDataBlob()},
                     {"engine-variables", host::WriteSetupDataBlob(host::EngineVariablesBlobParts())},
                     {"with-gaps", host::WriteSetupDataBlob(Parts)},
                     {"empty", host::BuildEmptySetupDataBlob()}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  host::SampleBoard &Sample = Board();
  fuzz::Session Session;
  std::vector<uint8_t> Blob(Data, Data + Size);
  Sample.MainVolume().AddFile(
      {host::SampleBoard::kDriverFileGuid,
       EFI_FV_FILETYPE_DRIVER,
       {{EFI_SECTION_FREEFORM_SUBTYPE_GUID, Blob, host::kSetupDataBlobGuid, {}}}});
  if (LocateSetupDataBlob(Sample.DriverImage()) == EFI_SUCCESS && ParseSetupDataBlob() != nullptr) {
    ReadEverything();
  }
  Sample.MainVolume().RemoveFile(host::SampleBoard::kDriverFileGuid);
  return 0;
}
