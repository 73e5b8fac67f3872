// Board values and status texts, the DIMM slot texts and the callback table.
#include "frontend/board/BoardInfo.h"

#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfoPrivate.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "tools/board/HardwareHelpers.h"
#include "tools/kfan/KFan.h"

// The firmware line's build constants.
#define BOARD_MODEL_NAME "ZEB KESTRA EXTREME"
#define BOARD_FIRMWARE_MAJOR "24"
#define BOARD_FIRMWARE_MINOR "01"

UINT32 BoardCoreClockMhz = 0;

BOARD_VALUE_CALLBACK BoardValueCallback = GetBoardValue;
BOARD_DIMM_TEXT_CALLBACK BoardDimmTextCallback = GetDimmSlotText;
BOARD_STATUS_TEXT_CALLBACK BoardStatusTextCallback = GetBoardStatusText;
BOARD_TUNING_GET_CALLBACK BoardTuningGetCallback = GetTuningModeSetting;
BOARD_TUNING_SET_CALLBACK BoardTuningSetCallback = SetTuningModeSetting;
BOARD_PORT_TEXT_CALLBACK BoardPortTextCallback = GetSataPortText;
static BOOLEAN NoBoardFlag(VOID) { return FALSE; }
static UINTN NoBoardCount(VOID) { return 0; }
BOARD_FALSE_CALLBACK BoardFalseCallback = NoBoardFlag;
BOARD_ZERO_CALLBACK BoardZeroCallback = NoBoardCount;
BOARD_ITEM_READOUT_CALLBACK BoardItemReadoutCallback = GetBoardItemReadout;
BOARD_ITEM_TEXT_CALLBACK BoardItemTextCallback = GetBoardItemText;

// The fans and flow sensors: status item, offset of the fan's lower-limit
// byte in KFan (0: no limit) and sensor code.
struct SENSOR_ROW {
  UINT32 Item;
  UINT64 LimitOffset;
  UINT16 Code;
};
static const SENSOR_ROW SensorTable[BOARD_SENSOR_COUNT] = {
    {16, 0x08, 907}, {17, 0x20, 908}, {18, 0x38, 909}, {19, 0x50, 910}, {20, 0, 911},
    {21, 0x08, 912}, {22, 0x80, 913}, {23, 0x98, 914}, {24, 0xB0, 915}, {25, 0, 916},
    {26, 0, 917},    {27, 0, 918},    {28, 0, 919},    {29, 0, 920},    {30, 0, 921},
    {31, 0, 922},    {32, 0, 923},    {33, 0, 924},    {37, 0, 2567},   {38, 0, 2591},
};
// The flow sensors, shown in litres per minute.
#define SENSOR_FLOW_1 32
#define SENSOR_FLOW_2 33

VOID *LocateBoardProtocol(const EFI_GUID *Guid) {
  VOID *Interface = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(Guid, NULL, &Interface))) {
    return NULL;
  }
  return Interface;
}

EFI_STATUS BoardCachedVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT64 MinimumSize, UINT8 **Data) {
  if (BoardDataAccess == NULL) {
    BoardDataAccess = (BOARD_VARIABLE_ACCESS_PROTOCOL *)LocateBoardProtocol(&gBoardVariableAccessProtocolGuid);
    if (BoardDataAccess == NULL) {
      return EFI_NOT_FOUND;
    }
  }
  UINT8 *Bytes = NULL;
  UINT64 Size = 0;
  EFI_STATUS Status = BoardDataAccess->GetCachedVariable(Name, Guid, &Bytes, &Size);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Bytes == NULL || Size < MinimumSize) {
    return EFI_BAD_BUFFER_SIZE;
  }
  *Data = Bytes;
  return EFI_SUCCESS;
}

CHAR16 *NewBoardText(CHAR16 **Text) {
  if (*Text != NULL) {
    DxeFreePool(*Text);
  }
  *Text = (CHAR16 *)DxeAllocateZeroPool(BOARD_TEXT_BYTES);
  return *Text;
}

