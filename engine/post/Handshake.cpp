// The boot handshake: the boot phase calls it when it is ready to boot.  It
// finishes the POST screen, waits the boot time-out while it polls the hot
// keys, lets the boot-flow table steer, and then runs setup sessions or
// boots BootNext and the active BootOrder entries (applications only when
// chosen: BootNext, a hot key, the boot menu).  A normal boot does not come
// back here.
#include "engine/post/Handshake.h"

#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/BootFlow.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "hw/HardwareAccess.h"
#include "protocol/PostBoardProtocols.h"
#include "protocol/SimpleTextIn.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"
#include "tools/erase/SecureErase.h"

EFI_STATUS (*HandshakeSetupEntry)(VOID) = EnterGraphicalSetup;

#define KEYBOARD_STATUS_PORT 0x64
#define KEYBOARD_OUTPUT_FULL 0x01
#define POST_CODE_PORT 0x80
#define EARLY_KEY_POLL_PERIOD 1000000ULL  // 100 ms
#define TIMEOUT_TICK 1000000ULL           // 100 ms in 100 ns units

// Setup store bytes the handshake reads.
#define SETUP_BYTE_CONNECT 38
#define SETUP_BYTE_PROMPT_KIND 539
#define SETUP_BYTE_PROMPT 540

static EFI_STATUS WriteBootFlow(UINT32 Value) {
  return gRT->SetVariable(u"BootFlow", &gBootFlowVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Value),
                          &Value);
}

static UINT32 ReadBootFlow(VOID) {
  UINT32 Value = 0;
  UINTN Size = sizeof(Value);
  if (EFI_ERROR(gRT->GetVariable(u"BootFlow", &gBootFlowVariableGuid, NULL, &Size, &Value))) {
    return 0;
  }
  return Value;
}

// The platform's Setup store into a zeroed buffer of its full size; FALSE
// when it cannot be read.
static BOOLEAN ReadSetupStore(UINT8 *Setup) {
  ZeroMem(Setup, SETUP_VARIABLE_SIZE);
  UINTN Size = SETUP_VARIABLE_SIZE;
  return !EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup));
}

static VOID EFIAPI OnEarlyKeyPoll(EFI_EVENT Event, VOID *Context) { PollPostKeysHook(NULL, 0); }

/**
  With BootFlow 7 the platform may boot at once, so a key byte already
  waiting in the keyboard controller gets a second chance: a 100 ms poll
  timer runs while the handshake stalls one second (the status byte goes to
  the POST-code port), then one more poll.
**/
static VOID EarlyKeyCheck(VOID) {
  if (ReadBootFlow() != BOOT_FLOW_STOP) {
    return;
  }
  UINT8 Status = IoRead8(KEYBOARD_STATUS_PORT);
  if ((Status & KEYBOARD_OUTPUT_FULL) == 0) {
    return;
  }
  EFI_EVENT Timer = NULL;
  CreateTimerEvent(&Timer, OnEarlyKeyPoll, NULL, TimerPeriodic, EARLY_KEY_POLL_PERIOD, TPL_CALLBACK);
  IoWrite8(POST_CODE_PORT, Status);
  gBS->Stall(1000000);
  PollPostKeysHook(NULL, 0);
  CloseEventAndNull(&Timer);
}

/**
  The boot time-out in ticks of 100 ms: the time-out variable's seconds
  times 10, at most 0xFFFE ticks; 0xFFFF waits for ever; an absent variable
  is 10 seconds and is written back.
**/
static UINT32 ReadBootTimeoutTicks(VOID) {
  UINT64 Size = 0;
  UINT16 *Stored = (UINT16 *)ReadCachedOrStoredVariable(VARIABLE_INDEX_TIMEOUT, &Size);
  UINT16 Seconds = BOOT_TIMEOUT_DEFAULT_SECONDS;
  if (Stored != NULL && Size >= sizeof(UINT16)) {
    Seconds = *Stored;
  } else {
    WriteVariableByIndex(VARIABLE_INDEX_TIMEOUT, &Seconds, sizeof(Seconds));
  }
  DxeFreePool(Stored);
  if (Seconds == BOOT_TIMEOUT_FOREVER) {
    return BOOT_TIMEOUT_FOREVER;
  }
  return Seconds >= BOOT_TIMEOUT_MAX_TICKS / 10 ? BOOT_TIMEOUT_MAX_TICKS : (UINT32)Seconds * 10;
}

