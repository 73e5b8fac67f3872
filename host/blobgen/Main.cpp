// setup-blobgen: the build tool of the sample board's setup data.  It runs
// the engine's own IFR parser over the board's main and device formsets, on
// a variable list that starts with the engine's own variables, and writes
// the parser's lists in the blob's layout:
//   setup-blobgen OUTPUT_FILE
// The records are stored as the blob keeps them: question opcodes as
// offsets in their form package, condition openers as distances, no HII
// handles (the formset table gives them back when it takes the pages).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/board/SampleForms.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/gui/PngFiles.h"

namespace {

// The formsets the blob describes.
const char *const kBlobFormsets[] = {"main", "device"};
// The menu formset's package: the package header and a FORM_SET before the
// first menu REF, then 15 bytes per REF.
constexpr size_t kMenuRefFirst = 27;
constexpr size_t kMenuRefSize = 15;

struct Formset {
  std::vector<uint8_t> Package;
  FORMSET_INFO Info{};
};

uint32_t PackageLength(const std::vector<uint8_t> &Package) {
  return (uint32_t)Package[0] | ((uint32_t)Package[1] << 8) | ((uint32_t)Package[2] << 16);
}

void Fail(const char *What) {
  std::fprintf(stderr, "setup-blobgen: %s\n", What);
  std::exit(1);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: setup-blobgen OUTPUT_FILE\n");
    return 2;
  }
  host::Firmware Platform;
  host::InstallStandardPlatform(Platform);
  gST = Platform.SystemTable();
  gBS = Platform.BootServices();
  gRT = Platform.RuntimeServices();
  if (EFI_ERROR(LocateHiiProtocols())) {
    Fail("no HII protocols");
  }
  host::SampleForms Forms(Platform);

  // The blob's lists start with the engine's variables and the menu
  // formset's identity, as the formset table will copy them back.
  for (const VARIABLE_INFO &Record : host::EngineVariableRecords()) {
    if (EFI_ERROR(AddVariableRecord(&Record))) {
      Fail("cannot add the engine's variables");
    }
  }
  PAGE_ID_INFO Menu{};
  Menu.FormsetGuid = host::kSampleMenuFormsetGuid;
  if (EFI_ERROR(AddPageIdRecord(&Menu))) {
    Fail("cannot add the menu identity");
  }

  std::vector<Formset> Parsed(sizeof(kBlobFormsets) / sizeof(kBlobFormsets[0]));
  std::map<EFI_HII_HANDLE, Formset *> ByHandle;
  for (size_t Index = 0; Index < Parsed.size(); Index++) {
    const host::SampleFormset *Sample = Forms.Find(kBlobFormsets[Index]);
    if (Sample == nullptr) {
      Fail("a formset of the blob is missing");
    }
    Parsed[Index].Package = Sample->FormPackage;
    Parsed[Index].Info.FormPackage = Parsed[Index].Package.data();
    Parsed[Index].Info.HiiHandle = Sample->HiiHandle;
    ByHandle[Sample->HiiHandle] = &Parsed[Index];
    if (EFI_ERROR(ParseFormPackage(&Parsed[Index].Info))) {
      Fail("a formset of the blob does not parse");
    }
  }

  host::SetupDataBlobParts Parts;
  Parts.MenuFormsetGuid = host::kSampleMenuFormsetGuid;
  for (UINT32 Index = 0; Index < WorkingVariableCount(); Index++) {
    VARIABLE_INFO Record = *WorkingVariable(Index);
    Record.HiiHandle = nullptr;
    Parts.Variables.push_back(Record);
  }
  for (UINT32 Index = 0; Index < WorkingPageIdCount(); Index++) {
    const PAGE_ID_INFO *Identity = WorkingPageIdInfo(Index);
    Parts.PageIds.push_back(*Identity);
    if (Index == 0) {
      continue;
    }
    uint32_t Length = 0;
    for (const Formset &Set : Parsed) {
      if (std::memcmp(Set.Package.data() + 6, &Identity->FormsetGuid, sizeof(EFI_GUID)) == 0) {
        Length = PackageLength(Set.Package);
      }
    }
    Parts.FormPackageLengths.push_back(Length);
  }

  // Pages: the menu page, then the parser's pages without their handles.
  std::vector<uint8_t> MenuPage(PAGE_INFO_MIN_SIZE, 0);
  if (MenuPageRecord != nullptr) {
    MenuPage.assign((uint8_t *)MenuPageRecord, (uint8_t *)MenuPageRecord + MenuPageRecordUsed);
    MenuPage.resize(PageRecordSize(MenuPageRecord->ControlCount), 0);
  }
  Parts.Pages.push_back(MenuPage);
  for (UINT32 Index = 1; Index < WorkingPageCount(); Index++) {
    PAGE_INFO *Page = WorkingPage(Index);
    std::vector<uint8_t> Record((uint8_t *)Page, (uint8_t *)Page + PageRecordSize(Page->ControlCount));
    ((PAGE_INFO *)Record.data())->HiiHandle = nullptr;
    Parts.Pages.push_back(Record);
  }

  // Controls, in the area's order, pointers made offsets.
  Parts.ControlArea.assign(ControlList.Buffer, ControlList.Buffer + ControlList.Used);
  size_t MenuRef = 0;
  for (size_t Offset = 0; Offset + CONTROL_INFO_HEAD_SIZE <= Parts.ControlArea.size();) {
    CONTROL_INFO *Control = (CONTROL_INFO *)(Parts.ControlArea.data() + Offset);
    size_t Size = ControlInfoSize(Control);
    auto Owner = ByHandle.find(Control->HiiHandle);
    if (Owner != ByHandle.end()) {
      UINT8 *Package = Owner->second->Package.data();
      UINT8 *Opcode = Control->QuestionOpcode;
      UINT8 *Opener = Control->ConditionOpener;
      UINT64 OpcodeOffset = BlobQuestionOffset(Package, Opcode);
      INT64 OpenerValue = BlobOpenerValue(Package, Opcode, Opener);
      if (Opcode == nullptr && Control->ControlType == CONTROL_TYPE_REF && Control->DestinationPage != 0) {
        // A menu entry: the formset table's menu REF of this position.
        OpcodeOffset = kMenuRefFirst + kMenuRefSize * MenuRef++;
      }
      std::memcpy(&Control->QuestionOpcode, &OpcodeOffset, sizeof(OpcodeOffset));
      std::memcpy(&Control->ConditionOpener, &OpenerValue, sizeof(OpenerValue));
      Control->HiiHandle = nullptr;
    }
    Offset += (Size + CONTROL_RECORD_ALIGNMENT - 1) & ~(size_t)(CONTROL_RECORD_ALIGNMENT - 1);
  }

  std::vector<uint8_t> Blob = host::WriteSetupDataBlob(Parts);
  FreeWorkingLists();
  if (!host::WriteHostFile(argv[1], Blob)) {
    Fail("cannot write the output file");
  }
  std::printf("setup-blobgen: %zu pages, %zu variables, %zu formset identities\n", Parts.Pages.size(),
              Parts.Variables.size(), Parts.PageIds.size());
  return 0;
}
