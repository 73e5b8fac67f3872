/*
 * Builds a RAID configuration formset for a list of disks, publishes it, and makes volumes as the
 * user asks for them in the forms browser. A question's callback leads either to rewritten strings
 * (ShowDisk, ShowVolume) or to changed store bytes (OpenCreation, Create). Disks_ and Volumes_
 * hold the real state, and the masks in the store are worked out from them. Answer writes to the
 * driver's store and the browser's copy together, while Create reads the choices back from the
 * browser, which holds them before they are saved.
 */
#include "host/board/RaidDriver.h"

#include <algorithm>
#include <map>

#include "host/core/Firmware.h"
#include "host/hii/ConfigRouting.h"
#include "host/ifr/IfrBuilder.h"
#include "protocol/FormBrowser2.h"
#include "protocol/RaidDriverForm.h"

namespace host {

namespace {

const EFI_GUID kRaidFormsetGuid = {0x405E6F71, 0x8293, 0x44A5, {0xB6, 0xC7, 0xD8, 0xE9, 0xF0, 0x01, 0x12, 0x23}};

// The form's own strings; the disk and volume strings keep the ids the
// wizard reads (include/protocol/RaidDriverForm.h).
enum : EFI_STRING_ID {
  // The plain tokens run from 1 to 18, so one more fits before the volumes at 20. RaidStrings
  // fills 20..23 and 30..35 afterwards and would overwrite a token that ran into them.
  sTitle = 1, sHelp, sCreate, sLevel, sRaid0, sRaid1, sRaid5, sRaid10, sStrip, sStrip16, sStrip32, sStrip64,
  sStrip128, sNotSelected, sSelected, sCreateVolume, sVolumeInfo, sDiskInfo,
  sVolumeFirst = 20,  // 20..23
  sDiskFirst = 30,    // 30..35
};

constexpr uint8_t kLevelRaid0 = 1;
constexpr uint8_t kDefaultStrip = 0x80;

// Store 0 leaves a question without storage, as for the links; a stored question passes varstore 1
// and its byte offset. The callback flag is always set, because OnCallback is how the driver
// learns that a link was chosen.
IfrQuestion Question(EFI_STRING_ID Prompt, EFI_QUESTION_ID Id, EFI_VARSTORE_ID Store = 0, uint16_t Offset = 0) {
  IfrQuestion Q;
  Q.Prompt = Prompt;
  Q.Help = sHelp;
  Q.QuestionId = Id;
  Q.VarStoreId = Store;
  Q.VarStoreInfo = Offset;
  Q.Flags = EFI_IFR_FLAG_CALLBACK;
  return Q;
}

EFI_QUESTION_ID Stepped(EFI_QUESTION_ID First, size_t Index) {
  return (EFI_QUESTION_ID)(First + RAID_QUESTION_STEP * Index);
}

// Form 1: volume creation, the volumes and the disks; form 2: the new
// volume's settings; forms 3 and 4: the volume and the disk last asked about.
void RaidForms(IfrBuilder &B) {
  B.FormSet(kRaidFormsetGuid, sTitle, sHelp);
  B.Varstore(gRaidConfigStoreGuid, 1, RaidDriver::kStoreSize, "RstHiiConfig");
  B.Form(1, sTitle);
  B.Ref(Question(sCreate, RAID_QUESTION_CREATE_OPEN), 2);
  for (size_t V = 0; V < RAID_VOLUME_COUNT; V++) {
    // All volumes lead to the one form 3, because ShowVolume rewrites its texts for the volume
    // asked about. The disks share form 4 in the same way.
    B.Ref(Question((EFI_STRING_ID)(sVolumeFirst + V), Stepped(RAID_QUESTION_VOLUME, V)), 3);
  }
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    B.Ref(Question((EFI_STRING_ID)(sDiskFirst + I), Stepped(RAID_QUESTION_DISK, I)), 4);
  }
  B.Close();