static UINT64 ReadVoltageSensor(const EFI_GUID *Guid) {
  VOLTAGE_SENSOR_PROTOCOL *Sensor = (VOLTAGE_SENSOR_PROTOCOL *)LocateBoardProtocol(Guid);
  UINT64 Millivolts = 0;
  if (Sensor == NULL || EFI_ERROR(Sensor->ReadMillivolts(&Millivolts))) {
    return 0;
  }
  return Millivolts;
}

/**
  A board value by index (see BoardInfo.h).  Index 0 is left unwritten
  until the core clock was cached by index 2; every other value is 0 when
  its source is missing.

  @return EFI_SUCCESS.
**/
EFI_STATUS GetBoardValue(UINTN Index, UINT64 *Value) {
  CPU_INFO_PROTOCOL *CpuInfo = (CPU_INFO_PROTOCOL *)LocateBoardProtocol(&gCpuInfoProtocolGuid);
  CPU_VALUE_PROTOCOL *CpuValue = (CPU_VALUE_PROTOCOL *)LocateBoardProtocol(&gCpuValueProtocolGuid);
  UINT64 Result = 0;
  switch (Index) {
    case 0:
      if (BoardCoreClockMhz == 0) {
        return EFI_SUCCESS;
      }
      Result = CpuInfo != NULL ? (UINT64)BoardCoreClockMhz * CpuInfo->ReferenceClock / 1000000 : 0;
      break;
    case 1:
      Result = CpuInfo != NULL ? CpuInfo->ReferenceClock : 0;
      break;
    case 2:
      // The divisor field of the P-state may read 0 (reset value, absent
      // MSR): CpuCoreFrequencyGet answers 0 then.
      if (CpuInfo != NULL) {
        BoardCoreClockMhz = CpuCoreFrequencyGet();
        Result = BoardCoreClockMhz;
      }
      break;
    case 3:
      Result = CpuValue != NULL ? CpuValue->ReadValue(CpuValue, CPU_VALUE_CORE_VOLTAGE) : 0;
      break;
    case 4:
      Result = CpuValue != NULL ? CpuValue->ReadTenths(CpuValue, CPU_VALUE_CPU_TEMPERATURE) / 10 : 0;
      break;
    case 5:
      Result = CpuValue != NULL ? CpuValue->ReadTenths(CpuValue, CPU_VALUE_BOARD_TEMPERATURE) / 10 : 0;
      break;
    case 7:
      Result = CpuInfo != NULL ? CpuInfo->MemorySpeed : 0;
      break;
    case 8:
      Result = ReadVoltageSensor(&gVoltageSensorProtocol3Guid);
      break;
    case 9:
      Result = ReadVoltageSensor(&gVoltageSensorProtocol4Guid);
      break;
    case 10:
      Result = CpuInfo != NULL ? CpuInfo->MemorySize : 0;
      break;
    case 11:
    case 12:
    case 13: {
      static const UINT16 RailCodes[] = {CPU_VALUE_12V_RAIL, CPU_VALUE_5V_RAIL, CPU_VALUE_3V3_RAIL};
      Result = CpuValue != NULL ? CpuValue->ReadValue(CpuValue, RailCodes[Index - 11]) : 0;
      break;
    }
    default:
      if (Index >= BOARD_VALUE_FIRST_SENSOR && Index < BOARD_VALUE_FIRST_SENSOR + BOARD_SENSOR_COUNT &&
          CpuValue != NULL) {
        Result = CpuValue->ReadSensor(CpuValue, SensorTable[Index - BOARD_VALUE_FIRST_SENSOR].Code);
      }
      break;
  }
  *Value = Result;
  return EFI_SUCCESS;
}

static UINT64 BoardValue(UINTN Index) {
  UINT64 Value = 0;
  GetBoardValue(Index, &Value);
  return Value;
}

