// The RAID setup wizard: the RAID tab of the wizard window guides the user
// through enabling RAID and creating a RAID volume without showing the RAID
// driver's own form.  It drives that form as the forms browser would
// (include/protocol/RaidDriverForm.h): RaidDriverCommand writes bytes of
// "RstHiiConfig" straight into the engine's variable cache and calls the
// driver's ConfigAccess Callback with the form's question ids, with
// InCallbackFlag set so that the driver may answer through BrowserCallback;
// disk and volume texts come from the driver's string package.
//
// The driver's binding (its ConfigAccess and package list) is found on
// first use and kept for the driver's life; the cached store is looked up
// afresh for every command, because the cache is rebuilt under it (a
// discard, a formset added at run time).  Texts are pool buffers the caller
// frees.
#pragma once

#include "Uefi.h"
#include "protocol/RaidDriverForm.h"

// Commands of RaidDriverCommand.
#define RAID_COMMAND_CREATE_LEVEL_0 1
#define RAID_COMMAND_CREATE_LEVEL_1 2
#define RAID_COMMAND_DISKS_PRESENT 6   // out byte: the disks present
#define RAID_COMMAND_DISK_TEXT 8       // index disk: out text
#define RAID_COMMAND_CREATE_LEVEL_5 9
#define RAID_COMMAND_CREATE_LEVEL_10 10
#define RAID_COMMAND_VOLUMES 11        // out byte: the volumes that exist
#define RAID_COMMAND_VOLUME_TEXT 12    // index volume: name, level and size
#define RAID_COMMAND_VOLUME_DISKS 13   // index volume: out byte, its disks
#define RAID_COMMAND_DISK_VIEW_TEXT 14 // index disk: out text (any port mode in the volume information)
#define RAID_COMMAND_VOLUME_NAME 15    // index volume: out text
#define RAID_COMMAND_VOLUME_DETAILS 16 // index volume: name, level, size and status

// A disk's interface as its disk text last reported it.
#define RAID_DISK_PCIE 0
#define RAID_DISK_SATA 1
#define RAID_DISK_UNKNOWN 0xFF  // neither, or not asked yet: never listed nor picked

#define RAID_PORT_PCIE 0
#define RAID_PORT_SATA 1

#define RAID_FUNCTION_EASY_BACKUP 0
#define RAID_FUNCTION_SUPER_SPEED 1

#define RAID_CHOICE_LEVEL_0 0
#define RAID_CHOICE_LEVEL_1 1
#define RAID_CHOICE_LEVEL_5 2
#define RAID_CHOICE_LEVEL_10 3

// The pages in the order the wizard takes them.
#define RAID_STEP_ENABLE 0
#define RAID_STEP_PORT 1
#define RAID_STEP_STORAGE 2
#define RAID_STEP_FUNCTION 3
#define RAID_STEP_EASY_BACKUP 4
#define RAID_STEP_SUPER_SPEED 5
#define RAID_STEP_VOLUME_INFO 6

// The size of the texts the commands make, in characters.
#define RAID_TEXT_CHARS 256

// The wizard's choices, kept for the driver's life.
struct RAID_WIZARD_STATE {
  UINT8 DiskInterface[RAID_DISK_COUNT];
  UINT8 PortMode;
  UINT8 StorageFunction;
  UINT8 LevelChoice;
  UINT8 Step;
};
extern RAID_WIZARD_STATE RaidWizard;

// Runs one command (above) with Index as its disk or volume; *Byte and
// *Text (either may be NULL) receive its answers, *Text NULL when it makes
// none.  FALSE when the driver's binding or its cached store cannot be had
// (nothing is sent then), and for a disk or volume index out of range;
// TRUE otherwise, other command numbers included.
BOOLEAN RaidDriverCommand(UINT8 Command, UINT8 *Byte, UINT8 Index, CHAR16 **Text);
// The disks of Mask, in index order, whose interface matches the port mode,
// at most Count of them (0: all).
UINT8 RaidPickDisks(UINT8 Mask, UINT8 Count);
// Stores 2 at each selected disk's selection byte and sends its selection
// question (CHANGING, then CHANGED).
VOID RaidSelectDisks(UINT8 Mask);
// The present disks whose interface matches the port mode.
UINT8 RaidUsableDiskCount(VOID);
// The disks a volume of the level choice takes: 2, 3 or 4, 0 for all.
UINT8 RaidLevelDiskCount(UINT8 LevelChoice);
// Runs the level choice's create command between two reads of the volume
// mask.  TRUE with *Volume the first of volumes 0..3 that appeared; FALSE
// when none did (or the driver could not be reached).
BOOLEAN RaidCreateVolume(UINT8 *Volume);
