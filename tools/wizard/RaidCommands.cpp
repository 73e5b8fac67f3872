// The RAID wizard's commands to the RAID driver's form.
#include "tools/wizard/RaidWizard.h"

#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/DevicePath.h"
#include "protocol/HiiConfigAccess.h"
#include "uefi/DevicePath.h"
#include "uefi/HiiIfr.h"

// Turns the wizard's commands into calls of the RAID driver's ConfigAccess Callback and reads the
// results back from the cached configuration store and the driver's strings. RaidDriverCommand is
// the entry: it binds the driver, checks that the store can be had, opens the question the command
// needs and hands out a byte or a text. A creation writes each value into the store and then
// reports it as a changed question. RaidWizard holds the pages' choices and the interface of each
// disk; DiskText fills in the interfaces, so RaidPickDisks finds no disk before disk texts were
// asked for.
RAID_WIZARD_STATE RaidWizard = {
    {RAID_DISK_UNKNOWN, RAID_DISK_UNKNOWN, RAID_DISK_UNKNOWN, RAID_DISK_UNKNOWN, RAID_DISK_UNKNOWN, RAID_DISK_UNKNOWN},
    RAID_PORT_PCIE,
    RAID_FUNCTION_EASY_BACKUP,
    RAID_CHOICE_LEVEL_0,
    RAID_STEP_ENABLE};

// The driver's binding, made once.
static EFI_HII_CONFIG_ACCESS_PROTOCOL *mRaidAccess;
// May stay NULL while the driver itself is bound: the texts are then NULL, but the byte commands
// still work.
static EFI_HII_HANDLE mRaidPackage;

static BOOLEAN IsRaidDriverPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  // Only the first node of the path is looked at. The length is tested before the Guid is read,
  // since a shorter node would not hold one.
  return Path != NULL && Path->Type == HARDWARE_DEVICE_PATH && Path->SubType == HW_VENDOR_DP &&
         DevicePathNodeLength(Path) >= sizeof(VENDOR_DEVICE_PATH) &&
         CompareGuid(&((const VENDOR_DEVICE_PATH *)Path)->Guid, &gRaidDriverDevicePathGuid);
}

// The first ConfigAccess handle whose device path begins with the RAID
// driver's vendor node; its package list, looked for again while none was
// found.
static BOOLEAN BindRaidDriver(VOID) {
  if (mRaidAccess == NULL) {
    UINTN Count = 0;
    EFI_HANDLE *Handles = NULL;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiHiiConfigAccessProtocolGuid, NULL, &Count, &Handles))) {
      return FALSE;
    }
    for (UINTN Index = 0; Index < Count && mRaidAccess == NULL; Index++) {
      EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
      if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, (VOID **)&Path)) &&
          IsRaidDriverPath(Path)) {
        EFI_HII_CONFIG_ACCESS_PROTOCOL *Access = NULL;
        // A matching handle ends the search even when this call fails; mRaidAccess then stays NULL
        // and the next command searches again.
        if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiHiiConfigAccessProtocolGuid, (VOID **)&Access))) {
          mRaidAccess = Access;
        }
        break;  // only the first such handle is the driver's
      }
    }
    DxeFreePool(Handles);
    if (mRaidAccess == NULL) {
      return FALSE;
    }
  }
  if (mRaidPackage == NULL) {
    UINTN Counter = 0;
    EFI_HII_HANDLE Found = FindHandleByPackageListGuid(&Counter);
    // A value of all one bits stands for no package; as NULL it lets DriverString and the next
    // binding test for one value.
    mRaidPackage = Found == (EFI_HII_HANDLE)(UINTN)~(UINTN)0 ? NULL : Found;
  }
  return TRUE;
}

