// The JX Mode dashboard's model: what its panels show and how it changes,
// apart from the widgets that show it.  The fan table and the fan images,
// the system-tuning mode with its arrows, the memory-profile options, the
// boot priority taken from the cached BootOrder and carried back into it,
// and the once-a-second refresh of the readings.
//
// Choices fixed here:
// - The refresh runs one step per one-second tick of the dashboard: one
//   shown fan, then one of the two other readings; after the second the
//   CPU temperature history gains a sample.  A full fan cycle takes as many
//   ticks as there are shown fans.
// - Texts from the board callbacks are kept in DashboardTexts (pool, the
//   previous text freed on each update); a callback that gives no text
//   leaves the previous one ("N/A" until the first reading).
// - The boot priority is carried back only when the dragged order has the
//   cached BootOrder's size; DashboardBootOrder follows a size change of the
//   dragged list (allocated again), it is never written past its size.
#pragma once

#include "Uefi.h"
#include "protocol/BoardInfo.h"

// ---- Fans -------------------------------------------------------------------------------------
struct DASHBOARD_FAN_ROW {
  UINT32 StatusItem;
  UINT16 NameId;
  UINT16 ValueId;
  UINT8 Shown;
};
#define DASHBOARD_FAN_ROWS 20
extern const DASHBOARD_FAN_ROW FanRow[DASHBOARD_FAN_ROWS];

// The image a fan's animated image shows: Still (0: the current one) and
// whether it runs, slowly or not.
#define FAN_IMAGE_STILL_PUMP 2585
#define FAN_IMAGE_STOPPED 1837
struct DASHBOARD_FAN_IMAGE {
  UINT32 Still;
  BOOLEAN Running;
  BOOLEAN Slow;
};
DASHBOARD_FAN_IMAGE DashboardFanImage(UINT32 StatusItem, UINT64 Reading, BOOLEAN On);

// Readings by board status item (the fans' speeds, items above 15).
#define DASHBOARD_READING_ITEMS 39
extern UINT64 DashboardReadings[DASHBOARD_READING_ITEMS];

// ---- The refresh ------------------------------------------------------------------------------
#define DASHBOARD_TEMPERATURE_SAMPLES 60
struct DASHBOARD_TEXTS {
  CHAR16 *FanValue[DASHBOARD_FAN_ROWS];
  CHAR16 *CoreVoltage;       // status 5
  CHAR16 *BoardTemperature;  // status 7
  CHAR16 *CpuTemperature;    // status 6
};
extern DASHBOARD_TEXTS DashboardTexts;
extern UINT16 DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES];
extern UINT8 DashboardFanCursor;
extern UINT8 DashboardReadingCursor;
// What one tick changed, for the widgets to follow.
struct DASHBOARD_TICK {
  INT32 FanRow;           // the row read, -1 none
  BOOLEAN FansRestarted;  // the cursor went round: the fan animation restarts
  INT32 Reading;          // 0 core voltage, 1 board temperature, -1 none
  BOOLEAN Sampled;        // a CPU temperature sample was added
};
DASHBOARD_TICK DashboardRefreshStep(VOID);
// Moves the samples one place towards the start; the newest goes last.
VOID ShiftInSample(UINT16 *Samples, UINTN Count, UINT16 Sample);
// Frees the kept texts.
VOID FreeDashboardTexts(VOID);

// ---- System-tuning mode -------------------------------------------------------------------------
struct TUNING_MODE_LOOK {
  UINT16 TextId;
  UINT32 PictureA;  // of picture switch 47200
  UINT32 PictureB;  // of picture switch 47196
  UINT32 Colour;
};
extern const TUNING_MODE_LOOK TuningModeLooks[4];
extern UINT8 TuningMode;
extern UINT8 TuningModeCount;
extern UINT8 ChosenTuningMode;  // 255 until the user changes it
extern UINT8 ShownTuningMode;   // 255 until first shown
// The arrows: the last mode ("Customized") is passed over, so that it is
// shown only when it is the stored one.  A count below 2 gives mode 0.
UINT8 NextTuningModeOf(UINT8 Mode, UINT8 Count);
UINT8 PreviousTuningModeOf(UINT8 Mode, UINT8 Count);
// TuningMode and TuningModeCount from the board (a mode at or above the
// last becomes the last); unchanged when the board gives none.
VOID ReadTuningMode(VOID);

// ---- Memory profile (K.T.R.V.) -------------------------------------------------------------
#define STR_PROFILE_1 459
#define STR_PROFILE_2 460
#define STR_PROFILE_DISABLED 462
struct MEMORY_PROFILE_OPTIONS {
  UINT16 Ids[3];
  UINT8 Count;
  UINT8 Selected;
};
// The options the profiles on offer give and the one selected (the
// current profile, "Disabled" for none); Off selects "Disabled" whatever
// is applied.  No protocol: "Disabled" only.
VOID BuildMemoryProfileOptions(OC_SETTINGS_PROTOCOL *Settings, BOOLEAN Off, MEMORY_PROFILE_OPTIONS *Options);

// ---- Boot priority ---------------------------------------------------------------------------------
extern UINT16 *DashboardBootOrder;
extern UINTN DashboardBootOrderSize;  // bytes
// The items the boot-priority container holds (at most the ten a movable
// container orders).
#define DASHBOARD_BOOT_ITEMS_MAX 10
extern UINTN DashboardBootItemCount;
// The dragged order of a boot-priority container (Count option numbers:
// the dashboard's or the boot-priority bar's) into DashboardBootOrder.
VOID KeepDashboardBootOrder(const UINT16 *Order, UINTN Count);
// The cached BootOrder's visible entries (0xFFFF and hidden options left
// out) into a new pool array of *Count option numbers, and its size into
// DashboardBootOrderSize; NULL without one.
UINT16 *DashboardBootPriorityEntries(UINTN *Count);
// Frees the dragged order (the session's end).
VOID ReleaseDashboardBootOrder(VOID);
// The dragged order over the cached BootOrder: over every entry when it
// holds them all (the boot-priority bar), else over the shown ones; only
// when the sizes match and it holds exactly the numbers it replaces.
VOID WriteBackBootPriority(VOID);
// The variable list index of BootOrder (EFI_GLOBAL_VARIABLE); FALSE when
// the list has none.
BOOLEAN FindBootOrderVariable(UINT32 *Index);
