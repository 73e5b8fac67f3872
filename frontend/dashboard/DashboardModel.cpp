#include "frontend/dashboard/DashboardModel.h"

#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/board/BoardInfo.h"
#include "tools/board/BoardVariableAccess.h"

// ---- Fans -------------------------------------------------------------------------------------

// The name and value strings follow the rows in order, two by two.
const DASHBOARD_FAN_ROW FanRow[DASHBOARD_FAN_ROWS] = {
    {16, 366, 367, 1},  // CPU FAN
    {17, 368, 369, 1},  // CHA_FAN1
    {18, 370, 371, 1},  // CHA_FAN2
    {19, 372, 373, 1},  // HAMP_FAN
    {20, 374, 375, 1},  // W_PUMP+
    {21, 376, 377, 1},  // CPU_OPT
    {22, 378, 379, 1},  // EXT FAN1
    {23, 380, 381, 1},  // EXT FAN2
    {24, 382, 383, 1},  // EXT FAN3
    {31, 384, 385, 1},  // COV FAN
    {32, 386, 387, 1},  // W FLOW1
    {33, 388, 389, 1},  // W FLOW2
    {25, 390, 391, 0},  // ASST1 FAN
    {26, 392, 393, 0},  // ASST2 FAN
    {27, 394, 395, 0},  // ASST3 FAN
    {28, 396, 397, 0},  // ASST4 FAN
    {29, 398, 399, 0},  // ASST5 FAN
    {30, 400, 401, 0},  // Water Pump
    {37, 402, 403, 0},  // HS FAN
    {38, 404, 405, 0},  // PSU FAN
};

UINT64 DashboardReadings[DASHBOARD_READING_ITEMS];

DASHBOARD_FAN_IMAGE DashboardFanImage(UINT32 StatusItem, UINT64 Reading, BOOLEAN On) {
  DASHBOARD_FAN_IMAGE Image = {0, FALSE, FALSE};
  // Pumps and flow sensors have no blades to turn.
  if (StatusItem == 20 || (StatusItem >= 31 && StatusItem <= 33)) {
    Image.Still = FAN_IMAGE_STILL_PUMP;
  } else if (Reading == 0) {
    Image.Still = FAN_IMAGE_STOPPED;
  } else if (On) {
    Image.Running = TRUE;
    Image.Slow = Reading < 1000 ? TRUE : FALSE;
  }
  return Image;
}

// ---- The refresh ------------------------------------------------------------------------------

DASHBOARD_TEXTS DashboardTexts;
UINT16 DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES];
UINT8 DashboardFanCursor;
UINT8 DashboardReadingCursor;

VOID ShiftInSample(UINT16 *Samples, UINTN Count, UINT16 Sample) {
  if (Samples == NULL || Count == 0) {
    return;
  }
  CopyMem(Samples, Samples + 1, (Count - 1) * sizeof(UINT16));
  Samples[Count - 1] = Sample;
}

// A status text into *Text (the previous one replaced) when the board
// gives one; TRUE then.
static BOOLEAN UpdateStatusText(UINTN Item, CHAR16 **Text, UINT64 *Raw) {
  CHAR16 *Made = NULL;
  BoardStatusTextCallback(Item, &Made, Raw);
  if (Made == NULL) {
    return FALSE;
  }
  DxeFreePool(*Text);
  *Text = Made;
  return TRUE;
}

/**
  One tick of the dashboard's refresh: the next shown fan, then the next of
  the two other readings; after the second of them the CPU temperature
  history gains the board's current value.
**/
DASHBOARD_TICK DashboardRefreshStep(VOID) {
  DASHBOARD_TICK Tick = {-1, FALSE, -1, FALSE};
  for (UINTN Step = 0; Step <= DASHBOARD_FAN_ROWS; Step++) {
    if (DashboardFanCursor >= DASHBOARD_FAN_ROWS) {
      DashboardFanCursor = 0;
      Tick.FansRestarted = TRUE;
    }
    if (FanRow[DashboardFanCursor].Shown) {
      break;
    }
    DashboardFanCursor++;
  }
  const DASHBOARD_FAN_ROW *Row = &FanRow[DashboardFanCursor];
  UINT64 Reading = 0;
  if (UpdateStatusText(Row->StatusItem, &DashboardTexts.FanValue[DashboardFanCursor], &Reading) &&
      Row->StatusItem < DASHBOARD_READING_ITEMS) {
    DashboardReadings[Row->StatusItem] = Reading;
  }
  Tick.FanRow = DashboardFanCursor;
  DashboardFanCursor++;

  Tick.Reading = DashboardReadingCursor;
  if (DashboardReadingCursor == 0) {
    UpdateStatusText(5, &DashboardTexts.CoreVoltage, NULL);
    DashboardReadingCursor = 1;
  } else {
    UpdateStatusText(7, &DashboardTexts.BoardTemperature, NULL);
    UINT64 Temperature = 0;
    BoardValueCallback(4, &Temperature);
    ShiftInSample(DashboardTemperatureSamples, DASHBOARD_TEMPERATURE_SAMPLES,
                  (UINT16)(Temperature > 0xFFFF ? 0xFFFF : Temperature));
    UpdateStatusText(6, &DashboardTexts.CpuTemperature, NULL);
    Tick.Sampled = TRUE;
    DashboardReadingCursor = 0;
  }
  return Tick;
}

