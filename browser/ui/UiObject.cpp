// The object and control base classes and the shared methods that fill the
// slots of many classes.
#include "browser/ui/UiObject.h"

#include "browser/conditions/Conditions.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

// ---- Shared methods ---------------------------------------------------------------------

EFI_STATUS NoOpSuccess(UI_OBJECT *Object) { return EFI_SUCCESS; }
EFI_STATUS NoOpSuccess(UI_OBJECT *Object, VOID *Data) { return EFI_SUCCESS; }
EFI_STATUS NoOpSuccess(UI_OBJECT *Object, BOOLEAN Focus) { return EFI_SUCCESS; }
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object) { return EFI_UNSUPPORTED; }
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, ACTION_DATA *Action) { return EFI_UNSUPPORTED; }
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, BOOLEAN Focus) { return EFI_UNSUPPORTED; }
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows) { return EFI_UNSUPPORTED; }

EFI_STATUS ObjectInheritSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  return gUiObjectMethods.SetCallback(Object, Owner, Callback, Record);
}
EFI_STATUS ControlInheritSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  return gControlMethods.SetCallback(Object, Owner, Callback, Record);
}
EFI_STATUS ControlInheritSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  return gControlMethods.SetPosition(Object, Column, Row);
}
EFI_STATUS ControlInheritSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  return gControlMethods.SetDimensions(Object, Width, Height);
}
EFI_STATUS ControlInheritSetAttributes(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background) {
  return gControlMethods.SetAttributes(Object, Foreground, Background);
}

EFI_STATUS ControlGetHeightOne(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows) {
  if (Rows == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Rows = 1;
  return EFI_SUCCESS;
}

/**
  The focus slot of the IFR controls.  Taking the focus is refused while the
  control's condition is anything but normal; the focus byte changes when
  the control is not focused yet or when the focus is being removed.
**/
EFI_STATUS ControlSetFocus(UI_OBJECT *Object, BOOLEAN Focus) {
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  if (Control == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Focus && GetControlCondition(&Control->ControlInfo) != CONDITION_NORMAL) {
    return EFI_UNSUPPORTED;
  }
  if (Control->Focus == 0 || !Focus) {
    Control->Focus = Focus;
  }
  return EFI_SUCCESS;
}

/**
  The Destroy of the controls that own one text (passwords among them): the
  text is overwritten with zeros before it is freed.
**/
EFI_STATUS PasswordDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gControlMethods.Destroy(Object, FALSE);
  TEXT_OWNING_CONTROL *Control = (TEXT_OWNING_CONTROL *)Object;
  ZeroAndFreeString(&Control->OwnedText);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

VOID ReportToOwner(UI_OBJECT *Object, VOID *Record) {
  if (Object != NULL && Object->Callback != NULL) {
    Object->Callback(Object->CallbackOwner, Object, Record);
  }
}

/**
  The Create protocol of every class.

  @param Object  holder of the record: NULL asks for a new zeroed record of
                 Size bytes; a record given is initialised in place.
  @param Size    the class's record size.
  @param Parent  the parent class's table (NULL for the object base); its
                 Create is loaded at the call.
  @param Table   the class's table, installed on success.
  @return EFI_OUT_OF_RESOURCES when the record cannot be made; the parent's
          failure (a record made here is freed and the holder cleared).
**/
EFI_STATUS CreateObjectOfClass(UI_OBJECT **Object, UINTN Size, const UI_OBJECT_METHODS *Parent,
                               UI_OBJECT_METHODS *Table) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Made = FALSE;
  if (*Object == NULL) {
    *Object = (UI_OBJECT *)DxeAllocateZeroPool(Size);
    if (*Object == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Made = TRUE;
  }
  if (Parent != NULL) {
    EFI_STATUS Status = Parent->Create(Object);
    if (EFI_ERROR(Status)) {
      if (Made) {
        FreePoolAndNull(Object);
      }
      return Status;
    }
  }
  (*Object)->Methods = Table;
  return EFI_SUCCESS;
}

// ---- UI_OBJECT --------------------------------------------------------------------------

static EFI_STATUS ObjectCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_OBJECT), NULL, &gUiObjectMethods);
}

// The base Destroys free only the record.
static EFI_STATUS ObjectDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object != NULL && FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

static EFI_STATUS ObjectSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Object->CallbackOwner = Owner;
  Object->Callback = Callback;
  Object->CallbackRecord = Record;
  return EFI_SUCCESS;
}

UI_OBJECT_METHODS gUiObjectMethods = {
    ObjectCreate, ObjectDestroy, NoOpSuccess, NoOpSuccess, NoOpUnsupported, ObjectSetCallback,
};

// ---- UI_CONTROL -------------------------------------------------------------------------

static EFI_STATUS ControlCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_CONTROL), &gUiObjectMethods, &gControlMethods);
}

static EFI_STATUS ControlDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gUiObjectMethods.Destroy(Object, FALSE);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

/**
  Copies the control record into the control.

  @param Data  the CONTROL_INFO; one without an IFR opcode or without its
               valid flag is refused with EFI_UNSUPPORTED and the copy is
               left as it was.
**/
static EFI_STATUS ControlInitialize(UI_OBJECT *Object, VOID *Data) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = gUiObjectMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  const CONTROL_INFO *Info = (const CONTROL_INFO *)Data;
  if (Info == NULL || Info->QuestionOpcode == NULL || (Info->Flags & CONTROL_FLAG_LIVE) == 0) {
    return EFI_UNSUPPORTED;
  }
  CopyMem(&((UI_CONTROL *)Object)->ControlInfo, Info, sizeof(CONTROL_INFO));
  return EFI_SUCCESS;
}

static EFI_STATUS ControlSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ((UI_CONTROL *)Object)->Column = Column;
  ((UI_CONTROL *)Object)->Row = Row;
  return EFI_SUCCESS;
}

static EFI_STATUS ControlSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ((UI_CONTROL *)Object)->Width = Width;
  ((UI_CONTROL *)Object)->Height = Height;
  return EFI_SUCCESS;
}

static EFI_STATUS ControlSetAttributes(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  if (Foreground != 0) {
    Control->Foreground = Foreground;
  }
  if (Background != 0) {
    Control->Background = Background;
  }
  return EFI_SUCCESS;
}

CONTROL_METHODS gControlMethods = {
    {ControlCreate, ControlDestroy, ControlInitialize, NoOpSuccess, NoOpUnsupported, ObjectInheritSetCallback},
    NoOpUnsupported,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    NULL,  // every concrete control fills its own
};
