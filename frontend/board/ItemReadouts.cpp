// Readouts beside setup items: the memory timings the memory controllers
// run with, per channel, and live voltages.
#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/board/BoardInfoPrivate.h"
#include "hw/HardwareAccess.h"
#include "tools/board/HardwareHelpers.h"

// Channels A and B populated until a probe says otherwise.
BOOLEAN BoardMemoryChannels[4] = {TRUE, TRUE, FALSE, FALSE};

struct TIMING_REGISTER_ROW {
  UINT16 Item;
  UINT32 Offset;
  UINT32 Mask;
  UINT32 Shift;
};
static const TIMING_REGISTER_ROW TimingRegisterTable[] = {
    {1239, 0x204, 0x3F, 0},  {1243, 0x208, 0x3F, 16},  {1245, 0x204, 0x7F, 8},  {1391, 0x204, 0x3F, 16},
    {1393, 0x204, 0x3F, 24}, {1335, 0x20C, 0x1F, 8},   {1329, 0x20C, 0x1F, 0},  {1397, 0x208, 0xFF, 0},
    {1399, 0x20C, 0x1F, 0},  {1401, 0x20C, 0x1F, 8},   {1403, 0x210, 0x7F, 0},  {1405, 0x214, 0x1F, 8},
    {1407, 0x214, 0x7F, 16}, {1409, 0x218, 0x7F, 0},   {1411, 0x21C, 0xFFF, 20}, {1413, 0x220, 0xF, 24},
    {1415, 0x224, 0xF, 24},  {1417, 0x260, 0x7FF, 0},  {1419, 0x260, 0x7FF, 11}, {1421, 0x260, 0x3FF, 22},
    {1423, 0x214, 0x3F, 0},  {1425, 0x20C, 0x1F, 24},  {1427, 0x228, 0x1F, 8},  {1429, 0x228, 0xF, 0},
    {1431, 0x224, 0xF, 16},  {1433, 0x224, 0xF, 8},    {1435, 0x224, 0xF, 0},   {1437, 0x220, 0xF, 16},
    {1439, 0x220, 0xF, 8},   {1441, 0x220, 0xF, 0},    {1443, 0x254, 0x1F, 24},
};
static_assert(ARRAY_SIZE(TimingRegisterTable) == 31, "timing register rows");

// The timing items of platform type 1.
static const UINT16 Type1Items[] = {1239, 1241, 1243, 1245, 1288, 1247, 1327, 1329, 1335, 1249, 1337,
                                    1325, 1331, 1333, 1251, 1342, 1344, 1346, 1348, 1350, 1352, 1354,
                                    1356, 1358, 1290, 1291, 1292, 1293, 1294, 1295, 1296};

struct VOLTAGE_ITEM_ROW {
  UINT16 Item;
  const EFI_GUID *Protocol;
};
static const VOLTAGE_ITEM_ROW VoltageItemTable[] = {
    {1018, &gVoltageSensorProtocol1Guid}, {1030, &gVoltageSensorProtocol2Guid}, {1197, &gVoltageSensorProtocol3Guid},
    {1199, &gVoltageSensorProtocol4Guid}, {1042, &gVoltageSensorProtocol5Guid}, {1058, &gVoltageSensorProtocol6Guid},
};

// The data fabric's instance select (function 1) and the channel registers
// it selects (function 2).
#define DATA_FABRIC_DEVICE 0x18
#define DATA_FABRIC_INSTANCE_SELECT 0x10C
#define DATA_FABRIC_INSTANCE_MASK 0x7
#define DATA_FABRIC_CHANNEL_REGISTER_1 0x40
#define DATA_FABRIC_CHANNEL_REGISTER_2 0x48
// The root complexes of the two dies and the memory controllers' SMN bases.
#define FIRST_DIE_BUS 0x00
#define SECOND_DIE_BUS 0x40
#define UMC0_BASE 0x50000
#define UMC1_BASE 0x150000
#define UMC_CONFIG 0x104
#define UMC_CONFIG_ENABLED 0x80000000U

enum { CHANNEL_A, CHANNEL_B, CHANNEL_C, CHANNEL_D };

static const TIMING_REGISTER_ROW *FindTimingRow(UINT16 Item) {
  for (const TIMING_REGISTER_ROW &Row : TimingRegisterTable) {
    if (Row.Item == Item) {
      return &Row;
    }
  }
  return NULL;
}

static const VOLTAGE_ITEM_ROW *FindVoltageRow(UINT16 Item) {
  for (const VOLTAGE_ITEM_ROW &Row : VoltageItemTable) {
    if (Row.Item == Item) {
      return &Row;
    }
  }
  return NULL;
}

static BOOLEAN IsType1Item(UINT16 Item) {
  for (UINT16 Candidate : Type1Items) {
    if (Candidate == Item) {
      return TRUE;
    }
  }
  return FALSE;
}

static UINT8 PlatformType(VOID) {
  UINT8 Type = 0;
  if (EFI_ERROR(ReadPlatformType(&Type, NULL))) {
    return 0;
  }
  return Type;
}