// The ASCII CPU name of the dashboard information protocol; NULL without
// one.
static const CHAR8 *CpuName(VOID) {
  DASHBOARD_INFO_PROTOCOL *Info = (DASHBOARD_INFO_PROTOCOL *)LocateBoardProtocol(&gDashboardInfoProtocolGuid);
  DASHBOARD_INFO_RECORD Record;
  ZeroMem(&Record, sizeof(Record));
  if (Info == NULL || EFI_ERROR(Info->GetRecord(Info, 0, &Record))) {
    return NULL;
  }
  return Record.CpuName;
}

// Millivolts as volts with three decimals, behind the red escape when out
// of range.
static VOID PrintVolts(CHAR16 *Text, UINT64 Millivolts, BOOLEAN OutOfRange) {
  UnicodeSPrint(Text, BOARD_TEXT_CHARS, u"%s%ld.%03ld V", OutOfRange ? BOARD_TEXT_WARN : u"", Millivolts / 1000,
                Millivolts % 1000);
}

static VOID PrintDegrees(CHAR16 *Text, UINT64 Degrees, BOOLEAN OutOfRange) {
  UnicodeSPrint(Text, BOARD_TEXT_CHARS, u"%s%ld\u00B0C", OutOfRange ? BOARD_TEXT_WARN : u"", Degrees);
}

static BOOLEAN Outside(UINT64 Value, UINT64 Low, UINT64 High) { return Value < Low || Value > High; }

/**
  The text of a fan or flow sensor: N "N/A" for no reading, the speed or
  flow when above the fan's lower limit (KFan), red otherwise.  An item no
  row of the sensor table carries reads as no reading.
**/
static VOID SensorText(CHAR16 *Text, UINTN Item, const UINT8 *KFan, UINT64 *Raw) {
  const SENSOR_ROW *Row = NULL;
  UINTN RowIndex = 0;
  for (UINTN Step = 0; Step < BOARD_SENSOR_COUNT && Row == NULL; Step++) {
    UINTN Candidate = (Item - BOARD_STATUS_FIRST_SENSOR + Step) % BOARD_SENSOR_COUNT;
    if (SensorTable[Candidate].Item == Item) {
      Row = &SensorTable[Candidate];
      RowIndex = Candidate;
    }
  }
  UINT64 Reading = Row != NULL ? BoardValue(BOARD_VALUE_FIRST_SENSOR + RowIndex) : 0;
  if (Raw != NULL) {
    *Raw = Reading;
  }
  if (Reading == 0) {
    UnicodeSPrint(Text, BOARD_TEXT_CHARS, u"%sN/A", BOARD_TEXT_NORMAL);
    return;
  }
  UINT64 Limit = Row->LimitOffset != 0 ? ((UINT64)KFan[Row->LimitOffset] + 1) * 100 : 0;
  BOOLEAN Flow = Item == SENSOR_FLOW_1 || Item == SENSOR_FLOW_2;
  UnicodeSPrint(Text, BOARD_TEXT_CHARS, Flow ? u"%s%ld L/M" : u"%s%ld RPM", Reading > Limit ? u"" : BOARD_TEXT_WARN,
                Reading);
}