VOID FreeDashboardTexts(VOID) {
  for (CHAR16 *&Text : DashboardTexts.FanValue) {
    DxeFreePool(Text);
    Text = NULL;
  }
  DxeFreePool(DashboardTexts.CoreVoltage);
  DxeFreePool(DashboardTexts.BoardTemperature);
  DxeFreePool(DashboardTexts.CpuTemperature);
  DashboardTexts.CoreVoltage = DashboardTexts.BoardTemperature = DashboardTexts.CpuTemperature = NULL;
}

// ---- System-tuning mode -------------------------------------------------------------------------

const TUNING_MODE_LOOK TuningModeLooks[4] = {
    {421, 1800, 1796, 0xFF6CE55A},  // Power Saving
    {422, 1801, 1797, 0xFFFFFFFF},  // Normal
    {423, 1802, 1798, 0xFFFF0037},  // KOVO Optimal
    {424, 1803, 1799, 0xFFF4EA34},  // Customized
};
UINT8 TuningMode;
UINT8 TuningModeCount = TUNING_MODE_COUNT;
UINT8 ChosenTuningMode = 0xFF;
UINT8 ShownTuningMode = 0xFF;

UINT8 NextTuningModeOf(UINT8 Mode, UINT8 Count) {
  if (Count < 2) {
    return 0;
  }
  UINT8 Next = (UINT8)((Mode + 1) % Count);
  return Next == Count - 1 ? 0 : Next;
}

UINT8 PreviousTuningModeOf(UINT8 Mode, UINT8 Count) {
  if (Count < 2) {
    return 0;
  }
  UINT8 Previous = (UINT8)((Mode % Count + Count - 1) % Count);
  return Previous == Count - 1 ? (UINT8)(Count - 2) : Previous;
}

VOID ReadTuningMode(VOID) {
  UINT8 Mode = 0;
  UINT8 Count = 0;
  if (EFI_ERROR(BoardTuningGetCallback(&Mode, &Count)) || Count == 0) {
    return;
  }
  if (Count > ARRAY_SIZE(TuningModeLooks)) {
    Count = ARRAY_SIZE(TuningModeLooks);
  }
  TuningModeCount = Count;
  TuningMode = Mode >= Count - 1 ? (UINT8)(Count - 1) : Mode;
}

// ---- Memory profile (K.T.R.V.) -------------------------------------------------------------

VOID BuildMemoryProfileOptions(OC_SETTINGS_PROTOCOL *Settings, BOOLEAN Off, MEMORY_PROFILE_OPTIONS *Options) {
  ZeroMem(Options, sizeof(*Options));
  UINT8 Offered = Settings != NULL ? Settings->QueryProfiles(Settings) : 0;
  switch (Offered) {
    case 0:
      Options->Ids[0] = STR_PROFILE_DISABLED;
      Options->Count = 1;
      return;
    case 1:
    case 2:
      Options->Ids[0] = Offered == 1 ? STR_PROFILE_1 : STR_PROFILE_2;
      Options->Ids[1] = STR_PROFILE_DISABLED;
      Options->Count = 2;
      break;
    case 3:
      Options->Ids[0] = STR_PROFILE_1;
      Options->Ids[1] = STR_PROFILE_2;
      Options->Ids[2] = STR_PROFILE_DISABLED;
      Options->Count = 3;
      break;
    default:
      return;  // an availability this board does not know: no options
  }
  UINT8 Current = OC_PROFILE_NONE;
  if (Off || EFI_ERROR(Settings->GetCurrentProfile(Settings, &Current)) || Current >= Options->Count - 1) {
    Current = (UINT8)(Options->Count - 1);
  }
  Options->Selected = Current;
}

// ---- Boot priority ---------------------------------------------------------------------------------

