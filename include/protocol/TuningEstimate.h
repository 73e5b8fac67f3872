// TuningEstimateProtocol: the board's tuning driver.  Its first function
// estimates the performance gain of the tuning that the cached "Setup"
// bytes 649 (scenario) and 650 (cooler) describe, in percent, for the
// processor (0) or the memory (1); its second applies that tuning.  How it
// estimates and applies is the driver's.
#pragma once

#include "uefi/UefiBaseType.h"

#define TUNING_ESTIMATE_PROCESSOR 0
#define TUNING_ESTIMATE_MEMORY 1

struct TUNING_ESTIMATE_PROTOCOL {
  UINT8(EFIAPI *EstimateGain)(UINT8 Kind);
  VOID(EFIAPI *ApplyTuning)(VOID);
};
static_assert(sizeof(TUNING_ESTIMATE_PROTOCOL) == 16, "two functions");

inline constexpr EFI_GUID gTuningEstimateProtocolGuid = {
    0xB4FE32E9, 0x2810, 0x41E0, {0xB4, 0x43, 0x1D, 0xFD, 0xAB, 0x14, 0xE0, 0xF0}};

// The "Setup" bytes the tuning wizard writes.
#define SETUP_TUNING_SCENARIO_BYTE 649
#define SETUP_TUNING_COOLER_BYTE 650