// The engine's cached "RstHiiConfig", long enough for every offset used.
static UINT8 *RaidStore(VOID) {
  BOARD_VARIABLE_ACCESS_PROTOCOL *Variables = NULL;
  UINT8 *Data = NULL;
  UINT64 Size = 0;
  // Each test relies on the one before it. The size test at the end lets callers use the
  // RAID_STORE_ offsets without checks of their own; they write through the pointer, straight into
  // the cached data.
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Variables)) ||
      EFI_ERROR(Variables->GetCachedVariable(RAID_CONFIG_STORE_NAME, &gRaidConfigStoreGuid, &Data, &Size)) ||
      Data == NULL || Size < RAID_STORE_MIN_SIZE) {
    return NULL;
  }
  return Data;
}

// One call of the driver's Callback with a one-byte value in a zeroed
// record; its status and action request are not looked at.
static VOID SendQuestion(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Question, UINT8 Type, UINT8 Value) {
  EFI_IFR_TYPE_VALUE Record;
  // Only u8 is set below, so the rest of the value union must be zero for whatever type the driver
  // reads.
  ZeroMem(&Record, sizeof(Record));
  Record.u8 = Value;
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  mRaidAccess->Callback(mRaidAccess, Action, Question, Type, &Record, &Request);
}

static VOID OpenQuestion(EFI_QUESTION_ID Question) {
  // A reference question has no value of its own. Callers open it first and then read the strings
  // or the store for the disk or volume it names.
  SendQuestion(EFI_BROWSER_ACTION_CHANGING, Question, EFI_IFR_TYPE_REF, 0);
}

static VOID ChangeQuestion(EFI_QUESTION_ID Question, UINT8 Value) {
  // CHANGING goes before CHANGED, the order in which a form browser reports an edit.
  SendQuestion(EFI_BROWSER_ACTION_CHANGING, Question, EFI_IFR_TYPE_NUM_SIZE_8, Value);
  SendQuestion(EFI_BROWSER_ACTION_CHANGED, Question, EFI_IFR_TYPE_NUM_SIZE_8, Value);
}

static EFI_QUESTION_ID Stepped(EFI_QUESTION_ID First, UINT8 Index) {
  return (EFI_QUESTION_ID)(First + RAID_QUESTION_STEP * Index);
}

// A string of the driver's package (empty when it has none); the caller
// frees it.
static CHAR16 *DriverString(EFI_STRING_ID Id) {
  // A string that is not found becomes an empty one, so NULL here means that the allocation
  // failed.
  CHAR16 *Text = mRaidPackage != NULL ? GetHiiString(mRaidPackage, Id, NULL) : NULL;
  return Text != NULL ? Text : (CHAR16 *)DxeAllocateZeroPool(sizeof(CHAR16));
}

// Up to four driver strings formatted into a new text of RAID_TEXT_CHARS.
static CHAR16 *FormatDriverStrings(const CHAR16 *Format, const EFI_STRING_ID *Ids, UINTN Count) {
  // Slots from Count on stay NULL, so Format must not hold more %s than Count.
  CHAR16 *Strings[4] = {};
  BOOLEAN Complete = TRUE;
  for (UINTN Index = 0; Index < 4; Index++) {
    Strings[Index] = Index < Count ? DriverString(Ids[Index]) : NULL;
    // One string that could not be had leaves Complete FALSE, and the answer is NULL instead of a
    // half-filled text.
    Complete &= Index >= Count || Strings[Index] != NULL;
  }
  CHAR16 *Text = Complete ? (CHAR16 *)DxeAllocateZeroPool(RAID_TEXT_CHARS * sizeof(CHAR16)) : NULL;
  if (Text != NULL) {
    UnicodeSPrint(Text, RAID_TEXT_CHARS, Format, Strings[0], Strings[1], Strings[2], Strings[3]);
  }
  for (UINTN Index = 0; Index < 4; Index++) {
    DxeFreePool(Strings[Index]);
  }
  return Text;
}