/**
  A choice made before the handshake (a key, a board request) meets the
  BootFlow variable: a pending 7 (stop) ends the handshake when it clashes
  with the choice; another pending value keeps priority; otherwise the
  choice is written.

  @return EFI_UNSUPPORTED when the handshake ends here, else EFI_SUCCESS.
**/
static EFI_STATUS ReconcileBootFlow(VOID) {
  if (BootFlowValue == 0 && EnterSetupRequest != 1) {
    return EFI_SUCCESS;
  }
  UINT32 BootFlow = ReadBootFlow();
  if (BootFlow == BOOT_FLOW_STOP) {
    if (BootFlowValue != BOOT_FLOW_STOP || EnterSetupRequest != 0) {
      WriteBootFlowZero();
      return EFI_UNSUPPORTED;
    }
    BootFlowValue = 0;
  } else if (BootFlow != 0) {
    BootFlowValue = 0;
  } else {
    WriteBootFlow(BootFlowValue);
  }
  return EFI_SUCCESS;
}

/**
  The platform's POST connect service: the devices are connected (with a
  pending stop only when the Setup store allows it), and a device or the
  Setup store that asks for the user gets the service's setup question when
  its filter lets it.  A CMOS failure flag is cleared afterwards.
**/
static VOID RunPostConnect(VOID) {
  POST_CONNECT_PROTOCOL *Connect = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostConnectProtocolGuid, NULL, (VOID **)&Connect)) || Connect == NULL) {
    return;
  }
  UINT8 *Setup = (UINT8 *)DxeAllocateZeroPool(SETUP_VARIABLE_SIZE);
  BOOLEAN SetupRead = Setup != NULL && ReadSetupStore(Setup);
  if (ReadBootFlow() == BOOT_FLOW_STOP) {
    if (SetupRead && Setup[SETUP_BYTE_CONNECT] != 0) {
      Connect->Connect();
    }
    Connect->ConnectFlag = 0;
  } else {
    Connect->Connect();
  }
  POST_CONNECT_FILTER_PROTOCOL *Filter = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gPostConnectFilterProtocolGuid, NULL, (VOID **)&Filter)) && Filter != NULL &&
      Filter->Filter(Connect) == 0 &&
      (Connect->ConnectFlag == 1 || Connect->PromptFlag == 1 ||
       (SetupRead && Setup[SETUP_BYTE_PROMPT] == 1 && Setup[SETUP_BYTE_PROMPT_KIND] == 11))) {
    ClearGraphicsScreen();
    ClearBgrtDisplayedStatus();
    UINT8 Answer = 0;
    EFI_STATUS Status = Connect->QuerySetup(&Answer);
    if (Status == POST_CONNECT_ENTER_SETUP || Answer == 1) {
      EnterSetupRequest = 1;
      BootFlowValue = 0;
      WriteBootFlow(0);
    }
  }
  DxeFreePool(Setup);

  UINT8 CmosFail[2] = {0, 0};
  UINTN Size = sizeof(CmosFail);
  if (!EFI_ERROR(gRT->GetVariable(u"CMOSfailflag", &gCmosFailFlagGuid, NULL, &Size, CmosFail)) && Size >= 2 &&
      CmosFail[1] == 1) {
    CmosFail[1] = 0;
    gRT->SetVariable(u"CMOSfailflag", &gCmosFailFlagGuid,
                     EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                     sizeof(CmosFail), CmosFail);
  }
}