  B.Form(2, sCreate);
  B.OneOf(Question(sLevel, RAID_QUESTION_LEVEL, 1, RAID_STORE_LEVEL), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(sRaid0, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, kLevelRaid0);
  B.OneOfOption(sRaid1, 0, EFI_IFR_TYPE_NUM_SIZE_8, RAID_LEVEL_VALUE_1);
  B.OneOfOption(sRaid5, 0, EFI_IFR_TYPE_NUM_SIZE_8, RAID_LEVEL_VALUE_5);
  B.OneOfOption(sRaid10, 0, EFI_IFR_TYPE_NUM_SIZE_8, RAID_LEVEL_VALUE_10);
  B.Close();
  B.OneOf(Question(sStrip, RAID_QUESTION_STRIP, 1, RAID_STORE_STRIP), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(sStrip16, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0x10);
  B.OneOfOption(sStrip32, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0x20);
  B.OneOfOption(sStrip64, 0, EFI_IFR_TYPE_NUM_SIZE_8, RAID_STRIP_LEVEL_0);
  B.OneOfOption(sStrip128, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, kDefaultStrip);
  B.Close();
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    B.OneOf(Question((EFI_STRING_ID)(sDiskFirst + I), Stepped(RAID_QUESTION_DISK_SELECT, I), 1,
                     (uint16_t)(RAID_STORE_DISK_SELECT + I)),
            EFI_IFR_TYPE_NUM_SIZE_8);
    B.OneOfOption(sNotSelected, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0);
    B.OneOfOption(sSelected, 0, EFI_IFR_TYPE_NUM_SIZE_8, RAID_DISK_SELECTED);
    B.Close();
    B.Ref(Question((EFI_STRING_ID)(sDiskFirst + I), Stepped(RAID_QUESTION_DISK_VIEW, I)), 4);
  }
  B.Ref(Question(sCreateVolume, RAID_QUESTION_CREATE), 1);
  B.Close();

  B.Form(3, sVolumeInfo);
  for (EFI_STRING_ID Id : {RAID_STRING_VOLUME_NAME, RAID_STRING_VOLUME_LEVEL, RAID_STRING_VOLUME_SIZE,
                           RAID_STRING_VOLUME_STATUS}) {
    B.Text(Id);
  }
  B.Close();
  B.Form(4, sDiskInfo);
  for (EFI_STRING_ID Id : {RAID_STRING_DISK_PORT, RAID_STRING_DISK_MODEL, RAID_STRING_DISK_SIZE,
                           RAID_STRING_DISK_INTERFACE}) {
    B.Text(Id);
  }
  B.Close();
  B.Close();
}

std::map<EFI_STRING_ID, std::u16string> RaidStrings() {
  std::map<EFI_STRING_ID, std::u16string> Strings = {
      {sTitle, u"RAID Configuration"}, {sHelp, u"RAID volumes of the storage ports"},
      {sCreate, u"Create RAID Volume"}, {sLevel, u"RAID Level"}, {sRaid0, u"RAID0 (Stripe)"},
      {sRaid1, u"RAID1 (Mirror)"}, {sRaid5, u"RAID5 (Parity)"}, {sRaid10, u"RAID10 (RAID0+1)"},
      {sStrip, u"Strip Size"}, {sStrip16, u"16KB"}, {sStrip32, u"32KB"}, {sStrip64, u"64KB"},
      {sStrip128, u"128KB"}, {sNotSelected, u" "}, {sSelected, u"X"}, {sCreateVolume, u"Create Volume"},
      {sVolumeInfo, u"RAID Volume Information"}, {sDiskInfo, u"Physical Disk Information"},
  };
  for (size_t V = 0; V < RAID_VOLUME_COUNT; V++) {
    Strings[(EFI_STRING_ID)(sVolumeFirst + V)] = u"Volume " + std::u16string(1, (char16_t)(u'1' + V));
  }
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    Strings[(EFI_STRING_ID)(sDiskFirst + I)] = u"Port " + std::u16string(1, (char16_t)(u'0' + I));
  }
  // Forms 3 and 4 refer to these tokens, so they must be in the package when it is published. The
  // blanks stand until ShowDisk or ShowVolume sets the real text.
  for (EFI_STRING_ID Id : {RAID_STRING_DISK_PORT, RAID_STRING_DISK_MODEL, RAID_STRING_DISK_SIZE,
                           RAID_STRING_DISK_INTERFACE, RAID_STRING_VOLUME_NAME, RAID_STRING_VOLUME_LEVEL,
                           RAID_STRING_VOLUME_SIZE, RAID_STRING_VOLUME_STATUS}) {
    Strings[Id] = u" ";
  }
  return Strings;
}

std::u16string Number(uint64_t Value) {
  std::string Digits = std::to_string(Value);
  return std::u16string(Digits.begin(), Digits.end());
}

const char16_t *LevelName(uint8_t Level) {
  switch (Level) {
    case kLevelRaid0: return u"RAID0";
    case RAID_LEVEL_VALUE_1: return u"RAID1";
    case RAID_LEVEL_VALUE_5: return u"RAID5";
    case RAID_LEVEL_VALUE_10: return u"RAID10";
    default: return u"";
  }
}

}  // namespace

