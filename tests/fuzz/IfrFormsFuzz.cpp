// HII package lists as a hostile driver publishes them: each form package is
// parsed into the working lists, the lists become the current tables, the
// defaults and the variable cache are built over the varstores (read through
// the driver's ConfigAccess), and every control's condition, options and
// checks are evaluated.
#include <cstring>

#include "FuzzPlatform.h"
#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleForms.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"

namespace {

const EFI_GUID kPathGuid = {0x2C4E6A8B, 0x1D3F, 0x4B5A, {0x9C, 0x7E, 0x0F, 0x21, 0x43, 0x65, 0x87, 0xA9}};
// The engine's own variables stand before the formsets' in the list.
constexpr int kEngineVariables = 55;

// Private copies of the form packages of a package list, each in a buffer
// of exactly its size.
std::vector<std::vector<uint8_t>> FormPackages(const std::vector<uint8_t> &List) {
  std::vector<std::vector<uint8_t>> Forms;
  size_t Offset = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
  while (Offset + 4 <= List.size()) {
    uint32_t Header;
    std::memcpy(&Header, &List[Offset], 4);
    size_t Length = Header & 0xFFFFFF;
    uint8_t Type = (uint8_t)(Header >> 24);
    if (Length < 4 || Length > List.size() - Offset || Type == EFI_HII_PACKAGE_END) {
      break;
    }
    if (Type == EFI_HII_PACKAGE_FORMS) {
      Forms.emplace_back(List.begin() + (ptrdiff_t)Offset, List.begin() + (ptrdiff_t)(Offset + Length));
    }
    Offset += Length;
  }
  return Forms;
}

void EvaluateControls() {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == nullptr) {
      continue;
    }
    CurrentPageIndex = (UINT32)PageId;
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      GetControlCondition(Control);
      // The widths and offsets the controls' data take, the options of a
      // list among them.
      OrderedListWidth(Control, FALSE);
      OrderedListWidth(Control, TRUE);
      ControlValueWidth(Control);
      ControlVarOffset(Control);
      UINT8 *Special = nullptr;
      GetConditionTestValue(Control, &Special);
      IfrGetVarOffset(Control->QuestionOpcode);
      IfrGetStorageWidth(Control->QuestionOpcode);
    }
    ReportInconsistentControl(Page);
  }
  ReportNoSubmitControl();
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  fuzz::Seeds Seeds;
  host::Firmware Fw;
  host::InstallStandardPlatform(Fw);
  host::SampleForms Forms(Fw);
  for (const host::SampleFormset &Formset : Forms.Formsets()) {
    if (const std::vector<uint8_t> *List = Fw.hii().PackageList(Formset.HiiHandle)) {
      Seeds["sample-" + Formset.Name] = *List;
    }
  }
  // A small formset of every condition kind over one question.
  host::IfrBuilder B;
  const EFI_GUID Formset = {0x7E1D0C4B, 0x2A3B, 0x4C5D, {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0x01}};
  B.FormSet(Formset, 1, 1);
  B.Varstore(kPathGuid, 1, 16, "Setup");
  B.Form(1, 1);
  host::IfrQuestion Q;
  Q.Prompt = 1;
  Q.QuestionId = 1;
  Q.VarStoreId = 1;
  B.OneOf(Q, EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(1, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  B.InconsistentIf(1);
  B.Expr().EqIdVal(1, 2);
  B.Close();
  B.Close();
  B.SuppressIf();
  B.Expr().EqIdVal(1, 1);
  B.GrayOutIf();
  B.Expr().QuestionRef1(1).Uint8(2).Op(EFI_IFR_EQUAL_OP);
  B.Text(1);
  B.Close();
  B.Close();
  B.Subtitle(1, 0, 0, true);
  B.Text(1);
  B.Close();
  B.Close();
  B.Close();
  Seeds["conditions"] = host::IfrBuilder::PackageList(
      Formset, {B.FormPackage(), host::IfrBuilder::StringPackage("en-US", {{1, u"Test"}})});
  return Seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < sizeof(EFI_HII_PACKAGE_LIST_HEADER)) {
    return 0;
  }
  fuzz::Session Session;
  {
    host::ConfigAccessDriver Driver(Session.Fw(), kPathGuid);
    std::vector<uint8_t> List(Data, Data + Size);
    // The database takes the list's length from its header.
    uint32_t Length = (uint32_t)Size;
    std::memcpy(&List[offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength)], &Length, sizeof(Length));
    EFI_HII_HANDLE Handle = Driver.Publish(List);
    if (Handle != nullptr) {
      VARIABLE_INFO Placeholder = {};
      for (int Index = 0; Index < kEngineVariables; Index++) {
        AddVariableRecord(&Placeholder);
      }
      std::vector<std::vector<uint8_t>> Forms = FormPackages(*Session.Fw().hii().PackageList(Handle));
      for (std::vector<uint8_t> &Form : Forms) {
        FORMSET_INFO Info = {};
        Info.FormPackage = Form.data();
        Info.HiiHandle = Handle;
        ParseFormPackage(&Info);
      }
      if (!EFI_ERROR(FinishPageIdList()) && !EFI_ERROR(FinishVariableList()) && !EFI_ERROR(FinishPageList())) {
        LoadDefaultCaches();
        BuildVariableCache(gStdDefaultsCache);
        EvaluateControls();
      }
    }
  }
  return 0;
}
