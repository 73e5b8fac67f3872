// The information protocols of the board's CPU and board drivers that the
// dashboard and the board texts read: CPU information (a data record), CPU
// values by sensor code, the dashboard record with the CPU name, the memory
// modules, six voltage sensors and the memory overclocking profiles.  Only
// the members and offsets below are relied on; everything else about them
// is the platform's.  Texts handed out by these drivers are not trusted to
// be terminated within any length: readers bound them.
#pragma once

#include "uefi/UefiBaseType.h"

// CpuInfoProtocol: an interface of data beginning with 32-bit values.
struct CPU_INFO_PROTOCOL {
  UINT32 Reserved0;
  UINT32 ReferenceClock;  // in units of 100 Hz
  UINT32 Reserved8;
  UINT32 MemorySpeed;  // MHz
  UINT32 MemorySize;   // MB
};
static_assert(offsetof(CPU_INFO_PROTOCOL, ReferenceClock) == 4, "CPU info layout");
static_assert(offsetof(CPU_INFO_PROTOCOL, MemorySpeed) == 12, "CPU info layout");
static_assert(offsetof(CPU_INFO_PROTOCOL, MemorySize) == 16, "CPU info layout");

// CpuValueProtocol: three readers by 16-bit sensor code; the first answers
// tenths (temperatures), the other two the value itself (millivolts, fan
// speeds).  An unknown code answers 0.
struct CPU_VALUE_PROTOCOL;
typedef UINT64(EFIAPI *CPU_VALUE_READ)(CPU_VALUE_PROTOCOL *This, UINT16 Code);
struct CPU_VALUE_PROTOCOL {
  CPU_VALUE_READ ReadTenths;
  CPU_VALUE_READ ReadValue;
  CPU_VALUE_READ ReadSensor;
};
static_assert(offsetof(CPU_VALUE_PROTOCOL, ReadSensor) == 16, "CPU value layout");

// Sensor codes of CpuValueProtocol.
#define CPU_VALUE_CPU_TEMPERATURE 900
#define CPU_VALUE_BOARD_TEMPERATURE 906
#define CPU_VALUE_CORE_VOLTAGE 925
#define CPU_VALUE_3V3_RAIL 926
#define CPU_VALUE_5V_RAIL 927
#define CPU_VALUE_12V_RAIL 928
// Fans and flow sensors: 907 to 924, then 2567 and 2591.
#define CPU_VALUE_FIRST_FAN 907

// DashboardInfoProtocol: its first member fills a record; the ASCII CPU
// name is at byte 16.
struct DASHBOARD_INFO_RECORD {
  UINT8 Reserved[16];
  const CHAR8 *CpuName;
};
static_assert(offsetof(DASHBOARD_INFO_RECORD, CpuName) == 16, "dashboard record layout");
struct DASHBOARD_INFO_PROTOCOL;
struct DASHBOARD_INFO_PROTOCOL {
  EFI_STATUS(EFIAPI *GetRecord)(DASHBOARD_INFO_PROTOCOL *This, UINTN Kind, DASHBOARD_INFO_RECORD *Record);
};

// MemoryInfoProtocol: the module in a DIMM slot (0 to 7).
#define MEMORY_MODULE_TEXT_CHARS 52
struct MEMORY_MODULE_RECORD {
  CHAR16 Text[MEMORY_MODULE_TEXT_CHARS];
  UINT64 SizeMb;
  UINT64 SpeedMhz;
};
static_assert(offsetof(MEMORY_MODULE_RECORD, SizeMb) == 104, "memory record layout");
static_assert(offsetof(MEMORY_MODULE_RECORD, SpeedMhz) == 112, "memory record layout");
struct MEMORY_INFO_PROTOCOL {
  EFI_STATUS(EFIAPI *GetModule)(UINTN Slot, MEMORY_MODULE_RECORD *Record);
};

