// The tuning wizard's work behind its pages: the user's two answers (the
// computer's use and the processor cooler) go into the cached "Setup"
// bytes 649 and 650 for the board's tuning driver (TuningEstimateProtocol),
// which estimates the gain of the tuning they describe and applies it.  The
// estimate puts the bytes back afterwards; only the apply step keeps them,
// saves and asks for the restart.
#pragma once

#include "Uefi.h"

#define TUNING_SCENARIO_DAILY 1
#define TUNING_SCENARIO_GAMING 2
#define TUNING_COOLER_BOX 0
#define TUNING_COOLER_TOWER 1
#define TUNING_COOLER_WATER 2
#define TUNING_COOLER_NOT_SURE 3

// The answers (0 until chosen), kept for the driver's life.
struct TUNING_WIZARD_CHOICES {
  UINT8 Scenario;
  UINT8 Cooler;
};
extern TUNING_WIZARD_CHOICES TuningWizardChoices;

// With the choices in the cached bytes, sets own strings 544 and 546 to the
// driver's processor and memory gains ("%d%% up\n"), then puts the bytes
// back.
//   EFI_SUCCESS; EFI_NOT_FOUND without BoardVariableAccessProtocol or a
//   cached "Setup" that holds the bytes; EFI_UNSUPPORTED without the tuning
//   driver (the texts keep their values).
EFI_STATUS TuningWizardEstimate(VOID);
// The apply step after the user agreed: the choices into the cached bytes,
// the driver's apply, every changed variable saved, the GUI main loop left
// and the reset-required flag set.
//   EFI_SUCCESS; EFI_NOT_FOUND as above; EFI_UNSUPPORTED without the tuning
//   driver: then nothing changes, not even the cached bytes, so that an
//   unrelated later save does not store a tuning that was never applied.
EFI_STATUS TuningWizardApply(VOID);
