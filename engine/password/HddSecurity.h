// Disk passwords: the list of drives with the ATA security feature set that
// the platform's HddSecurityProtocol serves, the POST prompt for the user
// password of every locked drive, the disk-security page's status, checks
// and writes, and the freeze of every drive's security state before an
// operating system starts.
//
// Passwords reach a drive as 33 bytes: the upper-cased text's low bytes, at
// most 32 characters, zero-filled.  A drive's plain password is kept in its
// record only while setup may still clear it with it: it is wiped once the
// drives are frozen, when the record is dropped and after a clear.  Every
// other copy is wiped as soon as it is used.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/HddSecurity.h"

// The prompt's named events.
inline constexpr EFI_GUID gHddPasswordPromptStartEventGuid = {
    0x8E8D584A, 0x6E32, 0x44BF, {0xB9, 0x6E, 0x1D, 0x27, 0x07, 0xC4, 0xEB, 0x5C}};
inline constexpr EFI_GUID gHddPasswordPromptEndEventGuid = {
    0xE22AF903, 0xFD6F, 0x4D22, {0x94, 0xCE, 0xF8, 0x49, 0xC6, 0x14, 0xC3, 0x45}};
// Reported (as a major error) when a drive stays locked.
#define STATUS_CODE_HDD_LOCKED 0x03051004U

// The size of the IDESecDev variable.
#define IDE_SEC_DEV_SIZE sizeof(HDD_SECURITY_VARIABLE)

// ---- The drive list ------------------------------------------------------------------------
// The records, one per usable drive in handle order (NULL without drives),
// and their count; the drive shown on the setup page.
extern HDD_SECURITY_DEVICE *HddSecurityDeviceList;
extern UINT16 HddSecurityDeviceCount;
extern UINT16 CurrentHddIndex;
// Set once a freeze succeeded: no drive is prompted for after it.
extern BOOLEAN HddFreezeDone;

// Rebuilds the list from the HddSecurityProtocol handles, or keeps it when
// the handles are those of the last scan; drives already known keep their
// records.  A new drive needs a device path with a PCI node and, on the ATA
// bus, Disk Info.  Answers the drive count.
UINT16 ScanHddSecurityDevices(VOID);
// The record of drive Index (scanning first when there is no list), or NULL.
HDD_SECURITY_DEVICE *GetHddSecurityDevice(UINTN Index);
// A pool copy of the drive's name as its bus driver keeps it, trailing
// blanks cut; FALSE (no copy) when the bus kind keeps none.
BOOLEAN GetHddModelName(EFI_HANDLE Handle, CHAR16 **Name);
// Frees the list, wiping the passwords it holds.
VOID FreeHddSecurityDevices(VOID);

// ---- Passwords -----------------------------------------------------------------------------
// The 33 bytes a drive takes for Text.
VOID ConvertHddPassword(const CHAR16 *Text, UINT8 Password[HDD_PASSWORD_BYTES]);
// Unlocks the drive with its user (IsUser) or master password.  On success
// the record keeps the password and is no longer locked.  EFI_ACCESS_DENIED
// when the drive refused.
EFI_STATUS VerifyHddPassword(const CHAR16 *Text, HDD_SECURITY_DEVICE *Record, BOOLEAN IsUser);
// Sets the drive's user or master password, or clears it for an empty text
// (with the password kept from the unlock).  FALSE for a locked drive or a
// refusal; a missing record shows that setting is not supported.
BOOLEAN SetOrClearHddPassword(UINTN Index, const CHAR16 *Text, BOOLEAN IsUser);
// The POST prompt for one locked drive, titled by its label.
VOID PromptHddPassword(EFI_STRING_ID LabelToken, HDD_SECURITY_DEVICE *Record);
// The POST step once the disk-security driver is ready: every locked drive
// not yet prompted for is (unless the drives are frozen); IDESecDev then
// holds the drive count.
VOID UnlockLockedHdds(VOID);
// Freezes the security state of every drive, once: every HddSecurityProtocol
// instance gets its freeze lock; the freeze counts as done when any of them
// succeeded, and the kept passwords are wiped.  Run by every boot launch and
// by PostHotKeyStateProtocol.
EFI_STATUS EFIAPI FreezeHddSecurity(VOID);

// ---- The disk-security page ---------------------------------------------------------------
// Fills offsets 2 to 14 of Variable for drive Index and makes it the
// current drive.
VOID GetHddSecurityStatus(HDD_SECURITY_VARIABLE *Variable, UINTN Index);
// Refreshes the cached disk-security record (variable index 6) for the
// current drive.
VOID SaveHddSecurityState(VOID);
// Refreshes IDESecDev for drive Index; answers its label token, 0 without a
// drive.
UINT16 UpdateIdeSecDevVariable(UINTN Index);
// The password control's check on the page: EFI_NOT_FOUND without the
// cached record or a current drive; EFI_UNSUPPORTED when security is off,
// for a master question without a master password, or (with Verify) when
// the text does not unlock the drive.
EFI_STATUS ValidateHddPassword(const CONTROL_INFO *Question, const CHAR16 *Text, BOOLEAN Verify);
// The password control's write: EFI_UNSUPPORTED for a control of another
// variable than the disk-security record; else the current drive's password
// is set or cleared and EFI_SUCCESS answered.
EFI_STATUS SetHddPassword(const CONTROL_INFO *Control, const CHAR16 *Text);