// The disk text of the disk the driver last showed: its interface string
// marks the disk SATA or PCIe; a text only when that interface is the port
// mode's (or AnyMode), none for another interface.
static CHAR16 *DiskText(UINT8 Disk, BOOLEAN AnyMode) {
  if (mRaidPackage == NULL) {
    return NULL;
  }
  CHAR16 *Interface = DriverString(RAID_STRING_DISK_INTERFACE);
  if (Interface == NULL) {
    return NULL;
  }
  UINT8 Kind = StrCmp(Interface, u"SATA") == 0   ? RAID_DISK_SATA
               : StrCmp(Interface, u"PCIe") == 0 ? RAID_DISK_PCIE
                                                 : RAID_DISK_UNKNOWN;
  DxeFreePool(Interface);
  // Recorded even when no text is made, because RaidPickDisks later judges by it which disks fit
  // the port mode.
  RaidWizard.DiskInterface[Disk] = Kind;
  // In PCIe mode a SATA disk gets no text unless AnyMode is set; a disk of unknown interface gets
  // none in either case.
  if (Kind == RAID_DISK_UNKNOWN || (!AnyMode && Kind != (RaidWizard.PortMode == RAID_PORT_SATA ? RAID_DISK_SATA
                                                                                               : RAID_DISK_PCIE))) {
    return NULL;
  }
  static const EFI_STRING_ID Ids[] = {RAID_STRING_DISK_PORT, RAID_STRING_DISK_MODEL, RAID_STRING_DISK_SIZE,
                                      RAID_STRING_DISK_INTERFACE};
  return FormatDriverStrings(u"%s %s\n%s, %s", Ids, 4);
}

static CHAR16 *VolumeText(UINT8 Command) {
  if (mRaidPackage == NULL) {
    return NULL;
  }
  static const EFI_STRING_ID Ids[] = {RAID_STRING_VOLUME_NAME, RAID_STRING_VOLUME_LEVEL, RAID_STRING_VOLUME_SIZE,
                                      RAID_STRING_VOLUME_STATUS};
  // The formats share one list of strings and use its first one, three or four, so the order of
  // Ids must follow the order of the %s.
  switch (Command) {
    case RAID_COMMAND_VOLUME_TEXT:
      return FormatDriverStrings(u"Volume: %s\nRAID Level: %s\nSize: %s", Ids, 3);
    case RAID_COMMAND_VOLUME_NAME:
      return FormatDriverStrings(u"%s", Ids, 1);
    default:
      return FormatDriverStrings(u"Volume: %s\nRAID Level: %s\nSize: %s\nStatus: %s", Ids, 4);
  }
}

// Takes the lowest disks of Mask whose interface fits the port mode; Count 0 sets no limit. With
// Mask 0x2D, fitting disks 0, 2, 3 and 5 and Count 2, the answer is 0x05.
UINT8 RaidPickDisks(UINT8 Mask, UINT8 Count) {
  UINT8 Wanted = RaidWizard.PortMode == RAID_PORT_SATA ? RAID_DISK_SATA : RAID_DISK_PCIE;
  UINT8 Picked = 0;
  UINT8 Taken = 0;
  for (UINT8 Disk = 0; Disk < RAID_DISK_COUNT && (Count == 0 || Taken < Count); Disk++) {
    if (((Mask >> Disk) & 1) != 0 && RaidWizard.DiskInterface[Disk] == Wanted) {
      Picked |= (UINT8)(1u << Disk);
      Taken++;
    }
  }
  return Picked;
}

VOID RaidSelectDisks(UINT8 Mask) {
  for (UINT8 Disk = 0; Disk < RAID_DISK_COUNT; Disk++) {
    if (((Mask >> Disk) & 1) == 0) {
      continue;
    }
    // Fetched again for each disk, because the question sent for the disk before ran driver code
    // that may have touched the store.
    UINT8 *Store = RaidStore();
    if (Store == NULL) {
      return;
    }
    // The store is written before the question, so the driver finds the new value there when it is
    // called.
    Store[RAID_STORE_DISK_SELECT + Disk] = RAID_DISK_SELECTED;
    ChangeQuestion(Stepped(RAID_QUESTION_DISK_SELECT, Disk), RAID_DISK_SELECTED);
  }
}

