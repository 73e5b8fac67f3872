/*
 * Turns the parser's global working lists into the parts of a setup-data blob. Variables, page
 * identities, pages and controls are copied in list order, and handles and pointers are replaced
 * in the copies, so the working lists stay as they were. It must run after parsing and before the
 * lists are freed, while the form packages the controls point into still exist.
 */
#include "host/blobgen/BlobParts.h"

#include <cstring>

#include "browser/parser/ParserLists.h"

namespace host {

namespace {

// The menu formset's package: the package header and a FORM_SET before the
// first menu REF, then 15 bytes per REF.
constexpr size_t kMenuRefFirst = 27;
constexpr size_t kMenuRefSize = 15;

// The package header starts with a 24-bit little-endian length: bytes 34 12 00 (hex) give 0x1234,
// or 4660.
uint32_t PackageLength(const std::vector<uint8_t> &Package) {
  return (uint32_t)Package[0] | ((uint32_t)Package[1] << 8) | ((uint32_t)Package[2] << 16);
}

}  // namespace

SetupDataBlobParts BlobPartsFromWorkingLists(const std::vector<BlobFormset> &Formsets, const EFI_GUID &MenuFormset) {
  SetupDataBlobParts Parts;
  Parts.MenuFormsetGuid = MenuFormset;
  for (UINT32 Index = 0; Index < WorkingVariableCount(); Index++) {
    VARIABLE_INFO Record = *WorkingVariable(Index);
    Record.HiiHandle = nullptr;
    Parts.Variables.push_back(Record);
  }
  for (UINT32 Index = 0; Index < WorkingPageIdCount(); Index++) {
    const PAGE_ID_INFO *Identity = WorkingPageIdInfo(Index);
    Parts.PageIds.push_back(*Identity);
    // Identity 0 is the menu's and gets no length, so FormPackageLengths[i] belongs to PageIds[i +
    // 1].
    if (Index == 0) {
      continue;
    }
    uint32_t Length = 0;
    for (const BlobFormset &Set : Formsets) {
      // The formset GUID follows the 4-byte package header and the 2-byte opcode header. Without a
      // match the length stays 0.
      if (std::memcmp(Set.FormPackage->data() + 6, &Identity->FormsetGuid, sizeof(EFI_GUID)) == 0) {
        Length = PackageLength(*Set.FormPackage);
      }
    }
    Parts.FormPackageLengths.push_back(Length);
  }

  // Pages: the menu page, then the parser's pages without their handles.
  std::vector<uint8_t> MenuPage(PAGE_INFO_MIN_SIZE, 0);
  if (MenuPageRecord != nullptr) {
    MenuPage.assign((uint8_t *)MenuPageRecord, (uint8_t *)MenuPageRecord + MenuPageRecordUsed);
    // Only the used bytes were copied; this brings the record to the full size for its control
    // count, zero-filled where it grows.
    MenuPage.resize(PageRecordSize(MenuPageRecord->ControlCount), 0);
  }
  Parts.Pages.push_back(MenuPage);
  // Starts at 1 because the menu page above already took place 0.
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
    const BlobFormset *Owner = nullptr;
    for (const BlobFormset &Set : Formsets) {
      if (Set.HiiHandle == Control->HiiHandle) {
        Owner = &Set;
      }
    }
    if (Owner != nullptr) {
      UINT8 *Package = (UINT8 *)Owner->FormPackage->data();
      UINT8 *Opcode = Control->QuestionOpcode;
      UINT8 *Opener = Control->ConditionOpener;
      // Both values are worked out from the live pointers before the fields holding them are
      // overwritten below.
      UINT64 OpcodeOffset = BlobQuestionOffset(Package, Opcode);
      INT64 OpenerValue = BlobOpenerValue(Package, Opcode, Opener);
      if (Opcode == nullptr && Control->ControlType == CONTROL_TYPE_REF && Control->DestinationPage != 0) {
        // A menu entry: the formset table's menu REF of this position.
        OpcodeOffset = kMenuRefFirst + kMenuRefSize * MenuRef++;
      }
      // The 64-bit offset is stored in the bytes of the pointer field itself, so the record keeps
      // its layout.
      std::memcpy(&Control->QuestionOpcode, &OpcodeOffset, sizeof(OpcodeOffset));
      std::memcpy(&Control->ConditionOpener, &OpenerValue, sizeof(OpenerValue));
      Control->HiiHandle = nullptr;
    }
    // Records start at aligned offsets, so the size is rounded up: with an alignment of 8, 50
    // would become 56. The mask needs a power of two.
    Offset += (Size + CONTROL_RECORD_ALIGNMENT - 1) & ~(size_t)(CONTROL_RECORD_ALIGNMENT - 1);
  }
  return Parts;
}

}  // namespace host
