// Vendor GUIDs of board variables that the engine and the front end read.
#pragma once

#include "uefi/UefiBaseType.h"

// The board flags namespace; WizardRaidFlag: a non-zero first byte opens the
// RAID setup wizard.
inline constexpr EFI_GUID gBoardFlagsVariableGuid = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};
// EnterJxUpdate: 1 opens the firmware update at setup entry.
inline constexpr EFI_GUID gEnterJxUpdateGuid = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
// SecureErase: a non-zero first byte opens SSD Secure Erase.
inline constexpr EFI_GUID gSecureEraseGuid = {
    0x97FF3BFE, 0x6AB4, 0x47A6, {0xB6, 0x64, 0xE1, 0x59, 0x6C, 0x18, 0x1E, 0x78}};
// Setup: the platform's own setup store (674 bytes); the handshake reads
// its bytes 38, 539, 540 and 661, the POST hooks byte 667.
inline constexpr EFI_GUID gSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
#define SETUP_VARIABLE_SIZE 674
// KFan (216 bytes), KFanConfig (182 bytes or more) and SetupHWMFeatures
// (7 bytes), the fan settings, are also under this GUID.
// FanCalibrateData: the minimum speed of each fan in percent (8 bytes), as
// the platform's fan-optimising driver measured it.
inline constexpr EFI_GUID gFanCalibrateDataGuid = {
    0x948343AC, 0xA700, 0x4FAB, {0x91, 0xC1, 0xAC, 0x27, 0xC1, 0x6A, 0x0C, 0xC3}};
// VARSTORE_OCMR_SETTINGS_NAME: the overclocking settings (6614 bytes); the
// POST screen's gain banner reads its byte 54 (banner on) and the reference
// clock setting, a UINT32 at byte 2.
inline constexpr EFI_GUID gOcmrSettingsVariableGuid = {
    0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}};
#define OCMR_SETTINGS_VARIABLE_NAME u"VARSTORE_OCMR_SETTINGS_NAME"
#define OCMR_SETTINGS_SIZE 6614
// AmdSetup: the processor settings (445 bytes); bytes 118 and 119 decide
// the reset on leaving setup.
inline constexpr EFI_GUID gAmdSetupGuid = {
    0x3A997502, 0x647A, 0x4C82, {0x99, 0x8E, 0x52, 0xEF, 0x94, 0x86, 0xA2, 0x47}};
// Exitflag: while it exists, no tables are copied into the legacy region.
inline constexpr EFI_GUID gExitFlagGuid = {
    0x01FA319E, 0xC36C, 0x4F19, {0x9D, 0x9D, 0xD0, 0x29, 0x0D, 0xBE, 0xE9, 0x28}};
// SecureBootSetup (byte 0: Secure Boot enabled) and SecureVarPresent (the
// state of each key database, boot-service access only).
inline constexpr EFI_GUID gSecureBootSetupGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
// SetUpdateCountVar: the saves of the boot options (UINT32).
inline constexpr EFI_GUID gSetUpdateCountVarGuid = {
    0x81C76078, 0xBFDE, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xC0, 0x1A, 0x65}};
// PCRBitmap: the TPM's PCR banks in its low five bits.
inline constexpr EFI_GUID gPcrBitmapGuid = {
    0x70FFF0FF, 0xA543, 0x45B9, {0x8B, 0xE3, 0x1B, 0xDB, 0x90, 0x41, 0x20, 0x80}};
// The platform's hand-off block whose first data byte asks for setup.
inline constexpr EFI_GUID gPlatformFlagHobGuid = {
    0xA18C3C9D, 0x2818, 0x463F, {0x9D, 0x76, 0xA9, 0xA4, 0xB6, 0x7C, 0x79, 0x84}};
// The event group signalled once console input exists.
inline constexpr EFI_GUID gConsoleReadyEventGroupGuid = {
    0x1BB13967, 0x8B24, 0x411B, {0x98, 0x28, 0x18, 0xD2, 0x85, 0xA9, 0xCC, 0x4D}};
