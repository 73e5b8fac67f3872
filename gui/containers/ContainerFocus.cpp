// Focus helpers shared by the containers.
#include "gui/containers/ContainerFocus.h"

#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/input/FocusManager.h"
#include "gui/widget/Layout.h"
#include "gui/widget/Widget.h"

CWidget *NavigateFocus(UINT32 Code) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  CWidget *Found = NULL;
  for (INT32 Index = 0; App != NULL && Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) {
      App->KeyListeners[Index]->Navigate(Code, &Found);
    }
  }
  return Found;
}

VOID GiveKeyFocus(CWidget *Widget) {
  if (Widget != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(Widget);
  }
}

VOID NoteFocusInside(CWidget *Own, BOOLEAN UpdateMark) {
  Own->SetFocusLink(LastFocusedWidget);
  LastFocusedWidget = Own;
  Own->BubbleNotify(NOTICE_FOCUS_GAINED);
  if (UpdateMark) {
    Own->UpdateMark();
  }
}

VOID ReorderParent(CWidget *Own, UINT32 Code, BOOLEAN OnlyWithLayout) {
  CWidget *Parent = Own->GetParent();
  BOOLEAN HasLayout = Parent != NULL && Parent->GetLayout() != NULL;
  if (HasLayout) {
    Parent->GetLayout()->ApplyItemOrder(Parent);
  }
  if (HasLayout || !OnlyWithLayout) {
    Own->BubbleNotify(Code);
  }
}

CWidget *FindFocusableChild(CWidget *Own, CWidget *From, BOOLEAN Forward, BOOLEAN Wrap) {
  CWidget *Start;
  if (From != NULL && From->GetParent() == Own) {
    Start = Forward ? From->GetNextSibling() : From->GetPrevSibling();
  } else {
    Start = Forward ? Own->GetFirstChild() : Own->GetLastChild();
    Wrap = FALSE;
  }
  CWidget *Found = Forward ? CWidget::FindFocusableForward(Start) : CWidget::FindFocusableBackward(Start);
  if (Found == NULL && Wrap) {
    Found = Forward ? CWidget::FindFocusableForward(Own->GetFirstChild())
                    : CWidget::FindFocusableBackward(Own->GetLastChild());
  }
  return Found;
}