// Any of the data fabric's two channel registers non-zero for the instance
// selected.
static BOOLEAN FabricChannelPresent(UINTN Select, UINT32 Instance) {
  MmioWrite32(Select, (MmioRead32(Select) & ~(UINT32)DATA_FABRIC_INSTANCE_MASK) | Instance);
  return MmioRead32(PciExpressAddress(0, DATA_FABRIC_DEVICE, 2, DATA_FABRIC_CHANNEL_REGISTER_1)) != 0 ||
         MmioRead32(PciExpressAddress(0, DATA_FABRIC_DEVICE, 2, DATA_FABRIC_CHANNEL_REGISTER_2)) != 0;
}

// Platform type 1: channels A and B from the data fabric; the instance
// select is put back as it was.
static VOID ProbeFabricChannels(VOID) {
  UINTN Select = PciExpressAddress(0, DATA_FABRIC_DEVICE, 1, DATA_FABRIC_INSTANCE_SELECT);
  UINT32 Original = MmioRead32(Select);
  BoardMemoryChannels[CHANNEL_A] = FabricChannelPresent(Select, 0);
  BoardMemoryChannels[CHANNEL_B] = FabricChannelPresent(Select, 1);
  MmioWrite32(Select, Original);
}

static BOOLEAN UmcEnabled(UINT32 Bus, UINT32 Base) {
  UINT32 Value = 0;
  ReadSmnRegister(Bus, Base + UMC_CONFIG, &Value);
  return (Value & UMC_CONFIG_ENABLED) != 0;
}

// Platform types 2 and 5: the four channels from the memory controllers of
// both dies.
static VOID ProbeUmcChannels(VOID) {
  BoardMemoryChannels[CHANNEL_A] = UmcEnabled(FIRST_DIE_BUS, UMC0_BASE);
  BoardMemoryChannels[CHANNEL_B] = UmcEnabled(FIRST_DIE_BUS, UMC1_BASE);
  BoardMemoryChannels[CHANNEL_C] = UmcEnabled(SECOND_DIE_BUS, UMC0_BASE);
  BoardMemoryChannels[CHANNEL_D] = UmcEnabled(SECOND_DIE_BUS, UMC1_BASE);
}

/**
  Whether the board gives readouts for a setup item, and which: *Kind gets
  BOARD_READOUT_TIMING (four channel columns) or BOARD_READOUT_VOLTAGE.
  Probes the populated memory channels on the way.

  @return 1 when the board has readouts for the item, else 0.
**/
UINT8 GetBoardItemReadout(UINT16 Item, UINT8 *Kind) {
  UINT8 Type = PlatformType();
  if (Type == PLATFORM_TYPE_1) {
    ProbeFabricChannels();
    if (IsType1Item(Item)) {
      *Kind = BOARD_READOUT_TIMING;
      return 1;
    }
  } else if (Type == PLATFORM_TYPE_2 || Type == PLATFORM_TYPE_5) {
    ProbeUmcChannels();
    if (FindTimingRow(Item) != NULL) {
      *Kind = BOARD_READOUT_TIMING;
      return 1;
    }
  }
  if (FindVoltageRow(Item) != NULL) {
    *Kind = BOARD_READOUT_VOLTAGE;
    return 1;
  }
  return 0;
}

/**
  A new readout text of an item in *Text (the previous one freed): a
  channel's timing for columns 0 to 3 (platform types 2 and 5, channels
  found populated), "  0" for column 4, the live voltage for 255; empty
  otherwise.
**/
VOID GetBoardItemText(UINT16 Item, UINT8 Column, CHAR16 **Text) {
  CHAR16 *Out = NewBoardText(Text);
  if (Out == NULL) {
    return;
  }
  if (Column < 4) {
    UINT8 Type = PlatformType();
    const TIMING_REGISTER_ROW *Row = FindTimingRow(Item);
    if ((Type != PLATFORM_TYPE_2 && Type != PLATFORM_TYPE_5) || Row == NULL || !BoardMemoryChannels[Column]) {
      return;
    }
    UINT32 Bus = Column < 2 ? FIRST_DIE_BUS : SECOND_DIE_BUS;
    UINT32 Base = (Column % 2) == 0 ? UMC0_BASE : UMC1_BASE;
    UINT32 Register = 0;
    ReadSmnRegister(Bus, Base + Row->Offset, &Register);
    UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%5d", (Register >> Row->Shift) & Row->Mask);
  } else if (Column == 4) {
    UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%3d", 0);
  } else if (Column == BOARD_READOUT_VOLTAGE) {
    const VOLTAGE_ITEM_ROW *Row = FindVoltageRow(Item);
    VOLTAGE_SENSOR_PROTOCOL *Sensor =
        Row != NULL ? (VOLTAGE_SENSOR_PROTOCOL *)LocateBoardProtocol(Row->Protocol) : NULL;
    UINT64 Millivolts = 0;
    if (Sensor == NULL || EFI_ERROR(Sensor->ReadMillivolts(&Millivolts))) {
      Millivolts = 0;
    }
    // Three decimals always: 1005 mV is 1.005V, 1050 mV 1.050V.
    UnicodeSPrint(Out, BOARD_TEXT_CHARS, u"%ld.%03ldV", Millivolts / 1000, Millivolts % 1000);
  }
}
