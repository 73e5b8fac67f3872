// The engine's EFI_FORM_BROWSER2_PROTOCOL: SendForm runs a setup session
// over the handles it is given; BrowserCallback serves a driver, from inside
// its callback, the browser's copy of its varstore.
#include "browser/fb2/FormBrowser2.h"

#include "browser/access/ConfigAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/SetupEntry.h"
#include "protocol/PostMessage.h"
#include "protocol/SimpleTextIn.h"

EFI_HII_HANDLE *SendFormHandles;
UINTN SendFormHandleCount;
const EFI_GUID *SendFormFormsetGuid;

#define SEND_FORM_REFUSED_TITLE u"SendForm Unsupported"
// The text as the engine has always shown it.
#define SEND_FORM_REFUSED_TEXT u"SendForm Not suppored Nestedly or from Valid Setup Context!"
#define SEND_FORM_REFUSED_BOX_TYPE 1

static VOID ShowSendFormRefusal(VOID) {
  POST_MESSAGE_PROTOCOL *PostMessage;
  if (!EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&PostMessage)) &&
      PostMessage->MessageBox != NULL) {
    UINT8 Result;
    PostMessage->MessageBox(SEND_FORM_REFUSED_TITLE, SEND_FORM_REFUSED_TEXT, SEND_FORM_REFUSED_BOX_TYPE, &Result);
  }
}