UINT16 *DashboardBootOrder;
UINTN DashboardBootOrderSize;
UINTN DashboardBootItemCount;
// The bytes DashboardBootOrder holds (it follows the dragged list's size).
static UINTN mDashboardBootOrderBytes;

VOID KeepDashboardBootOrder(const UINT16 *Order, UINTN Count) {
  UINTN Bytes = Count * sizeof(UINT16);
  if (DashboardBootOrder == NULL || mDashboardBootOrderBytes != Bytes) {
    DxeFreePool(DashboardBootOrder);
    DashboardBootOrder = Bytes != 0 ? (UINT16 *)DxeAllocateZeroPool(Bytes) : NULL;
    mDashboardBootOrderBytes = DashboardBootOrder != NULL ? Bytes : 0;
  }
  if (DashboardBootOrder != NULL) {
    CopyMem(DashboardBootOrder, Order, Bytes);
  }
}

VOID ReleaseDashboardBootOrder(VOID) {
  DxeFreePool(DashboardBootOrder);
  DashboardBootOrder = NULL;
  mDashboardBootOrderBytes = 0;
  DashboardBootOrderSize = 0;
  DashboardBootItemCount = 0;
}

BOOLEAN FindBootOrderVariable(UINT32 *Index) {
  return EFI_ERROR(FindCachedVariableIndex(u"BootOrder", &gEfiGlobalVariableGuid, Index)) ? FALSE : TRUE;
}

// An entry of BootOrder that gets an item of the container.
static BOOLEAN IsShownBootEntry(UINT16 Number) {
  BOOT_OPTION_RECORD *Record = Number != 0xFFFF ? FindBootOption(Number) : NULL;
  return Record != NULL && !IsHiddenOption(Record);
}

UINT16 *DashboardBootPriorityEntries(UINTN *Count) {
  *Count = 0;
  if (gVariableCacheCount <= VARIABLE_INDEX_BOOT_ORDER) {
    return NULL;
  }
  UINT64 Size = 0;
  UINT16 *Order = (UINT16 *)GetCachedVariableCopy(VARIABLE_INDEX_BOOT_ORDER, &Size);
  if (Order == NULL) {
    return NULL;
  }
  DashboardBootOrderSize = (UINTN)Size;
  UINTN Entries = (UINTN)Size / sizeof(UINT16);
  UINTN Kept = 0;
  for (UINTN Index = 0; Index < Entries; Index++) {
    if (IsShownBootEntry(Order[Index])) {
      Order[Kept++] = Order[Index];
    }
  }
  *Count = Kept;
  return Order;
}

/**
  The dragged order into the cached BootOrder.  The boot-priority bar
  orders every entry; the dashboard only those it shows, and the others
  (0xFFFF, hidden options) keep their places.  Nothing changes when the
  cached BootOrder's size is not the one the container was built from, or
  when the dragged numbers are not exactly those of the places they take (a
  list of another container, or one that lost an item, would write an
  option twice and drop another).
**/
VOID WriteBackBootPriority(VOID) {
  UINT32 Index = 0;
  if (DashboardBootOrder == NULL || !FindBootOrderVariable(&Index) || Index >= gVariableCacheCount) {
    return;
  }
  VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[Index];
  if (Entry->Buffer == NULL || Entry->Size != DashboardBootOrderSize) {
    return;
  }
  UINT16 *Cached = (UINT16 *)Entry->Buffer;
  UINTN Entries = DashboardBootOrderSize / sizeof(UINT16);
  UINTN Dragged = mDashboardBootOrderBytes / sizeof(UINT16);
  if (Dragged > DASHBOARD_BOOT_ITEMS_MAX) {
    return;
  }
  BOOLEAN Every = Dragged == Entries;
  UINTN Places[DASHBOARD_BOOT_ITEMS_MAX];
  UINTN Count = 0;
  for (UINTN Position = 0; Position < Entries; Position++) {
    if (Every || IsShownBootEntry(Cached[Position])) {
      if (Count == Dragged) {
        return;
      }
      Places[Count++] = Position;
    }
  }
  if (Count != Dragged) {
    return;
  }
  BOOLEAN Matched[DASHBOARD_BOOT_ITEMS_MAX] = {};
  for (UINTN Item = 0; Item < Dragged; Item++) {
    UINTN Place = 0;
    while (Place < Count && (Matched[Place] || Cached[Places[Place]] != DashboardBootOrder[Item])) {
      Place++;
    }
    if (Place == Count) {
      return;
    }
    Matched[Place] = TRUE;
  }
  for (UINTN Item = 0; Item < Dragged; Item++) {
    Cached[Places[Item]] = DashboardBootOrder[Item];
  }
}