/**
  The boot time-out: a one-shot timer of Ticks x 100 ms sets the done flag
  (no timer when waiting for ever; 0 ticks is done at once); until then the
  hot keys are polled and the idle hook runs, and a key or a board request
  ends the wait early.
**/
static VOID WaitBootTimeout(UINT32 Ticks, BOOLEAN Forever) {
  volatile UINT8 Done = 0;
  EFI_EVENT Timer = NULL;
  if (!Forever) {
    if (Ticks == 0 || EFI_ERROR(CreateTimerEvent(&Timer, OnBootTimeout, (VOID *)&Done, TimerRelative,
                                                 (UINT64)Ticks * TIMEOUT_TICK, TPL_CALLBACK))) {
      Done = 1;
    }
  }
  SignalNamedEvent(&gBootWaitStartEventGuid);
  while (Done == 0) {
    if (EnterSetupRequest != 0 || BootFlowValue != 0) {
      Done = 1;
    } else {
      PollPostKeysHook(NULL, 0);
      PostWaitIdleHook();
    }
  }
  SignalNamedEvent(&gBootWaitEndEventGuid);
  CloseEventAndNull(&Timer);
}

// A first boot: the engine store was never written whole.
static VOID PrepareFirstBoot(VOID) {
  UINTN Size = 0;
  VOID *Store = GetEngineStore(&Size);
  BOOLEAN Whole = Store != NULL && Size >= ENGINE_STORE_SIZE;
  WipeAndFreePool(&Store, Size);
  if (!Whole) {
    CleanupSetupSession(PrepareSetupTables());
  }
}

// A BBS node first: the type's top bit is not looked at.
static BOOLEAN IsLegacyPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  return Path != NULL && (DevicePathType(Path) & 0x7F) == BBS_DEVICE_PATH && DevicePathSubType(Path) == BBS_BBS_DP;
}

/**
  A legacy option is skipped when its group in the stored LegacyDevOrder
  does not lie whole inside the variable or holds no device, or when its
  first device is disabled (a non-zero high byte).
**/
static BOOLEAN LegacyGroupDisabled(const BOOT_OPTION_RECORD *Record) {
  UINT64 Size = 0;
  UINT8 *Order = (UINT8 *)ReadVariableByIndex(VARIABLE_INDEX_LEGACY_DEV_ORDER, &Size);
  UINT16 Count = 0;
  BOOLEAN Disabled = TRUE;
  if (Order != NULL && ReadLegacyGroup(Order, Size, Record->LegacyGroupOffset, NULL, &Count) && Count != 0) {
    Disabled = (GetLegacyIndex(Order, Record->LegacyGroupOffset, 0) & 0xFF00) != 0;
  }
  DxeFreePool(Order);
  return Disabled;
}

// An application-category option is never started by the automatic boot.
static BOOLEAN IsApplicationOption(const BOOT_OPTION_RECORD *Record) {
  return (Record->Attributes & LOAD_OPTION_CATEGORY_MASK) == LOAD_OPTION_CATEGORY_APP;
}

// The number of leading BootOrder entries with an active record; 0 when
// none of them is of the boot category (nothing the automatic boot starts).
static UINTN CountActiveRun(const UINT16 *Order, UINTN Count) {
  UINTN Active = 0;
  BOOLEAN Bootable = FALSE;
  while (Active < Count) {
    BOOT_OPTION_RECORD *Record = FindBootOption(Order[Active]);
    if (Record == NULL || (Record->Attributes & LOAD_OPTION_ACTIVE) == 0) {
      break;
    }
    Bootable = Bootable || !IsApplicationOption(Record);
    Active++;
  }
  return Bootable ? Active : 0;
}

// Nothing could be booted and setup is refused to the restricted login: a
// legacy boot of the first legacy option there is, when there is one.
static VOID TryLegacyBoot(VOID) {
  EFI_LEGACY_BIOS_PROTOCOL *LegacyBios = NULL;
  if (EFI_ERROR(LocateLegacyBios(&LegacyBios))) {
    return;
  }
  for (UINT64 Index = 0; gBootOptions.Records != NULL && Index < gBootOptions.Count; Index++) {
    if (IsLegacyPath(gBootOptions.Records[Index].FilePath)) {
      LegacyBios->LegacyBoot(LegacyBios, (BBS_BBS_DEVICE_PATH *)gBootOptions.Records[Index].FilePath, 0, NULL);
      return;
    }
  }
}