// The given handles that hold a form package, in their order.
static EFI_STATUS KeepHandlesWithForms(EFI_HII_HANDLE *Handles, UINTN HandleCount) {
  SendFormHandles = (EFI_HII_HANDLE *)DxeAllocateZeroPool(HandleCount * sizeof(EFI_HII_HANDLE));
  if (SendFormHandles == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  SendFormHandleCount = 0;
  for (UINTN Index = 0; Index < HandleCount; Index++) {
    UINT8 *Package = GetFormPackage(Handles[Index], NULL);
    if (Package != NULL) {
      SendFormHandles[SendFormHandleCount++] = Handles[Index];
      DxeFreePool(Package);
    }
  }
  if (SendFormHandleCount == 0) {
    FreePoolAndNull(&SendFormHandles);
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

/**
  Runs a setup session limited to the given HII handles: refused while a
  session runs (with a message box); the POST screen is set up when it never
  was, the variable cache built when missing, and the session entered at
  TPL_APPLICATION so that it can wait for events.  Package notifications
  left pending are dropped afterwards.

  @param Handle           the package lists to show.
  @param HandleCount      their number.
  @param FormSetGuid      the formset whose pages are top-level (NULL: all).
  @param FormId           not used.
  @param ScreenDimensions not used.
  @param ActionRequest    receives the session-level request a driver made
                          during the session (NONE when there was none).
  @return the session's status; EFI_UNSUPPORTED when refused;
          EFI_INVALID_PARAMETER without handles; EFI_NOT_FOUND when none
          holds a form package; EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL *This, EFI_HII_HANDLE *Handle,
                                  UINTN HandleCount, const EFI_GUID *FormSetGuid, EFI_FORM_ID FormId,
                                  const EFI_SCREEN_DESCRIPTOR *ScreenDimensions,
                                  EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  if (gApplication != NULL || SetupSessionActive) {
    ShowSendFormRefusal();
    return EFI_UNSUPPORTED;
  }
  if (Handle == NULL || HandleCount == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (ConsoleControl == NULL) {
    InitPostScreen();
    StartPostScreen();
  }
  EFI_STATUS Status = KeepHandlesWithForms(Handle, HandleCount);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  SendFormFormsetGuid = FormSetGuid;
  SessionActionRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
  if (gVariableCache == NULL) {
    FreeNvramCopy();
    BuildVariableCache(NULL);
  }
  // The session runs at application level; the caller gets its own level
  // back at the end.
  EFI_TPL CallerTpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  FormatSignOnStrings();
  if (gST->ConIn != NULL) {
    gST->ConIn->Reset(gST->ConIn, FALSE);
  }
  UINT8 SavedSetupRequest = EnterSetupRequest;
  if (PostKeyTimer != NULL) {
    CloseEventAndNull(&PostKeyTimer);
  }
  Status = EnterGraphicalSetup();
  EnterSetupRequest = SavedSetupRequest;
  FreePoolAndNull(&SendFormHandles);
  SendFormHandleCount = 0;
  SendFormFormsetGuid = NULL;

  if (NotificationsPending) {
    DropPackageNotifications();
  }
  FreeNvramCopy();
  if (ActionRequest != NULL) {
    *ActionRequest = SessionActionRequest;
  }
  if (CallerTpl > TPL_APPLICATION) {
    gBS->RaiseTPL(CallerTpl);
  }
  return Status;
}

// ---- BrowserCallback -------------------------------------------------------------------------------

/**
  The variable BrowserCallback works on: by GUID and name among the buffer
  varstores (the one of the handle being called back wins, else the last),
  or the variable of the question being called back.

  @return EFI_SUCCESS with *Index; EFI_NOT_FOUND for an unknown variable;
          EFI_INVALID_PARAMETER for an engine-kept variable.
**/
static EFI_STATUS SelectVariable(const EFI_GUID *VariableGuid, const CHAR16 *VariableName, UINT32 *Index) {
  UINTN Count = TableVariableCount();
  if (VariableGuid != NULL) {
    if (VariableName == NULL || Count == 0) {
      return EFI_NOT_FOUND;
    }
    UINTN Last = Count;
    UINTN Preferred = Count;
    for (UINTN Candidate = 0; Candidate < Count; Candidate++) {
      VARIABLE_INFO *Variable = TableVariable(Candidate);
      if ((Variable->Flags & VARIABLE_FLAG_KIND_MASK) != 0 || !CompareGuid(&Variable->Guid, VariableGuid) ||
          StrCmp(Variable->Name, VariableName) != 0) {
        continue;
      }
      Last = Candidate;
      if (Variable->HiiHandle == CurrentCallbackHandle) {
        Preferred = Candidate;
      }
    }
    if (Last == Count) {
      return EFI_NOT_FOUND;
    }
    *Index = (UINT32)(Preferred != Count ? Preferred : Last);
  } else {
    *Index = CurrentCallbackVariable;
  }
  // An index outside the list names nothing: never report it done.
  VARIABLE_INFO *Variable = TableVariable(*Index);
  if (Variable == NULL) {
    return EFI_NOT_FOUND;
  }
  return (Variable->Flags & VARIABLE_FLAG_EFI) != 0 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

// A new text: First, then Second.
static CHAR16 *Concatenate(const CHAR16 *First, const CHAR16 *Second) {
  UINTN FirstLength = StrLen(First);
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool((FirstLength + StrLen(Second) + 1) * sizeof(CHAR16));
  if (Text != NULL) {
    CopyMem(Text, First, FirstLength * sizeof(CHAR16));
    CopyMem(Text + FirstLength, Second, StrSize(Second));
  }
  return Text;
}

/**
  The cached variable as configuration results: BlockToConfig of the whole
  variable, the part after the header and its '&'.

  @param Size     in: the caller's buffer size in bytes; out: the results'
                  size with the terminator.
  @return EFI_SUCCESS; EFI_BUFFER_TOO_SMALL; BlockToConfig's failure.
**/
static EFI_STATUS RetrieveVarstoreResults(const UINT8 *Data, UINT64 DataSize, CHAR16 *Header, UINTN *Size,
                                          CHAR16 *Results) {
  CHAR16 Fields[40];
  UnicodeSPrint(Fields, ARRAY_SIZE(Fields), u"&OFFSET=0&WIDTH=%lx", DataSize);
  CHAR16 *Request = Concatenate(Header, Fields);
  if (Request == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STRING Configuration = NULL;
  EFI_STRING Progress = NULL;
  EFI_STATUS Status = gHiiConfigRouting == NULL ? EFI_NOT_FOUND
                                                : gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request, Data,
                                                                                   (UINTN)DataSize, &Configuration,
                                                                                   &Progress);
  UINTN HeaderLength = StrLen(Header);
  if (!EFI_ERROR(Status) && (Configuration == NULL || StrLen(Configuration) <= HeaderLength)) {
    Status = EFI_DEVICE_ERROR;
  }
  if (!EFI_ERROR(Status)) {
    const CHAR16 *Answer = Configuration + HeaderLength + 1;
    UINTN Needed = StrSize(Answer);
    if (*Size < Needed) {
      Status = EFI_BUFFER_TOO_SMALL;
    } else {
      CopyMem(Results, Answer, Needed);
    }
    *Size = Needed;
  }
  DxeFreePool(Configuration);
  DxeFreePool(Request);
  return Status;
}

// The hex number at Text, and the position after it.
static UINT64 ReadHexNumber(const CHAR16 *Text, const CHAR16 **End) {
  UINT64 Value = 0;
  for (; *Text != 0; Text++) {
    CHAR16 C = *Text;
    UINT64 Digit = (C >= u'0' && C <= u'9') ? (UINT64)(C - u'0')
                   : (C >= u'a' && C <= u'f') ? (UINT64)(C - u'a' + 10)
                   : (C >= u'A' && C <= u'F') ? (UINT64)(C - u'A' + 10)
                                              : 16;
    if (Digit == 16) {
      break;
    }
    Value = (Value << 4) | Digit;
  }
  *End = Text;
  return Value;
}

/**
  Writes every {OFFSET, WIDTH, VALUE} block of a configuration into the
  cached variable at its offset, never past the cached size.

  @return the first write's failure; EFI_INVALID_PARAMETER for a block
          without WIDTH or VALUE; EFI_NOT_FOUND when no block was written.
**/
static EFI_STATUS ApplyResultsToBlock(UINT32 Index, UINT64 CachedSize, const CHAR16 *Configuration) {
  EFI_STATUS First = EFI_NOT_FOUND;
  for (const CHAR16 *Block = StrStr(Configuration, u"&OFFSET="); Block != NULL; Block = StrStr(Block, u"&OFFSET=")) {
    const CHAR16 *Cursor;
    UINT64 Offset = ReadHexNumber(Block + 8, &Cursor);
    if (StrnCmp(Cursor, u"&WIDTH=", 7) != 0) {
      return EFI_INVALID_PARAMETER;
    }
    UINT64 Width = ReadHexNumber(Cursor + 7, &Cursor);
    if (StrnCmp(Cursor, u"&VALUE=", 7) != 0) {
      return EFI_INVALID_PARAMETER;
    }
    Block = Cursor + 7;
    UINT8 *Value = NULL;
    UINTN Size = 0;
    EFI_STATUS Status = ParseHexValue(&Value, &Size, Block);
    if (!EFI_ERROR(Status) && Offset < CachedSize && Width != 0) {
      UINT64 Bytes = Width < Size ? Width : Size;
      Bytes = Bytes < CachedSize - Offset ? Bytes : CachedSize - Offset;
      Status = Bytes == 0 ? EFI_SUCCESS : SetVariableValue(Index, (UINT32)Offset, (UINT32)Bytes, Value);
    }
    DxeFreePool(Value);
    if (First == EFI_NOT_FOUND || (!EFI_ERROR(First) && EFI_ERROR(Status))) {
      First = Status;
    }
  }
  return First;
}

/**
  Serves a driver inside its callback (or a configuration call of the
  engine) the browser's copy of a varstore: retrieve answers the whole
  cached variable as configuration results; set writes the blocks of the
  results into the cache at their offsets.

  @return EFI_SUCCESS; EFI_UNSUPPORTED outside a callback and for
          name/value varstores; EFI_INVALID_PARAMETER for bad sizes and
          engine-kept variables; EFI_NOT_FOUND for an unknown variable or one
          without cached data, and for a legacy order whose group is gone;
          EFI_BUFFER_TOO_SMALL with the size needed.
**/
static EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL *This, UINTN *ResultsDataSize,
                                         EFI_STRING ResultsData, BOOLEAN RetrieveData,
                                         const EFI_GUID *VariableGuid, const CHAR16 *VariableName) {
  if (!InCallbackFlag && !InConfigCallFlag) {
    return EFI_UNSUPPORTED;
  }
  if (ResultsDataSize == NULL || (*ResultsDataSize != 0 && ResultsData == NULL)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT32 Index = 0;
  EFI_STATUS Status = SelectVariable(VariableGuid, VariableName, &Index);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  VARIABLE_INFO *Variable = TableVariable(Index);
  if ((Variable->Flags & VARIABLE_FLAG_NAME_VALUE) != 0) {
    return EFI_UNSUPPORTED;
  }
  UINT64 DataSize = 0;
  UINT8 *Data = (UINT8 *)GetCachedVariableCopy(Index, &DataSize);
  if (Data == NULL || DataSize == 0) {
    DxeFreePool(Data);
    return EFI_NOT_FOUND;
  }
  CHAR16 *Header = NULL;
  UINTN HeaderSize;
  Status = BuildConfigHeader(Variable, &Header, &HeaderSize);
  if (!EFI_ERROR(Status) && RetrieveData) {
    Status = RetrieveVarstoreResults(Data, DataSize, Header, ResultsDataSize, ResultsData);
  } else if (!EFI_ERROR(Status)) {
    CHAR16 *Joined = Concatenate(Header, u"&");
    CHAR16 *Configuration = Joined == NULL || ResultsData == NULL ? NULL : Concatenate(Joined, ResultsData);
    if (Configuration == NULL) {
      Status = ResultsData == NULL ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES;
    } else if (Index == VARIABLE_INDEX_LEGACY_DEV_ORDER &&
               RefindCurrentLegacyOption(RememberCurrentLegacyOption()) == NULL) {
      Status = EFI_NOT_FOUND;  // the group it edits is gone
    } else {
      Status = ApplyResultsToBlock(Index, DataSize, Configuration);
    }
    DxeFreePool(Configuration);
    DxeFreePool(Joined);
  }
  DxeFreePool(Header);
  DxeFreePool(Data);
  return Status;
}

EFI_FORM_BROWSER2_PROTOCOL gEngineFormBrowser2 = {SendForm, BrowserCallback};

/**
  Uninstalls an EFI_FORM_BROWSER2_PROTOCOL installed by another driver: the
  interface of the first handle that carries one.  Failures are ignored.
**/
VOID RemoveForeignFormBrowser(REMOVED_FORM_BROWSER *Removed) {
  if (Removed != NULL) {
    Removed->Handle = NULL;
    Removed->Interface = NULL;
  }
  UINTN Size = 0;
  EFI_STATUS Status = gBS->LocateHandle(ByProtocol, &gEfiFormBrowser2ProtocolGuid, NULL, &Size, NULL);
  if (Status != EFI_BUFFER_TOO_SMALL || Size < sizeof(EFI_HANDLE)) {
    return;
  }
  EFI_HANDLE *Handles = (EFI_HANDLE *)DxeAllocatePool(Size);
  if (Handles == NULL) {
    return;
  }
  Status = gBS->LocateHandle(ByProtocol, &gEfiFormBrowser2ProtocolGuid, NULL, &Size, Handles);
  VOID *Interface = NULL;
  if (!EFI_ERROR(Status) && !EFI_ERROR(gBS->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, NULL, &Interface))) {
    if (!EFI_ERROR(gBS->UninstallMultipleProtocolInterfaces(Handles[0], &gEfiFormBrowser2ProtocolGuid, Interface,
                                                            NULL)) &&
        Removed != NULL) {
      Removed->Handle = Handles[0];
      Removed->Interface = Interface;
    }
  }
  DxeFreePool(Handles);
}

VOID RestoreForeignFormBrowser(const REMOVED_FORM_BROWSER *Removed) {
  if (Removed == NULL || Removed->Interface == NULL) {
    return;
  }
  // Its old handle is gone when the browser was the last protocol on it.
  EFI_HANDLE Handle = Removed->Handle;
  if (EFI_ERROR(gBS->InstallProtocolInterface(&Handle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE,
                                              Removed->Interface))) {
    Handle = NULL;
    gBS->InstallProtocolInterface(&Handle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE, Removed->Interface);
  }
}
