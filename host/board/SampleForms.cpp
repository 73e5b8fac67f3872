/*
 * Builds the sample formsets and publishes them with their strings. The main formset covers many
 * kinds of questions, conditions and stores, the device formset is the target of two of its links,
 * and a table adds small one-text formsets and the RAID driver. Apart from the RAID one, each goes
 * from an IfrBuilder through Publish into Formsets_, where Find looks it up by name. Forms,
 * questions, stores and strings refer to each other by number, so a changed id has to be changed
 * wherever it is used.
 */
#include "host/board/SampleForms.h"

#include <cstring>
#include <map>

#include "guid/BoardVariables.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePathToText.h"
#include "host/ifr/IfrBuilder.h"

namespace host {

const EFI_GUID SampleForms::kMainFormsetGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
const EFI_GUID SampleForms::kDeviceFormsetGuid = {
    0x3C5A9E21, 0x7B4D, 0x4F10, {0xA2, 0x6B, 0x51, 0x0C, 0x9D, 0x2E, 0x73, 0x48}};
const EFI_GUID SampleForms::kSetupStoreGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
const EFI_GUID SampleForms::kEfiStoreGuid = {
    0x8D2F7C60, 0x15AB, 0x4E93, {0xB0, 0x4C, 0x6A, 0x1E, 0x2D, 0x93, 0x58, 0x07}};
const EFI_GUID SampleForms::kNameValueStoreGuid = {
    0x61E4B09D, 0x3A72, 0x48C5, {0x9F, 0x13, 0x0B, 0x7D, 0x24, 0xE6, 0x8A, 0x51}};
namespace {

const EFI_GUID kMainPathGuid = {0x2A64D1F0, 0x9C3E, 0x4B57, {0x8E, 0x21, 0x4D, 0x90, 0x6B, 0x1A, 0xC3, 0x7F}};
const EFI_GUID kDevicePathGuid = {0x5E0B7A93, 0x2D41, 0x4C6E, {0x91, 0x8A, 0x37, 0xF2, 0x0C, 0x65, 0xB4, 0xD8}};
const EFI_GUID kMainListGuid = {0x0B7E4C12, 0x6F35, 0x4A89, {0xB3, 0x5D, 0x82, 0x1C, 0xE0, 0x47, 0x9A, 0x66}};
const EFI_GUID kDeviceListGuid = {0x4F81C2A7, 0x1E6B, 0x4D03, {0x8C, 0x97, 0x2B, 0x5A, 0x70, 0xD1, 0x3E, 0x84}};
const EFI_GUID kRefreshGroupGuid = {0x9A3D5B70, 0x4C28, 0x4E1F, {0xA6, 0x0B, 0x7E, 0x95, 0x13, 0xC2, 0xD8, 0x4A}};
const EFI_GUID kFrontPageFormsetGuid = {0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};
const EFI_GUID kBootFormsetGuid = {0x80E1202E, 0x2697, 0x4264, {0x9C, 0xC9, 0x80, 0x76, 0x2C, 0x3E, 0x58, 0x63}};
const EFI_GUID kForeignClassGuid = {0x6B1F9E3C, 0x0A2D, 0x47B8, {0x95, 0x4E, 0xC1, 0x38, 0x7D, 0x02, 0xAF, 0x61}};

// String tokens of the sample packages.
enum : EFI_STRING_ID {
  // All sample packages share this numbering, and each holds only the tokens its forms use. The
  // device package, for instance, has sModeOff as 19 without the tokens before it.
  sTitle = 1, sHelp, sMain, sAdvanced, sSecurity, sMapped, sHiddenA, sHiddenB, sInfo, sVersion,
  sDate, sTime, sToAdvanced, sToSecurity, sToDevice, sToDeviceByPath, sStoredRef, sMode, sModeOff, sModeOn,
  sModeAuto, sTurbo, sFanLevel, sTooHigh, sCannotSave, sPassword, sOwner, sBootOrder, sFirst, sSecond,
  sThird, sApply, sConfig, sReset, sSpeed, sSpeedName, sModeName, sCounter, sWatched, sEfiValue,
  sDevice, sDeviceOption, sDevicePath, sLink, sHealth, sCredential, sForeign, sFront, sBoot,
  sLast
};

// The device path is passed in because it is known only at run time; the link by path in form
// 10001 refers to it through sDevicePath. The texts "Speed" and "Mode" are also the names under
// which the name/value store keeps its values.
std::map<EFI_STRING_ID, std::u16string> MainStrings(const std::u16string &DevicePathText) {
  return {{sTitle, u"Sample Setup"},      {sHelp, u"Sample board setup"},  {sMain, u"Main"},
          {sAdvanced, u"Advanced"},        {sSecurity, u"Security"},        {sMapped, u"Mapped Form"},
          {sHiddenA, u"Hidden A"},         {sHiddenB, u"Hidden B"},         {sInfo, u"Board information"},
          {sVersion, u"Version 1.0"},      {sDate, u"System Date"},         {sTime, u"Alarm Time"},
          {sToAdvanced, u"Advanced Settings"}, {sToSecurity, u"Security Settings"},
          {sToDevice, u"Device Settings"}, {sToDeviceByPath, u"Device Settings (by path)"},
          {sStoredRef, u"Stored Link"},    {sMode, u"Operating Mode"},      {sModeOff, u"Off"},
          {sModeOn, u"On"},                {sModeAuto, u"Auto"},            {sTurbo, u"Turbo"},
          {sFanLevel, u"Fan Level"},       {sTooHigh, u"Fan level too high"}, {sCannotSave, u"Cannot save"},
          {sPassword, u"Administrator Password"}, {sOwner, u"Owner Name"}, {sBootOrder, u"Boot Order"},
          {sFirst, u"First"},              {sSecond, u"Second"},            {sThird, u"Third"},
          {sApply, u"Apply Now"},
          {sConfig, u"GUID=00&NAME=00&PATH=00"},
          {sReset, u"Load Defaults"},      {sSpeed, u"Link Speed"},         {sSpeedName, u"Speed"},
          {sModeName, u"Mode"},            {sCounter, u"Uptime Counter"},   {sWatched, u"Watched Value"},
          {sEfiValue, u"EFI Stored Value"}, {sDevicePath, DevicePathText},  {sLink, u"Link"}};
}

// Info depends on the kind of store: a byte offset for the buffer store 1, but a string token with
// the value's name for the name/value store 3. Store 0 means no storage.
IfrQuestion Question(EFI_STRING_ID Prompt, EFI_QUESTION_ID Id, EFI_VARSTORE_ID Store, uint16_t Info,
                     uint8_t Flags = 0) {
  IfrQuestion Q;
  Q.Prompt = Prompt;
  Q.Help = sHelp;
  Q.QuestionId = Id;
  Q.VarStoreId = Store;
  Q.VarStoreInfo = Info;
  Q.Flags = Flags;
  return Q;
}

// Form 10001 "Main": statements, date and time, links of every form.
void MainForm(IfrBuilder &B) {
  B.Form(10001, sMain);
  B.Subtitle(sInfo, 0, 0, true);
  B.Text(sVersion, sHelp);
  B.Close();
  // The storage flag takes the date from the system clock, so it names no store, while the time
  // below is kept in store 1 at offset 40.
  B.Date(Question(sDate, 0x100, 0, 0), QF_DATE_STORAGE_TIME);
  B.Time(Question(sTime, 0x101, 1, 40), QF_DATE_STORAGE_NORMAL);
  B.Ref(Question(sToAdvanced, 0x102, 0, 0), 10002);
  B.Ref2(Question(sToSecurity, 0x103, 0, 0), 10013, 0x301);
  B.Ref3(Question(sToDevice, 0x104, 0, 0), 1, 0, SampleForms::kDeviceFormsetGuid);
  B.Ref4(Question(sToDeviceByPath, 0x105, 0, 0), 1, 0, SampleForms::kDeviceFormsetGuid, sDevicePath);
  B.Ref5(Question(sStoredRef, 0x106, 1, 44));
  // The default is laid out as an EFI_HII_REF of 22 bytes: question id at 0, form id at 2, formset
  // GUID at 4, device path string at 20. Form 10002 is 0x2712, so bytes 2 and 3 become 0x12 and
  // 0x27; the question and path stay 0.
  std::vector<uint8_t> Target(22, 0);
  Target[2] = 10002 & 0xFF;
  Target[3] = 10002 >> 8;
  std::memcpy(Target.data() + 4, &SampleForms::kMainFormsetGuid, sizeof(EFI_GUID));
  B.DefaultBytes(0, EFI_IFR_TYPE_REF, Target);
  B.Close();
  B.Close();
}

// Form 10002 "Advanced": one question of every kind, defaults and conditions.
void AdvancedForm(IfrBuilder &B) {
  B.Form(10002, sAdvanced);
  // Rule 1 is true while the mode question 0x200 is anything but 2. The fan level below is grayed
  // out by it, so it can be changed only in mode 2, "Auto".
  B.Rule(1);
  B.Expr().EqIdVal(0x200, 2).Op(EFI_IFR_NOT_OP);
  B.Close();
  B.OneOf(Question(sMode, 0x200, 1, 0, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(sModeOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0);
  B.OneOfOption(sModeOn, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  B.SuppressIf();
  B.Expr().EqIdValList(0x205, {0, 1});
  B.OneOfOption(sModeAuto, EFI_IFR_OPTION_DEFAULT_MFG, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  B.Close();
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  B.Default(EFI_HII_DEFAULT_CLASS_MANUFACTURING, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  B.Close();
  B.Checkbox(Question(sTurbo, 0x201, 1, 1, EFI_IFR_FLAG_RESET_REQUIRED), EFI_IFR_CHECKBOX_DEFAULT, true);
  B.GuidOp(gIfrControlExtensionGuid);
  B.Close();
  B.GrayOutIf();
  B.Expr().RuleRef(1);
  B.Numeric(Question(sFanLevel, 0x202, 1, 2), EFI_IFR_TYPE_NUM_SIZE_16, 0, 100, 5, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 50);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 60);
  // The range lets the value go up to 100, but this check refuses it above 90: 95 is a valid step
  // and still brings up the sTooHigh message.
  B.InconsistentIf(sTooHigh);
  B.Expr().QuestionRef1(0x202).Uint8(90).Op(EFI_IFR_GREATER_THAN_OP);
  B.Close();
  // Expressions are in postfix order: value, 5, modulo, 0, not equal. 52 leaves 2 and blocks
  // saving, while 50 leaves 0 and passes.
  B.NoSubmitIf(sCannotSave);
  B.Expr().QuestionRef1(0x202).Uint8(5).Op(EFI_IFR_MODULO_OP).Op(EFI_IFR_ZERO_OP).Op(EFI_IFR_NOT_EQUAL_OP);
  B.Close();
  B.Close();
  B.Close();
  // Eight characters take 16 bytes, from offset 4 to 20, where the owner name starts. Its ten
  // characters end at 40, where form 10001 keeps the time, so neither text can grow without moving
  // what follows.
  B.Password(Question(sPassword, 0x203, 1, 4), 0, 8);
  B.String(Question(sOwner, 0x204, 1, 20), 0, 10);
  B.OrderedList(Question(sBootOrder, 0x205, 1, 48), 3);
  B.OneOfOption(sFirst, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  B.OneOfOption(sSecond, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  B.OneOfOption(sThird, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3);
  B.DefaultBytes(0, EFI_IFR_TYPE_BUFFER, {1, 2, 3});
  B.Close();
  B.SuppressIf();
  // The mode question offers 0, 1 and 2, so with any of these the comparison with 11 is false and
  // the action stays visible.
  B.Expr().EqIdVal(0x200, 11);
  B.Action(Question(sApply, 0x206, 0, 0, EFI_IFR_FLAG_CALLBACK), sConfig);
  B.Close();
  B.DisableIf();
  // Works out mode * 2 == 4, so the reset button is disabled in mode 2; mode 1 gives 2 and leaves
  // it enabled.
  B.Expr().QuestionRef1(0x200).Uint8(2).Op(EFI_IFR_MULTIPLY_OP).Uint8(4).Op(EFI_IFR_EQUAL_OP);
  B.ResetButton(sReset, sHelp, 0);
  B.Close();
  // The numerics written without a final true open no scope and take no Close. An extra one here
  // would end the form early.
  B.Numeric(Question(sSpeed, 0x207, 3, sSpeedName), EFI_IFR_TYPE_NUM_SIZE_16, 0, 1000, 10);
  B.Numeric(Question(sModeName, 0x208, 3, sModeName), EFI_IFR_TYPE_NUM_SIZE_8, 0, 3, 1);
  B.Numeric(Question(sCounter, 0x209, 1, 52), EFI_IFR_TYPE_NUM_SIZE_32, 0, 0xFFFFFFFF, 1, true);
  B.Refresh(2);
  B.Close();
  B.Numeric(Question(sWatched, 0x20A, 1, 56, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  B.RefreshId(kRefreshGroupGuid);
  B.Close();
  B.Numeric(Question(sEfiValue, 0x20B, 2, 0), EFI_IFR_TYPE_NUM_SIZE_32, 0, 0xFFFF, 1, true);
  // This default is an expression instead of a constant, and evaluates to 7. The four Close calls
  // end, in order, the value, the default, the numeric and the form.
  B.DefaultScoped(0);
  B.Value();
  B.Expr().Uint8(7);
  B.Close();
  B.Close();
  B.Close();
  B.Close();
}

// Form 10013 "Security": modal, locked.
void SecurityForm(IfrBuilder &B) {
  B.Form(10013, sSecurity);
  B.ModalTag();
  B.Text(sVersion, sHelp);
  B.Locked();
  // Question 0x301 is the one that the security link of form 10001 jumps to, so the id must stay
  // the same in both places.
  B.Numeric(Question(sFanLevel, 0x301, 1, 60), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  B.Close();
}

// Form map 10014 with the standard method and READ and WRITE expressions.
void MappedForm(IfrBuilder &B) {
  B.FormMap(10014, {{sMapped, gEfiHiiStandardFormGuid}});
  B.Numeric(Question(sCounter, 0x400, 1, 62), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  // The question's value comes from these expressions: a read takes the byte at offset 63 of store
  // 1 and adds 1, so a stored 4 reads as 5. The write expression puts the question's value into
  // that same byte.
  B.Read();
  B.Expr().Get(1, 63, EFI_IFR_TYPE_NUM_SIZE_8).Uint8(1).Op(EFI_IFR_ADD_OP);
  B.Close();
  B.Write();
  B.Expr().Op(EFI_IFR_THIS_OP).Set(1, 63, EFI_IFR_TYPE_NUM_SIZE_8);
  B.Close();
  B.Close();
  B.Close();
}

// The builder itself carries the result on: the constructor ignores the returned package, and
// Publish takes both the package and the offsets from the builder.
std::vector<uint8_t> MainFormPackage(IfrBuilder &B) {
  B.FormSet(SampleForms::kMainFormsetGuid, sTitle, sHelp);
  B.ClassGuid(1);
  B.SubClassGuid(0);
  B.DefaultStore(sTitle, EFI_HII_DEFAULT_CLASS_STANDARD);
  B.DefaultStore(sTitle, EFI_HII_DEFAULT_CLASS_MANUFACTURING);
  B.Varstore(SampleForms::kSetupStoreGuid, 1, SETUP_VARIABLE_SIZE, "Setup");
  B.VarstoreEfi(2, SampleForms::kEfiStoreGuid, 7, 4, "SampleEfi");
  B.VarstoreNameValue(3, SampleForms::kNameValueStoreGuid);
  // The fan settings K-Fan reads and writes through the engine's cache.
  B.VarstoreEfi(4, SampleForms::kSetupStoreGuid, 7, 216, "KFan");
  B.VarstoreEfi(5, SampleForms::kSetupStoreGuid, 7, 182, "KFanConfig");
  MainForm(B);
  AdvancedForm(B);
  SecurityForm(B);
  MappedForm(B);
  // The condition is the constant FALSE, so the scope encloses both forms without ever suppressing
  // them.
  B.SuppressIf();
  B.Expr().False();
  for (EFI_FORM_ID Id : {10016, 10017}) {
    B.Form(Id, Id == 10016 ? sHiddenA : sHiddenB);
    B.Text(sVersion);
    B.Close();
  }
  B.Close();
  B.Close();
  return B.FormPackage();
}

// A formset of one form with one text: the special and refused formsets.
std::vector<uint8_t> SmallFormset(IfrBuilder &B, const EFI_GUID &Guid, const EFI_GUID &Class, EFI_FORM_ID Form,
                                  EFI_STRING_ID Title) {
  // One token serves as title, help, form title and text, so the string package of such a formset
  // needs just one entry.
  B.FormSet(Guid, Title, Title, {Class});
  B.Form(Form, Title);
  B.Text(Title);
  B.Close();
  B.Close();
  return B.FormPackage();
}

std::vector<uint8_t> Strings(const std::map<EFI_STRING_ID, std::u16string> &Table) {
  return IfrBuilder::StringPackage("en-US", Table);
}

}  // namespace

// The form package goes first in the list and the string packages follow. Entries are appended, so
// the order of the calls is the order of Formsets_.
void SampleForms::Publish(ConfigAccessDriver &Driver, const std::string &Name, const EFI_GUID &ListGuid,
                          const IfrBuilder &Builder, const std::vector<std::vector<uint8_t>> &StringPackages) {
  SampleFormset Formset;
  Formset.Name = Name;
  Formset.FormPackage = Builder.FormPackage();
  Formset.Offsets = Builder.Offsets();
  std::vector<std::vector<uint8_t>> Packages = {Formset.FormPackage};
  Packages.insert(Packages.end(), StringPackages.begin(), StringPackages.end());
  Formset.HiiHandle = Driver.Publish(IfrBuilder::PackageList(ListGuid, Packages));
  Formsets_.push_back(Formset);
}

SampleForms::SampleForms(Firmware &Platform) {
  Main_ = std::make_unique<ConfigAccessDriver>(Platform, kMainPathGuid);
  Device_ = std::make_unique<ConfigAccessDriver>(Platform, kDevicePathGuid);
  // Device_ has to exist before the main strings are built, because the link to the device formset
  // finds its target by this path text.
  std::u16string DeviceText = DevicePathText((const EFI_DEVICE_PATH_PROTOCOL *)Device_->DevicePath().data());

  IfrBuilder Main;
  MainFormPackage(Main);
  Publish(*Main_, "main", kMainListGuid, Main, {Strings(MainStrings(DeviceText))});
  // The store starts as zeros, not as the defaults of the forms: the mode is 0 here although its
  // standard default is 1.
  Main_->Buffer(kSetupStoreGuid, u"Setup").assign(SETUP_VARIABLE_SIZE, 0);
  // The bytes are little-endian: 0x64, 0x00 is 100 for the 16-bit speed question, within its range
  // of 0 to 1000. The keys must match the sSpeedName and sModeName texts.
  Main_->Names()[u"Speed"] = {0x64, 0x00};
  Main_->Names()[u"Mode"] = {0x01};

  IfrBuilder Device;
  Device.FormSet(kDeviceFormsetGuid, sDevice, sDevice);
  Device.Varstore(kDeviceFormsetGuid, 1, 8, "DeviceConfig");
  Device.Form(1, sDevice);
  Device.OneOf(Question(sDeviceOption, 0x10, 1, 0, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8);
  Device.OneOfOption(sModeOff, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0);
  Device.OneOfOption(sModeOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  Device.Close();
  Device.Close();
  Device.Close();
  Publish(*Device_, "device", kDeviceListGuid, Device,
          {Strings({{sDevice, u"Sample Device"}, {sDeviceOption, u"Device Option"}, {sModeOff, u"Off"},
                    {sModeOn, u"On"}})});
  Device_->Buffer(kDeviceFormsetGuid, u"DeviceConfig").assign(8, 0);

  struct Special {
    const char *Name;
    EFI_GUID ListGuid;
    EFI_GUID Formset;
    EFI_GUID Class;
    EFI_FORM_ID Form;
    EFI_STRING_ID Title;
    const char16_t *Text;
  } Specials[] = {
      {"driver health", {0x1D2B3C4E, 0x5F60, 0x4172, {0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0}},
       gEfiHiiDriverHealthFormsetGuid, gEfiHiiDriverHealthFormsetGuid, 1, sHealth, u"Driver Health"},
      {"user credential", {0x2E3C4D5F, 0x6071, 0x4283, {0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0, 0x01}},
       gEfiHiiUserCredentialFormsetGuid, gEfiHiiPlatformSetupFormsetGuid, 1, sCredential, u"User Credential"},
      {"foreign class", {0x3F4D5E60, 0x7182, 0x4394, {0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0, 0x01, 0x12}},
       kForeignClassGuid, kForeignClassGuid, 1, sForeign, u"Foreign"},
      {"raid", {}, {}, {}, 0, 0, nullptr},  // the RAID driver's, in this place of the menu
      {"front page", {0x516F7082, 0x93A4, 0x45B6, {0xC7, 0xD8, 0xE9, 0xF0, 0x01, 0x12, 0x23, 0x34}},
       kFrontPageFormsetGuid, gEfiHiiPlatformSetupFormsetGuid, 0, sFront, u"Front Page"},
      {"boot", {0x62708193, 0xA4B5, 0x46C7, {0xD8, 0xE9, 0xF0, 0x01, 0x12, 0x23, 0x34, 0x45}}, kBootFormsetGuid,
       gEfiHiiPlatformSetupFormsetGuid, 1, sBoot, u"Boot Manager"},
  };
  for (const Special &S : Specials) {
    // A row without text is only a placeholder. The RAID driver publishes its own package list, so
    // its entry is added directly, and making it inside the loop keeps its place between the
    // foreign class and the front page.
    if (S.Text == nullptr) {
      Raid_ = std::make_unique<RaidDriver>(Platform, RaidDriver::SampleDisks());
      Formsets_.push_back({S.Name, Raid_->HiiHandle(), Raid_->FormPackage(), Raid_->Offsets()});
      continue;
    }
    IfrBuilder B;
    SmallFormset(B, S.Formset, S.Class, S.Form, S.Title);
    Publish(*Device_, S.Name, S.ListGuid, B, {Strings({{S.Title, S.Text}})});
  }
}

// Returns the first entry of that name, or null if there is none. The pointer leads into the
// Formsets_ vector, so it must not be kept across a later addition, which may move the entries.
const SampleFormset *SampleForms::Find(const std::string &Name) const {
  for (const SampleFormset &Formset : Formsets_) {
    if (Formset.Name == Name) {
      return &Formset;
    }
  }
  return nullptr;
}

}  // namespace host