// VoltageSensorProtocol1 to 6: the first member stores millivolts.
struct VOLTAGE_SENSOR_PROTOCOL {
  EFI_STATUS(EFIAPI *ReadMillivolts)(UINT64 *Millivolts);
};

// OcSettingsProtocol: the memory overclocking profiles.  The query answers
// which profiles the modules offer (0 none, 1 the first, 2 the second, 3
// both); the current profile reads 255 when none is applied.  Description
// is the text of the current choice (NULL: none).
#define OC_PROFILE_NONE 255
struct OC_SETTINGS_PROTOCOL;
struct OC_SETTINGS_PROTOCOL {
  UINT8(EFIAPI *QueryProfiles)(OC_SETTINGS_PROTOCOL *This);
  EFI_STATUS(EFIAPI *GetCurrentProfile)(OC_SETTINGS_PROTOCOL *This, UINT8 *Profile);
  EFI_STATUS(EFIAPI *SetProfile)(OC_SETTINGS_PROTOCOL *This, UINT8 Index);
  const CHAR16 *Description;
};
static_assert(offsetof(OC_SETTINGS_PROTOCOL, Description) == 24, "OC settings layout");

inline constexpr EFI_GUID gCpuInfoProtocolGuid = {
    0xC95F8BD2, 0x6C07, 0x488D, {0x95, 0xD3, 0x60, 0x35, 0x97, 0xAC, 0xFA, 0xBF}};
inline constexpr EFI_GUID gCpuValueProtocolGuid = {
    0x4F52A445, 0x7682, 0x45AB, {0xCE, 0xB2, 0x15, 0x2E, 0x0C, 0x2D, 0xB4, 0xE6}};
inline constexpr EFI_GUID gDashboardInfoProtocolGuid = {
    0xF109F361, 0x370C, 0x4D9C, {0xB1, 0xAB, 0x7C, 0xA2, 0xD4, 0xC8, 0xB3, 0xFF}};
inline constexpr EFI_GUID gMemoryInfoProtocolGuid = {
    0x2B1A35EE, 0xE799, 0x40B4, {0xA7, 0xBB, 0xB3, 0xEA, 0x35, 0x35, 0xD1, 0xC7}};
inline constexpr EFI_GUID gVoltageSensorProtocol1Guid = {
    0x2AE82C66, 0x56F0, 0x47CC, {0xAC, 0x88, 0x64, 0x13, 0xDF, 0x3D, 0x2B, 0x13}};
inline constexpr EFI_GUID gVoltageSensorProtocol2Guid = {
    0xD9E31335, 0x3EAE, 0x43A0, {0x92, 0x7D, 0x35, 0x3E, 0x73, 0x0E, 0x9C, 0x02}};
inline constexpr EFI_GUID gVoltageSensorProtocol3Guid = {
    0x6895BF48, 0x92A7, 0x4AAE, {0xBD, 0xC8, 0x7E, 0x8B, 0x12, 0x31, 0xC4, 0xFF}};
inline constexpr EFI_GUID gVoltageSensorProtocol4Guid = {
    0x6AFC9097, 0x9A43, 0x4BDC, {0x80, 0xBF, 0x48, 0x71, 0x67, 0x96, 0x7D, 0xB8}};
inline constexpr EFI_GUID gVoltageSensorProtocol5Guid = {
    0xCE12F5DB, 0x1A65, 0x4298, {0x8F, 0x52, 0x73, 0x2C, 0xDA, 0x1D, 0x0E, 0xDD}};
inline constexpr EFI_GUID gVoltageSensorProtocol6Guid = {
    0x7A820971, 0x026C, 0x4413, {0x85, 0x09, 0xD1, 0x28, 0x27, 0x4A, 0x2B, 0x7B}};
inline constexpr EFI_GUID gOcSettingsProtocolGuid = {
    0x20E28787, 0xDF32, 0x4BDA, {0xB7, 0xE7, 0xCB, 0xBD, 0xA3, 0x37, 0x1E, 0xF8}};