std::vector<RaidDriver::Disk> RaidDriver::SampleDisks() {
  return {{u"SATA Port 0", u"Sample HDD 2000", 1863, u"SATA"},
          {u"SATA Port 1", u"Sample HDD 2000", 1863, u"SATA"},
          {u"M.2 Slot 1", u"Sample NVMe 1000", 931, u"PCIe"}};
}

// The order matters: SetDisks writes through Access_, so the access driver comes first; forms and
// strings must be complete before Publish, and the text handle is known only after it.
RaidDriver::RaidDriver(Firmware &Platform, std::vector<Disk> Disks) : Platform_(Platform) {
  Access_ = std::make_unique<ConfigAccessDriver>(Platform, gRaidDriverDevicePathGuid);
  SetDisks(std::move(Disks));
  IfrBuilder B;
  RaidForms(B);
  FormPackage_ = B.FormPackage();
  Offsets_ = B.Offsets();
  std::vector<uint8_t> Strings = IfrBuilder::StringPackage("en-US", RaidStrings());
  HiiHandle_ = Access_->Publish(IfrBuilder::PackageList(gRaidDriverPackageListGuid, {FormPackage_, Strings}));
  Access_->TextHandle = HiiHandle_;
  // The callback holds this object's address, so the driver must stay where it is for as long as
  // Access_ can call it. Results go out through Answer and SetText, not through the parameters.
  Access_->OnCallback = [this](const ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *, ConfigCallbackAnswer &) {
    OnCallback(Call);
  };
}

void RaidDriver::SetDisks(std::vector<Disk> Disks) {
  Disks_ = std::move(Disks);
  Disks_.resize(std::min(Disks_.size(), (size_t)RAID_DISK_COUNT));
  Volumes_.clear();
  std::vector<uint8_t> &Bytes = Store();
  Bytes.assign(kStoreSize, 0);
  uint8_t Present = 0;
  for (size_t I = 0; I < Disks_.size(); I++) {
    Present |= Disks_[I].Port.empty() ? 0 : (uint8_t)(1u << I);
  }
  Bytes[RAID_STORE_DISKS_PRESENT] = Present;
  Bytes[RAID_STORE_LEVEL] = kLevelRaid0;
  Bytes[RAID_STORE_STRIP] = kDefaultStrip;
  Bytes[RAID_STORE_PICK_MASK] = Present;
}

std::vector<uint8_t> &RaidDriver::Store() { return Access_->Buffer(gRaidConfigStoreGuid, RAID_CONFIG_STORE_NAME); }

uint8_t RaidDriver::UsedDisks() const {
  uint8_t Used = 0;
  for (const Volume &V : Volumes_) {
    Used |= V.Name.empty() ? 0 : V.Disks;
  }
  return Used;
}

