// Board information for the dashboard, the tuning wizard and the Advanced
// Mode pages: values by index, status texts by item, the DIMM slot and
// storage port texts, and the readouts of setup items (memory timings per
// channel, live voltages).  Pages reach it only through BoardInfoCallbacks,
// ten pointer globals with fixed initial values, so that board code stays
// apart from page code.
//
// Choices fixed here:
// - Every text is UCS-2 and may begin with a colour escape (below); status,
//   slot and item texts are pool buffers of BOARD_TEXT_BYTES (81 characters
//   with the terminator) that the holder frees, and each call frees the
//   holder's previous text.  Everything from other drivers (the CPU name,
//   module texts, drive models) is formatted bounded to those buffers.
// - A missing protocol gives the value 0, "N/A" or the texts below; only
//   GetBoardItemReadout tells its caller whether the board answers.
// - Hardware is reached through the seam only: MSR 0xC0010293 for the core
//   clock (0 when its divisor field is 0), the memory-mapped configuration
//   space for the data fabric, the SMN index and data pair for the memory
//   controllers.
#pragma once

#include "Uefi.h"
#include "protocol/BoardInfo.h"

// Colour escapes at the front of a text: normal (grey), value (white) and
// out of range (red).
#define BOARD_TEXT_NORMAL u"\x1b[;37;m"
#define BOARD_TEXT_VALUE u"\x1b[;45;m"
#define BOARD_TEXT_WARN u"\x1b[;42;m"

#define BOARD_TEXT_BYTES 162
#define BOARD_TEXT_CHARS (BOARD_TEXT_BYTES / sizeof(CHAR16))

// The storage ports: SATA6G_1 to 6, M.2_1, KORVEL_M.2_1 and KORVEL_M.2_2.
#define SATA_PORT_COUNT 9
#define SATA_PORT_LABEL_CHARS 40
#define SATA_PORT_DEVICE_CHARS 128
struct SATA_PORT_TEXT {
  CHAR16 Label[SATA_PORT_LABEL_CHARS];
  CHAR16 Device[SATA_PORT_DEVICE_CHARS];
};
static_assert(sizeof(SATA_PORT_TEXT) == 336, "port text entry");
static_assert(offsetof(SATA_PORT_TEXT, Device) == 80, "port text entry");
extern SATA_PORT_TEXT SataPortTexts[SATA_PORT_COUNT];
// What GetSataPortText writes at most, with the terminator.
#define SATA_PORT_TEXT_CHARS 168

// Status items: 0 firmware line, 1 CPU name, 2 CPU speed, 3 reference
// clock, 4 ratio, 5 core voltage, 6 CPU and 7 board temperature, 8 memory,
// 9 memory speed, 10 and 11 voltage sensors 3 and 4, 12 memory size, 13 to
// 15 the 3.3 V, 5 V and 12 V rails; 16 and up the fans and flow sensors of
// the sensor table.
#define BOARD_STATUS_FIRST_SENSOR 16
#define BOARD_SENSOR_COUNT 20
// Board values: 0 CPU clock, 1 reference clock (100 Hz units), 2 core clock
// (MHz), 3 core voltage, 4 and 5 temperatures, 7 memory speed, 8 and 9
// voltage sensors, 10 memory size, 11 to 13 rails, 14 to 33 the sensors.
#define BOARD_VALUE_FIRST_SENSOR 14

EFI_STATUS GetBoardValue(UINTN Index, UINT64 *Value);
EFI_STATUS GetBoardStatusText(UINTN Item, CHAR16 **Text, UINT64 *Raw);
VOID GetDimmSlotText(UINTN Slot, CHAR16 **Text);
EFI_STATUS GetSataPortText(UINTN Port, CHAR16 *Buffer);
UINT8 GetBoardItemReadout(UINT16 Item, UINT8 *Kind);
VOID GetBoardItemText(UINT16 Item, UINT8 Column, CHAR16 **Text);

// Fills SataPortTexts from the drives on the board's three storage
// controllers (once per setup session).
VOID MakeSataPortTexts(VOID);

// The board's cached core clock in MHz (0 until value 2 was read) and the
// memory channels A to D that GetBoardItemReadout found populated.
extern UINT32 BoardCoreClockMhz;
extern BOOLEAN BoardMemoryChannels[4];

// The readout kinds GetBoardItemReadout gives.
#define BOARD_READOUT_TIMING 3
#define BOARD_READOUT_VOLTAGE 255

typedef EFI_STATUS (*BOARD_VALUE_CALLBACK)(UINTN Index, UINT64 *Value);
typedef VOID (*BOARD_DIMM_TEXT_CALLBACK)(UINTN Slot, CHAR16 **Text);
typedef EFI_STATUS (*BOARD_STATUS_TEXT_CALLBACK)(UINTN Item, CHAR16 **Text, UINT64 *Raw);
typedef EFI_STATUS (*BOARD_TUNING_GET_CALLBACK)(UINT8 *Choice, UINT8 *Count);
typedef EFI_STATUS (*BOARD_TUNING_SET_CALLBACK)(UINT8 Choice);
typedef EFI_STATUS (*BOARD_PORT_TEXT_CALLBACK)(UINTN Port, CHAR16 *Buffer);
typedef BOOLEAN (*BOARD_FALSE_CALLBACK)(VOID);
typedef UINTN (*BOARD_ZERO_CALLBACK)(VOID);
typedef UINT8 (*BOARD_ITEM_READOUT_CALLBACK)(UINT16 Item, UINT8 *Kind);
typedef VOID (*BOARD_ITEM_TEXT_CALLBACK)(UINT16 Item, UINT8 Column, CHAR16 **Text);

// BoardInfoCallbacks.
extern BOARD_VALUE_CALLBACK BoardValueCallback;
extern BOARD_DIMM_TEXT_CALLBACK BoardDimmTextCallback;
extern BOARD_STATUS_TEXT_CALLBACK BoardStatusTextCallback;
extern BOARD_TUNING_GET_CALLBACK BoardTuningGetCallback;
extern BOARD_TUNING_SET_CALLBACK BoardTuningSetCallback;
extern BOARD_PORT_TEXT_CALLBACK BoardPortTextCallback;
extern BOARD_FALSE_CALLBACK BoardFalseCallback;
extern BOARD_ZERO_CALLBACK BoardZeroCallback;
extern BOARD_ITEM_READOUT_CALLBACK BoardItemReadoutCallback;
extern BOARD_ITEM_TEXT_CALLBACK BoardItemTextCallback;

// ---- System-tuning mode and the board data of a session ----------------------
// The tuning mode is Setup byte 646 (four modes: 0 power saving, 1 normal,
// 2 optimal, 3 customized), mirrored into bytes 60 and 54 of the
// overclocking store; both are the engine's cached copies, written by its
// save.  The OC snapshot (0xFF: none taken) tells a later change of those
// bytes, which shows the mode as customized.
#define TUNING_MODE_COUNT 4
#define TUNING_MODE_CUSTOMIZED 3
extern UINT8 OcSnapshot[2];  // bytes 60 and 54 as last taken
// The overclocking-settings protocol PrepareBoardData found (NULL: none).
extern OC_SETTINGS_PROTOCOL *OcSettings;

EFI_STATUS GetTuningModeSetting(UINT8 *Choice, UINT8 *Count);
EFI_STATUS SetTuningModeSetting(UINT8 Choice);
VOID ApplyTuningMode(VOID);
VOID SyncTuningMode(VOID);
VOID SnapshotOcSettings(VOID);
BOOLEAN IsSetupByte647Clear(VOID);