// Waits for a key on the console input (a one-second pause without one).
static VOID WaitForKey(VOID) {
  if (gST->ConIn == NULL) {
    gBS->Stall(1000000);
    return;
  }
  UINTN Index = 0;
  gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index);
}

enum BOOT_LOOP_STEP { LoopTop, NothingBooted, NoBootOption };

/**
  The setup-or-boot loop.  Each pass: the firmware-update request, a setup
  session when one is requested (a nested handshake returns after it), then
  BootNext and the active run of BootOrder, less its applications.  When the
  list fails the table decides: another pass after a key poll, setup, or
  "No option to boot to." and a key.  A restricted login is never given
  setup: its passes try a legacy boot and then wait for a key, so that
  nothing spins.

  @return the status of the last setup session or boot attempt, on the
          paths that leave the handshake.
**/
static EFI_STATUS RunBootLoop(VOID) {
  EFI_STATUS Result = EFI_SUCCESS;
  BOOLEAN FirstAttempt = TRUE;
  BOOT_LOOP_STEP Step = LoopTop;
  for (;;) {
    if (Step == NothingBooted) {
      if (LoginLevel != LOGIN_LEVEL_USER) {
        EnterSetupRequest = 1;
      } else {
        TryLegacyBoot();
        WaitForKey();
        PollPostKeysHook(NULL, 0);
      }
      Step = LoopTop;
    }
    if (Step == NoBootOption) {
      EFI_STATUS After;
      do {
        if (gST->ConOut != NULL) {
          CHAR16 *Text = GetHiiString(EngineHiiHandle, STR_NO_BOOT_OPTION, NULL);
          if (Text != NULL) {
            gST->ConOut->OutputString(gST->ConOut, Text);
            DxeFreePool(Text);
          }
        }
        WaitForKey();
        PollPostKeysHook(NULL, 0);
        if (EnterSetupRequest != 0) {
          break;
        }
        After = BootFlowAfterFailure();
        BootFlowValue = 0;
      } while (After == EFI_NOT_STARTED);
      Step = EnterSetupRequest != 0 ? LoopTop : NothingBooted;
      continue;
    }

    // The firmware update asks for setup; a restricted login gets none.
    UINT8 Update = 0;
    UINTN Size = sizeof(Update);
    Result = gRT->GetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, NULL, &Size, &Update);
    if (!EFI_ERROR(Result) && Update == 1) {
      EnterSetupRequest = 1;
    }
    if (LoginLevel == LOGIN_LEVEL_USER) {
      EnterSetupRequest = 0;
    }
    if (EnterSetupRequest != 0) {
      PostMessagesEnabled = 0;
      SetupSessionActive = 1;
      if (PostState != POST_STATE_BOOT_MENU) {
        PostState = POST_STATE_SETUP;
      }
      if (gST->ConIn != NULL) {
        gST->ConIn->Reset(gST->ConIn, FALSE);
      }
      Result = HandshakeSetupEntry();
      SetupSessionActive = 0;
      PostMessagesEnabled = 1;
    }
    if (HandshakeDepth != 1) {
      HandshakeDepth--;
      return Result;
    }
    if (BootFlowForcesSetup != 0) {
      EnterSetupRequest = 1;
      continue;
    }
    PrepareFirstBoot();
    PostState = POST_STATE_BOOTING;
    BeforeBootHook();

    UINTN NextSize = 0;
    UINT16 *Next = (UINT16 *)GetVariableAlloc(u"BootNext", &gEfiGlobalVariableGuid, NULL, &NextSize);
    if (Next != NULL && NextSize == sizeof(UINT16)) {
      UINT16 Number = *Next;
      gRT->SetVariable(u"BootNext", &gEfiGlobalVariableGuid,
                       EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, 0,
                       NULL);
      DxeFreePool(Next);
      if (BootFlowValue == BOOT_FLOW_STOP) {
        WriteBootFlowZero();
        return Result;
      }
      BootByOptionNumber(Number, NULL, 0);
    } else {
      DxeFreePool(Next);
    }

    UINTN OrderSize = 0;
    UINT16 *Order = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
    UINTN Active = Order != NULL ? CountActiveRun(Order, OrderSize / sizeof(UINT16)) : 0;
    if (Active == 0) {
      DxeFreePool(Order);
      Step = BootFlowAfterFailure() == EFI_NOT_STARTED ? NoBootOption : NothingBooted;
      continue;
    }
    Step = NothingBooted;
    for (;;) {
      for (UINTN Entry = 0; Entry < Active; Entry++) {
        BOOT_OPTION_RECORD *Record = FindBootOption(Order[Entry]);
        if (Record == NULL || (Record->Attributes & LOAD_OPTION_ACTIVE) == 0 || IsApplicationOption(Record)) {
          continue;
        }
        if (IsLegacyPath(Record->FilePath) && LegacyGroupDisabled(Record)) {
          continue;
        }
        Result = BootByOptionNumber(Order[Entry], &Order[Entry], Active - Entry);
        if (FirstAttempt) {
          FirstAttempt = FALSE;
          SignalNamedEvent(&gAfterFirstBootOptionEventGuid);
          if (BootFlowValue == BOOT_FLOW_STOP) {
            DxeFreePool(Order);
            WriteBootFlowZero();
            return Result;
          }
        }
      }
      if (BootFlowAfterFailure() != EFI_NOT_STARTED) {
        break;
      }
      PollPostKeysHook(NULL, 0);
      if (EnterSetupRequest != 0) {
        Step = LoopTop;
        break;
      }
    }
    DxeFreePool(Order);
  }
}