uint8_t RaidDriver::VolumeMask() const {
  uint8_t Mask = 0;
  for (size_t V = 0; V < Volumes_.size(); V++) {
    Mask |= Volumes_[V].Name.empty() ? 0 : (uint8_t)(1u << V);
  }
  return Mask;
}

// Takes the first unnamed slot, or appends one when all are named. With every slot taken it
// returns without a result, which is why Create looks for a free volume first. Level and disks are
// stored as given; the rules for them are in Create.
void RaidDriver::AddVolume(const Volume &Added) {
  size_t Slot = 0;
  while (Slot < Volumes_.size() && !Volumes_[Slot].Name.empty()) {
    Slot++;
  }
  if (Slot >= RAID_VOLUME_COUNT) {
    return;
  }
  if (Slot == Volumes_.size()) {
    Volumes_.push_back({});
  }
  Volumes_[Slot] = Added;
  // The name is what marks a slot as taken, so it must be set before the masks below are worked
  // out. Slot 0 gives "Volume1".
  if (Added.Name.empty()) {
    Volumes_[Slot].Name = u"Volume" + Number(Slot + 1);
  }
  Store()[RAID_STORE_VOLUMES] = VolumeMask();
  // Disks still open to a new volume: with 7 present and 3 in use, 7 & ~3 leaves 4, the third
  // disk.
  Store()[RAID_STORE_PICK_MASK] = (uint8_t)(Store()[RAID_STORE_DISKS_PRESENT] & ~UsedDisks());
}

void RaidDriver::OnCallback(const ConfigCallbackRecord &Call) {
  if (Call.Action != EFI_BROWSER_ACTION_CHANGING) {
    return;  // the values of the level, strip and selection questions are read at creation
  }
  EFI_QUESTION_ID Id = Call.QuestionId;
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    if (Id == Stepped(RAID_QUESTION_DISK, I) || Id == Stepped(RAID_QUESTION_DISK_VIEW, I)) {
      ShowDisk(I);
      return;
    }
  }
  for (size_t V = 0; V < RAID_VOLUME_COUNT; V++) {
    if (Id == Stepped(RAID_QUESTION_VOLUME, V)) {
      ShowVolume(V);
      return;
    }
  }
  if (Id == RAID_QUESTION_CREATE_OPEN) {
    OpenCreation();
  } else if (Id == RAID_QUESTION_CREATE) {
    Create();
  }
}

void RaidDriver::ShowDisk(size_t Index) {
  const Disk Absent{u"", u"", 0, u""};
  const Disk &D = Index < Disks_.size() ? Disks_[Index] : Absent;
  Access_->SetText(RAID_STRING_DISK_PORT, D.Port);
  Access_->SetText(RAID_STRING_DISK_MODEL, D.Model);
  Access_->SetText(RAID_STRING_DISK_SIZE, D.SizeGb == 0 ? u"" : Number(D.SizeGb) + u"GB");
  Access_->SetText(RAID_STRING_DISK_INTERFACE, D.Interface);
}