/**
  A new status text for Item in *Text (the previous one freed); *Raw gets
  the reading of a sensor item.  Nothing is made when the cached Setup or
  KFan variable cannot be read.

  @return EFI_SUCCESS; the failing status of the variable reads;
          EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS GetBoardStatusText(UINTN Item, CHAR16 **Text, UINT64 *Raw) {
  UINT8 *Setup = NULL;
  UINT8 *KFan = NULL;
  EFI_STATUS Status = BoardCachedVariable(u"Setup", &gSetupVariableGuid, 0, &Setup);
  if (!EFI_ERROR(Status)) {
    Status = BoardCachedVariable(u"KFan", &gSetupVariableGuid, KFAN_VARIABLE_SIZE, &KFan);
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CHAR16 *Out = NewBoardText(Text);
  if (Out == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT64 V;
  switch (Item) {
    case 0:
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%a BIOS Ver. %a%a", BOARD_MODEL_NAME, BOARD_FIRMWARE_MAJOR,
                    BOARD_FIRMWARE_MINOR);
      break;
    case 1: {
      const CHAR8 *Name = CpuName();
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%a", Name != NULL ? Name : " ");
      break;
    }
    case 2:
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld MHz", BoardValue(0));
      break;
    case 3:
      // Four decimals: the fraction keeps its leading zeros (100.0500 MHz).
      V = BoardValue(1);
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld.%04ld MHz", V / 10000, V % 10000);
      break;
    case 4:
      V = BoardValue(2);
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld.%02ld x", V / 100, V % 100);
      break;
    case 5:
      V = BoardValue(3);
      PrintVolts(Out, V, V > 1700);
      break;
    case 6:
      V = BoardValue(4);
      PrintDegrees(Out, V, V >= 85);
      break;
    case 7:
      V = BoardValue(5);
      PrintDegrees(Out, V, V >= 60);
      break;
    case 8:
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld MB (DDR4 %ldMHz)", BoardValue(10), BoardValue(7));
      break;
    case 9:
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld MHz", BoardValue(7));
      break;
    case 10:
      V = BoardValue(8);
      PrintVolts(Out, V, V > 2000);
      break;
    case 11:
      PrintVolts(Out, BoardValue(9), FALSE);
      break;
    case 12:
      UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld MB", BoardValue(10));
      break;
    case 13:
      V = BoardValue(13);
      PrintVolts(Out, V, Outside(V, 2970, 3630));
      break;
    case 14:
      V = BoardValue(12);
      PrintVolts(Out, V, Outside(V, 4500, 5500));
      break;
    case 15:
      V = BoardValue(11);
      PrintVolts(Out, V, Outside(V, 10800, 13200));
      break;
    default:
      SensorText(Out, Item, KFan, Raw);
      break;
  }
  return EFI_SUCCESS;
}

/**
  The text of DIMM slot Slot (0 to 7) in *Text, made once: a text already
  there stays.  The module's description, size and speed, or "N/A".
**/
VOID GetDimmSlotText(UINTN Slot, CHAR16 **Text) {
  static const CHAR16 *const Labels[] = {u"DIMM_A1", u"DIMM_A2", u"DIMM_B1", u"DIMM_B2",
                                         u"DIMM_C1", u"DIMM_C2", u"DIMM_D1", u"DIMM_D2"};
  if (*Text != NULL || Slot >= ARRAY_SIZE(Labels)) {
    return;
  }
  CHAR16 *Out = (CHAR16 *)DxeAllocateZeroPool(BOARD_TEXT_BYTES);
  if (Out == NULL) {
    return;
  }
  *Text = Out;
  MEMORY_INFO_PROTOCOL *Memory = (MEMORY_INFO_PROTOCOL *)LocateBoardProtocol(&gMemoryInfoProtocolGuid);
  MEMORY_MODULE_RECORD Record;
  ZeroMem(&Record, sizeof(Record));
  if (Memory == NULL || EFI_ERROR(Memory->GetModule(Slot, &Record))) {
    UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%s%s: %sN/A", BOARD_TEXT_NORMAL, Labels[Slot], BOARD_TEXT_VALUE);
    return;
  }
  // The module's text need not end within its field.
  CHAR16 Module[MEMORY_MODULE_TEXT_CHARS + 1];
  CopyMem(Module, Record.Text, sizeof(Record.Text));
  Module[MEMORY_MODULE_TEXT_CHARS] = 0;
  UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%s%s: %s%s %ldMB %ldMHz", BOARD_TEXT_NORMAL, Labels[Slot], BOARD_TEXT_VALUE,
                Module, Record.SizeMb, Record.SpeedMhz);
}