/**
  The handshake.  A nested call (while a setup session runs) only enters
  setup and returns.  The first call finishes the POST screen, stops the
  key timer, gives a key waiting in the keyboard controller a chance,
  drops to TPL_APPLICATION, loads the boot options, waits the time-out and
  consults the boot-flow table, then stays in the boot loop.  Every return
  lowers HandshakeDepth again.

  @return EFI_UNSUPPORTED when a pending stop request ends the handshake;
          otherwise the status of the last session or boot on a return path.
**/
EFI_STATUS EFIAPI RunPostAndBoot(VOID) {
  HandshakeDepth++;
  if (HandshakeDepth > 1) {
    EnterSetupRequest = 1;
    return RunBootLoop();
  }
  CheckBoardSetupRequests();
  HandshakeStartHook();
  if (ConsoleControl == NULL) {
    InitPostScreen();
    StartPostScreen();
  }
  if (gVariableCache == NULL) {
    BuildVariableCache(NULL);
  }
  StopPostKeyTimer();
  if (EnterSetupRequest == 0) {
    EarlyKeyCheck();
  }
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);

  LoadBootOptions();
  BuildLanguageTable();
  FormatSignOnStrings();
  PostState = POST_STATE_HANDSHAKE;
  UINT32 Ticks = ReadBootTimeoutTicks();
  BOOLEAN Forever = Ticks == BOOT_TIMEOUT_FOREVER;
  PollPostKeysHook(NULL, 0);
  if (EFI_ERROR(ReconcileBootFlow())) {
    return EFI_UNSUPPORTED;
  }
  SignalNamedEvent(&gPostHandshakeEventGuid);
  RunPostConnect();
  SecureEraseCheckRequest();

  EFI_STATUS Applied = ApplyBootFlow();
  if (Applied == EFI_UNSUPPORTED) {
    Forever = TRUE;
    BootFlowForcesSetup = 1;
  } else if (Applied == EFI_NOT_STARTED) {
    Forever = FALSE;
    Ticks = 0;
  }
  if (BootFlowValue == BOOT_FLOW_STOP) {
    if (LoginLevel == LOGIN_LEVEL_NONE && (PasswordsSet() & PASSWORD_FIRST_SET) != 0) {
      WriteBootFlowZero();
      return EFI_UNSUPPORTED;
    }
    BootFlowValue = 0;
  }
  WaitBootTimeout(Ticks, Forever);
  if (BootFlowForcesSetup == 0 && BootFlowValue != 0) {
    WriteBootFlow(BootFlowValue);
    ApplyBootFlow();
  }
  return RunBootLoop();
}