// An index past the known volumes falls back on an empty volume. Its level 0 matches no case, so
// the name, level, size and status turn blank and the disk mask becomes 0.
void RaidDriver::ShowVolume(size_t Index) {
  const Volume Free{u"", 0, 0, 0};
  const Volume &V = Index < Volumes_.size() ? Volumes_[Index] : Free;
  uint32_t Smallest = 0;
  size_t Count = 0;
  for (size_t I = 0; I < Disks_.size(); I++) {
    if ((V.Disks >> I) & 1) {
      // The first member sets the size; taking the minimum with the initial 0 would keep it at 0.
      Smallest = Count++ == 0 ? Disks_[I].SizeGb : std::min(Smallest, Disks_[I].SizeGb);
    }
  }
  // Each member counts only as much as the smallest one. Two disks of 1863 give 3726 at level 0
  // and 1863 at level 1; three give 3726 at level 5, and four give 3726 at level 10. Without
  // members Smallest is 0, so the product is 0 whatever Count - 1 yields.
  uint64_t Size = V.Level == kLevelRaid0 ? (uint64_t)Smallest * Count
                  : V.Level == RAID_LEVEL_VALUE_5 ? (uint64_t)Smallest * (Count - 1)
                  : V.Level == RAID_LEVEL_VALUE_10 ? (uint64_t)Smallest * 2
                                                    : Smallest;
  Access_->SetText(RAID_STRING_VOLUME_NAME, V.Name);
  Access_->SetText(RAID_STRING_VOLUME_LEVEL, LevelName(V.Level));
  Access_->SetText(RAID_STRING_VOLUME_SIZE, V.Name.empty() ? u"" : Number(Size) + u"GB");
  Access_->SetText(RAID_STRING_VOLUME_STATUS, V.Name.empty() ? u"" : u"Normal");
  Answer({{RAID_STORE_VOLUME_DISKS, V.Disks}});
}

// A new volume starts from level 0, the default strip and no disk; it may
// use every present disk that no volume holds.
void RaidDriver::OpenCreation() {
  std::vector<std::pair<uint8_t, uint8_t>> Bytes = {
      {RAID_STORE_LEVEL, kLevelRaid0},
      {RAID_STORE_STRIP, kDefaultStrip},
      {RAID_STORE_PICK_MASK, (uint8_t)(Store()[RAID_STORE_DISKS_PRESENT] & ~UsedDisks())}};
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    Bytes.push_back({(uint8_t)(RAID_STORE_DISK_SELECT + I), 0});
  }
  Answer(Bytes);
}

// Checks the browser's values in turn and records only the first reason that fails, leaving
// volumes and store as they were. On success AddVolume stores the volume and Answer passes the new
// state on.
void RaidDriver::Create() {
  std::vector<uint8_t> Browser = BrowserStore();
  if (Browser.size() < kStoreSize) {
    Refusals.push_back("no store");
    return;
  }
  uint8_t Level = Browser[RAID_STORE_LEVEL];
  uint8_t Selected = 0;
  size_t Count = 0;
  for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
    if (Browser[RAID_STORE_DISK_SELECT + I] == RAID_DISK_SELECTED) {
      Selected |= (uint8_t)(1u << I);
      Count++;
    }
  }
  bool OneInterface = true;
  const std::u16string *Interface = nullptr;
  for (size_t I = 0; I < Disks_.size(); I++) {
    if ((Selected >> I) & 1) {
      // Comparing each selected disk with the one selected before it is enough to prove them all
      // equal. Sample disks 0 and 2, SATA and PCIe, make this false; with no disk selected it
      // stays true and the count check refuses.
      OneInterface &= Interface == nullptr || *Interface == Disks_[I].Interface;
      Interface = &Disks_[I].Interface;
    }
  }
  // Levels 1 and 10 need an exact count, levels 0 and 5 only a minimum, and an unknown level fits
  // no count. ShowVolume's fixed factor of 2 for level 10 relies on the four disks.
  bool CountFits = Level == kLevelRaid0           ? Count >= 2
                   : Level == RAID_LEVEL_VALUE_1  ? Count == 2
                   : Level == RAID_LEVEL_VALUE_5  ? Count >= 3
                   : Level == RAID_LEVEL_VALUE_10 ? Count == 4
                                                  : false;
  uint8_t Present = Store()[RAID_STORE_DISKS_PRESENT];
  if (RefuseCreate) {
    Refusals.push_back("refused");
  } else if (!CountFits) {
    Refusals.push_back("level and disk count do not fit");
  } else if ((Selected & ~Present) != 0 || (Selected & UsedDisks()) != 0) {
    Refusals.push_back("a disk is absent or in use");
  } else if (!OneInterface) {
    Refusals.push_back("disks of two interfaces");
  } else if (VolumeMask() == RAID_VOLUME_MASK) {
    Refusals.push_back("no free volume");
  } else {
    // Must run before the bytes are gathered, so that both masks include the new volume. Taking
    // disks 0 and 1 of three with no volume yet gives volume mask 1, volume disks 3 and pick mask
    // 4.
    AddVolume({u"", Level, Selected, Browser[RAID_STORE_STRIP]});
    std::vector<std::pair<uint8_t, uint8_t>> Bytes = {{RAID_STORE_VOLUMES, VolumeMask()},
                                                      {RAID_STORE_VOLUME_DISKS, Selected},
                                                      {RAID_STORE_PICK_MASK, (uint8_t)(Present & ~UsedDisks())}};
    for (size_t I = 0; I < RAID_DISK_COUNT; I++) {
      Bytes.push_back({(uint8_t)(RAID_STORE_DISK_SELECT + I), 0});
    }
    Answer(Bytes);
  }
}