// Per level choice: its create command, the level question's value and
// the disks it takes (0: all).
static const struct {
  // The rows must stand in the order of the RAID_CHOICE_ values, since LevelChoice indexes them
  // directly.
  UINT8 Command;
  UINT8 LevelValue;
  UINT8 Disks;
} kRaidLevels[] = {
    {RAID_COMMAND_CREATE_LEVEL_0, 0, 0},
    {RAID_COMMAND_CREATE_LEVEL_1, RAID_LEVEL_VALUE_1, 2},
    {RAID_COMMAND_CREATE_LEVEL_5, RAID_LEVEL_VALUE_5, 3},
    {RAID_COMMAND_CREATE_LEVEL_10, RAID_LEVEL_VALUE_10, 4},
};

// An unknown choice also gives 0, which callers take as no limit.
UINT8 RaidLevelDiskCount(UINT8 LevelChoice) {
  return LevelChoice < ARRAY_SIZE(kRaidLevels) ? kRaidLevels[LevelChoice].Disks : 0;
}

// Level 0 selects its disks before the strip question; the other levels
// send the level question first.
static VOID CreateVolume(UINT8 Choice) {
  // The early returns below report nothing; RaidCreateVolume learns of a failure by comparing the
  // volumes before and after.
  OpenQuestion(RAID_QUESTION_CREATE_OPEN);
  UINT8 *Store = RaidStore();
  if (Store == NULL) {
    return;
  }
  if (kRaidLevels[Choice].Command == RAID_COMMAND_CREATE_LEVEL_0) {
    RaidSelectDisks(RaidPickDisks(Store[RAID_STORE_PICK_MASK], 0));
    Store = RaidStore();
    if (Store == NULL) {
      return;
    }
    Store[RAID_STORE_STRIP] = RAID_STRIP_LEVEL_0;
    ChangeQuestion(RAID_QUESTION_STRIP, RAID_STRIP_LEVEL_0);
  } else {
    Store[RAID_STORE_LEVEL] = kRaidLevels[Choice].LevelValue;
    ChangeQuestion(RAID_QUESTION_LEVEL, kRaidLevels[Choice].LevelValue);
    Store = RaidStore();
    if (Store == NULL) {
      return;
    }
    // If all six disks of mask 0x3F fit the port mode, level 5 selects 0x07 and level 10 selects
    // 0x0F.
    RaidSelectDisks(RaidPickDisks(Store[RAID_STORE_PICK_MASK], kRaidLevels[Choice].Disks));
  }
  OpenQuestion(RAID_QUESTION_CREATE);
}