// The driver's own copy is updated in any case; without a forms browser the method ends there.
// Each offset must lie inside the store.
void RaidDriver::Answer(const std::vector<std::pair<uint8_t, uint8_t>> &Bytes) {
  std::u16string Results;
  for (const auto &[Offset, Value] : Bytes) {
    Store()[Offset] = Value;
    static const char16_t Digits[] = u"0123456789abcdef";
    std::u16string Hex = {Digits[Offset >> 4], Digits[Offset & 15]};
    // One element per byte, joined by "&": offset 0x1f gives OFFSET=1f&WIDTH=1&VALUE= and then the
    // value in hex. An offset is a single byte, so two digits are enough.
    Results += (Results.empty() ? u"" : u"&") + std::u16string(u"OFFSET=") + Hex + u"&WIDTH=1&VALUE=" +
               ValueHex(&Value, 1);
  }
  EFI_FORM_BROWSER2_PROTOCOL *Browser = nullptr;
  if (Platform_.BootServices()->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, nullptr, (VOID **)&Browser) !=
      EFI_SUCCESS) {
    return;
  }
  // The size is in bytes and includes the terminator: 10 characters give 22.
  UINTN Size = (Results.size() + 1) * sizeof(CHAR16);
  Browser->BrowserCallback(Browser, &Size, (EFI_STRING)Results.c_str(), FALSE, &gRaidConfigStoreGuid,
                           RAID_CONFIG_STORE_NAME);
}

// Asks twice, first with size 0 to learn the length and then for the text. If either step fails,
// the driver's own store is returned instead.
std::vector<uint8_t> RaidDriver::BrowserStore() {
  EFI_FORM_BROWSER2_PROTOCOL *Browser = nullptr;
  if (Platform_.BootServices()->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, nullptr, (VOID **)&Browser) !=
      EFI_SUCCESS) {
    return Store();
  }
  UINTN Size = 0;
  if (Browser->BrowserCallback(Browser, &Size, nullptr, TRUE, &gRaidConfigStoreGuid, RAID_CONFIG_STORE_NAME) !=
      EFI_BUFFER_TOO_SMALL) {
    return Store();
  }
  // The extra zero character ends the text even if the browser fills the whole size it asked for;
  // the string below is read up to that terminator.
  std::vector<CHAR16> Text(Size / sizeof(CHAR16) + 1, 0);
  if (Browser->BrowserCallback(Browser, &Size, Text.data(), TRUE, &gRaidConfigStoreGuid, RAID_CONFIG_STORE_NAME) !=
      EFI_SUCCESS) {
    return Store();
  }
  std::u16string Results = Text.data();
  std::vector<uint8_t> Bytes = ValueBytes(ConfigField(Results, u"VALUE"));
  // A shorter answer is padded with zeros and a longer one cut, so Create gets a whole store. A
  // padded selection byte reads as not selected.
  Bytes.resize(kStoreSize, 0);
  return Bytes;
}

}  // namespace host