// TRUE means only that the driver was reached, not that a volume was made or a text exists. A text
// handed out belongs to the caller, who frees it.
BOOLEAN RaidDriverCommand(UINT8 Command, UINT8 *Byte, UINT8 Index, CHAR16 **Text) {
  if (Text != NULL) {
    *Text = NULL;
  }
  BOOLEAN PerDisk = Command == RAID_COMMAND_DISK_TEXT || Command == RAID_COMMAND_DISK_VIEW_TEXT;
  BOOLEAN PerVolume = Command == RAID_COMMAND_VOLUME_TEXT || Command == RAID_COMMAND_VOLUME_DISKS ||
                      Command == RAID_COMMAND_VOLUME_NAME || Command == RAID_COMMAND_VOLUME_DETAILS;
  // The index is checked first, so a bad one is refused before the driver is bound or called.
  if ((PerDisk && Index >= RAID_DISK_COUNT) || (PerVolume && Index >= RAID_VOLUME_COUNT) || !BindRaidDriver() ||
      RaidStore() == NULL) {
    return FALSE;
  }
  // The former value is put back at the end, not 0, so a command sent from inside a callback does
  // not clear the flag too early.
  UINT8 SavedFlag = InCallbackFlag;
  InCallbackFlag = 1;  // the driver may call BrowserCallback
  CHAR16 *Made = NULL;
  UINT8 Answer = 0;
  switch (Command) {
    case RAID_COMMAND_CREATE_LEVEL_0:
    case RAID_COMMAND_CREATE_LEVEL_1:
    case RAID_COMMAND_CREATE_LEVEL_5:
    case RAID_COMMAND_CREATE_LEVEL_10:
      for (UINT8 Choice = 0; Choice < ARRAY_SIZE(kRaidLevels); Choice++) {
        if (kRaidLevels[Choice].Command == Command) {
          CreateVolume(Choice);
        }
      }
      break;
    case RAID_COMMAND_DISKS_PRESENT:
      Answer = RaidStore()[RAID_STORE_DISKS_PRESENT];
      break;
    case RAID_COMMAND_VOLUMES:
      Answer = RaidStore()[RAID_STORE_VOLUMES];
      break;
    case RAID_COMMAND_DISK_TEXT:
    case RAID_COMMAND_DISK_VIEW_TEXT:
      OpenQuestion(Stepped(Command == RAID_COMMAND_DISK_TEXT ? RAID_QUESTION_DISK : RAID_QUESTION_DISK_VIEW, Index));
      // The volume information lists disks of both interfaces; elsewhere the port mode decides.
      Made = DiskText(Index, Command == RAID_COMMAND_DISK_VIEW_TEXT && RaidWizard.Step == RAID_STEP_VOLUME_INFO);
      break;
    case RAID_COMMAND_VOLUME_TEXT:
    case RAID_COMMAND_VOLUME_DISKS:
    case RAID_COMMAND_VOLUME_NAME:
    case RAID_COMMAND_VOLUME_DETAILS: {
      OpenQuestion(Stepped(RAID_QUESTION_VOLUME, Index));
      // Read after the question was opened, so the disk byte is that of this volume.
      UINT8 *Store = RaidStore();
      if (Command == RAID_COMMAND_VOLUME_DISKS) {
        Answer = Store != NULL ? Store[RAID_STORE_VOLUME_DISKS] : 0;
      } else {
        Made = VolumeText(Command);
      }
      break;
    }
    default:
      break;
  }
  InCallbackFlag = SavedFlag;
  if (Byte != NULL) {
    *Byte = Answer;
  }
  if (Text != NULL) {
    *Text = Made;
  } else {
    // A text that was made but not asked for is freed here.
    DxeFreePool(Made);
  }
  return TRUE;
}

UINT8 RaidUsableDiskCount(VOID) {
  UINT8 Present = 0;
  // If the command fails, Present stays 0 and so does the count.
  RaidDriverCommand(RAID_COMMAND_DISKS_PRESENT, &Present, 0, NULL);
  UINT8 Usable = RaidPickDisks(Present, 0);
  UINT8 Count = 0;
  // Each turn clears the lowest set bit: 0x28 becomes 0x20 and then 0, which counts two disks.
  for (; Usable != 0; Usable &= (UINT8)(Usable - 1)) {
    Count++;
  }
  return Count;
}

BOOLEAN RaidCreateVolume(UINT8 *Volume) {
  UINT8 Before = 0;
  UINT8 After = 0;
  if (RaidWizard.LevelChoice >= ARRAY_SIZE(kRaidLevels) ||
      !RaidDriverCommand(RAID_COMMAND_VOLUMES, &Before, 0, NULL) ||
      !RaidDriverCommand(kRaidLevels[RaidWizard.LevelChoice].Command, NULL, 0, NULL) ||
      !RaidDriverCommand(RAID_COMMAND_VOLUMES, &After, 0, NULL)) {
    return FALSE;
  }
  // Only bits that are new count: Before 0x01 and After 0x03 leave 0x02, which is volume 1. If
  // several volumes appeared, the lowest is reported.
  UINT8 Appeared = (UINT8)(After & ~Before & RAID_VOLUME_MASK);
  for (UINT8 Index = 0; Index < RAID_VOLUME_COUNT; Index++) {
    if (((Appeared >> Index) & 1) != 0) {
      *Volume = Index;
      return TRUE;
    }
  }
  return FALSE;
}
