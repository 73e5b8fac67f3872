// The list box: rows from an option list, keys, choices and dismissal.
#include "gui/controls/ListBox.h"

#include "engine/post/PostKeys.h"
#include "gui/controls/OptionTags.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

UINT8 ModalDialogActive;
INT32 SelectionIndex;
UINT8 SelectionMade;

namespace {

// The rows a list box made: only they are reused or removed among the list
// content's children.
const CONTROL_CLASS_TAG ListBoxRowTag = {"CListRow"};

// The next child of the list content from Child on that is a row of the
// list box.
CWidget *NextRowWidget(CWidget *Child) {
  while (Child != NULL && (Child->GetControl() == NULL || !Child->GetControl()->IsKindOf(&ListBoxRowTag))) {
    Child = Child->GetNextSibling();
  }
  return Child;
}

// A row's delegate: the chosen index goes to its list box.
class CListBoxDelegate final : public CControlDelegate {
 public:
  explicit CListBoxDelegate(CListBox *List) : CControlDelegate(List) {}
  VOID Invoke(INT32 Value) override { ((CListBox *)Control)->RowActivated(Value); }
};

const VALUE_OPTION_LIST *OptionListOf(const VOID *Record) {
  const VALUE_OPTION_LIST *List = (const VALUE_OPTION_LIST *)Record;
  return List != NULL && List->Kind == VALUE_KIND_OPTION_LIST && List->Items != NULL ? List : NULL;
}

const VALUE_OPTION_ITEM *ItemOf(const VALUE_OPTION_LIST *List, UINT32 Index) {
  return &((const VALUE_OPTION_ITEM *)List->Items)[Index];
}

}  // namespace

CListBox::CListBox(CWidget *Parent)
    : CInteractiveControl(Parent),
      Selected(0),
      FocusedRow(0),
      VisibleRows(LIST_BOX_VISIBLE_ROWS),
      RowCount(0),
      ListContent(NULL),
      View(NULL),
      Layout(NULL),
      Rows(NULL),
      RowColors{},
      CloseOnOutsideClick(0) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  Own->SetFrameFill(TRUE);
  Own->SetFrameBorder(TRUE);
  Own->SetFrameShadow(TRUE);
  BorderColor = 0xFFFFFFFF;
  FillColor = 0xFF000000;
  View = CScrollView::Create(ContentWidget, SCROLL_VERTICAL);
  if (View == NULL) {
    return;
  }
  // The widget tree holds the view.
  View->Release();
  ListContent = CWidget::Create(View->GetWidget());
  if (ListContent == NULL) {
    return;
  }
  View->SetContent(ListContent);
  ListContent->SetFitBoth(TRUE);
  ListContent->SetFitHeight(TRUE);
  Layout = CStackLayout::Create(STACK_VERTICAL, 0, 0);
  if (Layout != NULL) {
    ListContent->SetLayout(Layout);
    Layout->Release();
  }
}

CListBox *CListBox::Create(CWidget *Parent) {
  CListBox *List = new (RtlNoThrow) CListBox(Parent);
  if (List != NULL && List->GetWidget() == NULL) {
    delete List;
    return NULL;
  }
  return List;
}

CListBox::~CListBox() { FreeBuffer((VOID **)&Rows); }

BOOLEAN CListBox::ApplyColorAttribute(const ATTRIBUTE_RECORD *Record) {
  UINT32 Id = Record->Id;
  if (Id < 1010 || Id > 1023) {
    return FALSE;
  }
  UINT32 Color = AttributeValue(Record, 4);
  if (Id >= 1016) {
    RowColors[Id - 1016] = Color;
    return TRUE;
  }
  // The list's own text and background of the normal, focused and hover
  // states.
  static const CONTROL_VISUAL_STATE States[] = {VisualNormal, VisualFocused, VisualHover};
  CONTROL_VISUAL_STATE State = States[(Id - 1010) / 2];
  if ((Id - 1010) % 2 == 0) {
    TextColors[State] = Color;
  } else {
    BackgroundColors[State] = Color;
  }
  return TRUE;
}

VOID CListBox::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    if (ApplyColorAttribute(Record)) {
      continue;
    }
    if (Record->Id == 390 && ListContent != NULL) {
      BOOLEAN Fits = AttributeValue(Record, 1) != 0;
      ListContent->SetFitHeight(Fits);
      ListContent->SetFitBoth(Fits);
    } else if (Record->Id == 408) {
      CloseOnOutsideClick = (UINT8)AttributeValue(Record, 1);
    }
  }
}

// ---- Rows --------------------------------------------------------------------------------------

UINT32 CListBox::HiddenRows() const {
  const VALUE_OPTION_LIST *List = OptionListOf(ValueRecord);
  OPTION_STATUS_TAG Tag;
  return List != NULL && List->Count == 3 && ParseStatusTag(ItemOf(List, 2)->Text, &Tag) ? 1 : 0;
}

// A row's colours: the list's row colours, or the list's own of the state.
VOID CListBox::StyleRow(CListRow *Row) {
  static const CONTROL_VISUAL_STATE States[] = {VisualNormal, VisualFocused, VisualHover, VisualHoverFocused};
  for (UINT32 Index = 0; Index < 4; Index++) {
    CONTROL_VISUAL_STATE State = States[Index];
    UINT32 Text = RowColors[Index * 2], Background = RowColors[Index * 2 + 1];
    Row->TextColors[State] = Text != 0 ? Text : TextColors[State];
    Row->BackgroundColors[State] = Background != 0 ? Background : BackgroundColors[State];
  }
  if (TextColors[VisualGrayed] != 0) {
    Row->TextColors[VisualGrayed] = TextColors[VisualGrayed];
  }
  if (Row->Label != NULL) {
    if (FontSize != 0) {
      Row->Label->FontSize = FontSize;
    }
    if (FontName != NULL) {
      Row->Label->FamilyName = FontName;
    }
  }
}

// The option's text on the row (a colour tag: its characters in its
// colours).  The row owns a copy.
VOID CListBox::ShowOption(CListRow *Row, const VALUE_OPTION_ITEM *Item) {
  Row->SetDisplayFormat(Item->Format);
  OPTION_COLOR_TAG Tag;
  if (ParseColorTag(Item->Text, &Tag)) {
    Row->TextColors[VisualNormal] = Tag.TextColor;
    Row->BackgroundColors[VisualNormal] = Tag.Background;
    Row->SetBoundData(CopyTagText(Tag.Text, Tag.Length));
    Row->OnFocus();
    Row->OnBlur();
  } else if (Item->Text != NULL) {
    Row->SetBoundData(CopyTagText(Item->Text, StrLen(Item->Text)));
  } else {
    Row->SetBoundData(NULL);
  }
}

/**
  Builds the rows of an option list (other records only are kept): one row
  per option but a hidden status tag, the existing rows reused, the missing
  ones made and the surplus removed; at most 10 visible, and a list that
  fits its height takes their height.
**/
VOID CListBox::SetValueRecord(VOID *Record) {
  CInteractiveControl::SetValueRecord(Record);
  const VALUE_OPTION_LIST *List = OptionListOf(Record);
  if (List == NULL || List->Count == 0 || ListContent == NULL) {
    return;
  }
  CListRow **NewRows = (CListRow **)DxeAllocateZeroPool((UINTN)List->Count * sizeof(CListRow *));
  if (NewRows == NULL) {
    return;
  }
  FreeBuffer((VOID **)&Rows);
  Rows = NewRows;
  VisibleRows = LIST_BOX_VISIBLE_ROWS;
  RowCount = List->Count - HiddenRows();
  if (RowCount < (UINT32)VisibleRows) {
    VisibleRows = (INT16)RowCount;
  }
  // The list content fits its rows once they are all there: fitting it to
  // every row as it comes would cost the rows before it each time.
  BOOLEAN FitBoth = ListContent->GetFitBoth(), FitWidth = ListContent->GetFitWidth();
  BOOLEAN FitHeight = ListContent->GetFitHeight();
  ListContent->SetFitBoth(FALSE);
  ListContent->SetFitWidth(FALSE);
  ListContent->SetFitHeight(FALSE);
  // Nor are the rows stacked again after each one changed: once, at the end.
  if (Layout != NULL) {
    Layout->HoldArrangement();
  }
  // The list content's width, or before it has rows the view's.
  INT32 ContentWidth = ListContent->GetWidth() > 0 || ContentWidget == NULL ? ListContent->GetWidth()
                                                                            : ContentWidget->GetWidth() - 4;
  INT32 RowWidth = ContentWidth - LIST_BOX_ROW_INDENT;
  CWidget *Child = NextRowWidget(ListContent->GetFirstChild());
  for (UINT32 Index = 0; Index < RowCount; Index++) {
    CListRow *Row = NULL;
    if (Child != NULL) {
      Row = (CListRow *)Child->GetControl();
      Child = NextRowWidget(Child->GetNextSibling());
    } else {
      Row = CListRow::Create(ListContent, ContentWidth);
      if (Row == NULL) {
        RowCount = Index;
        break;
      }
      // The widget tree holds the row.
      Row->Release();
      Row->SetClassTag(&ListBoxRowTag);
      CListBoxDelegate *Delegate = new (RtlNoThrow) CListBoxDelegate(this);
      if (Delegate != NULL) {
        Row->SetDelegate(Delegate, (INT32)Index);
        Delegate->Release();
      }
    }
    Rows[Index] = Row;
    Row->RowIndex = (INT32)Index;
    StyleRow(Row);
    // A reused row that keeps its place and width does not make the list
    // content arrange its rows again.
    CWidget *RowWidget = Row->GetWidget();
    if (RowWidget->GetWidth() != RowWidth) RowWidget->SetWidth(RowWidth);
    ShowOption(Row, ItemOf(List, Index));
    if (RowWidget->GetX() != LIST_BOX_ROW_INDENT) RowWidget->SetX(LIST_BOX_ROW_INDENT);
  }
  // Rows of a longer list before: gone, so nothing shows or reports them.
  // The last goes first, so each leaves the end of the layout's items.
  for (CWidget *Node = Child != NULL ? ListContent->GetLastChild() : NULL; Node != NULL;) {
    CWidget *Prev = Node == Child ? NULL : Node->GetPrevSibling();
    if (NextRowWidget(Node) == Node) {
      ListContent->RemoveChild(Node);
    }
    Node = Prev;
  }
  if (Layout != NULL) {
    Layout->ReleaseArrangement(ListContent);
  }
  ListContent->SetFitBoth(FitBoth);
  ListContent->SetFitWidth(FitWidth);
  ListContent->SetFitHeight(FitHeight);
  ListContent->FitToChildren();
  if ((UINT32)VisibleRows > RowCount) {
    VisibleRows = (INT16)RowCount;
  }
  if (FocusedRow >= (INT32)RowCount) {
    FocusedRow = 0;
  }
  INT32 Sum = 0;
  for (INT32 Index = 0; Index < VisibleRows; Index++) {
    Sum += Rows[Index]->GetWidget()->GetHeight();
  }
  if (ListContent->GetFitHeight() && GetWidget() != NULL && ContentWidget != NULL) {
    GetWidget()->SetHeight(Sum > 0 ? Sum + 8 : ContentWidget->GetHeight() + 8);
  }
}

VOID CListBox::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  if (Data == NULL || DisplayFormat != DISPLAY_FORMAT_TEXT) {
    return;
  }
  UINT16 Index;
  CopyMem(&Index, Data, sizeof(Index));
  Selected = (INT16)Index;
  if ((UINT32)Index < RowCount && Rows != NULL) {
    if (FocusedRow >= 0 && (UINT32)FocusedRow < RowCount) {
      Rows[FocusedRow]->OnBlur();
    }
    FocusedRow = (INT16)Index;
  }
}

/**
  A row was chosen: only with a handler and an interactive own widget.
  While a modal dialog runs the index only ends the modal loop; otherwise
  it goes to the handler (event 9, the index in the record and behind the
  value pointer).
**/
VOID CListBox::RowActivated(INT32 Index) {
  if (EventHandler == NULL || GetWidget() == NULL || !GetWidget()->IsInteractive()) {
    return;
  }
  SelectionIndex = Index;
  if (ModalDialogActive == 1) {
    SelectionMade = 1;
    CGuiApplication::GetInstance()->LeaveModal = 1;
    return;
  }
  UINT32 Chosen = (UINT32)Index;
  SendEvent(CONTROL_EVENT_ACTIVATED, Chosen, &Chosen);
}

VOID CListBox::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CloseOnOutsideClick != 0 && EventHandler != NULL && GetWidget() != NULL && GetWidget()->IsInteractive()) {
    SendEvent(CONTROL_EVENT_DISMISSED, 0, NULL);
  }
}

VOID CListBox::OnFocus() {
  CInteractiveControl::OnFocus();
  if (Rows != NULL && FocusedRow >= 0 && (UINT32)FocusedRow < RowCount) {
    Rows[FocusedRow]->OnFocus();
  }
}

VOID CListBox::OnBlur() {
  CInteractiveControl::OnBlur();
  if (Rows != NULL && FocusedRow >= 0 && (UINT32)FocusedRow < RowCount) {
    Rows[FocusedRow]->OnBlur();
  }
}

// ---- Keys ----------------------------------------------------------------------------------------

BOOLEAN CListBox::RowAboveView(INT32 Row) const {
  return Rows[Row]->GetWidget()->GetScreenY() < ContentWidget->GetScreenY();
}

BOOLEAN CListBox::RowBelowView(INT32 Row) const {
  const CWidget *Widget = Rows[Row]->GetWidget();
  return Widget->GetScreenY() + Widget->GetHeight() > ContentWidget->GetScreenY() + ContentWidget->GetHeight();
}

VOID CListBox::FocusRow(INT32 Row) {
  if (Rows == NULL || Row < 0 || (UINT32)Row >= RowCount) {
    return;
  }
  if (FocusedRow >= 0 && (UINT32)FocusedRow < RowCount) {
    Rows[FocusedRow]->OnBlur();
  }
  FocusedRow = (INT16)Row;
  Rows[Row]->OnFocus();
}

// The list content slides so that the row's label lies padding pixels
// inside the view's near (1) or far (2) edge, when the row is out there.
VOID CListBox::Reveal(INT32 Row, INT32 Mode) {
  if (Mode == 1 ? !RowAboveView(Row) : !RowBelowView(Row)) {
    return;
  }
  CTextLabel *Label = Rows[Row]->Label;
  AnimateAlign(ListContent, Label != NULL ? Label->GetWidget() : Rows[Row]->GetWidget(), ContentWidget,
               (INT32)((float)Padding * ScreenScaleY), 0, Mode);
}

VOID CListBox::MoveTo(INT32 Row, INT32 Mode) {
  FocusRow(Row);
  Reveal(FocusedRow, Mode);
}

// Plus and minus: the next or previous option, wrapping, chosen at once.
VOID CListBox::StepSelection(BOOLEAN Forward) {
  INT32 Last = (INT32)RowCount - 1;
  INT32 Row = Forward ? (FocusedRow >= Last ? 0 : FocusedRow + 1) : (FocusedRow <= 0 ? Last : FocusedRow - 1);
  FocusRow(Row);
  Selected = FocusedRow;
  // A closed popup list is not interactive: it is, for the choice.
  CWidget *Own = GetWidget();
  BOOLEAN WasInteractive = Own->IsInteractive();
  Own->SetInteractive(TRUE);
  Rows[FocusedRow]->Activate();
  if (GetWidget() != NULL) {
    GetWidget()->SetInteractive(WasInteractive);
  }
}

/**
  The list's keys: up and down move one row, page up and down a page (not
  with a hidden status row), plus and minus choose the next or previous
  option at once, select chooses the focused row, Esc dismisses (event 13)
  and goes back to the selected row, Home and End go to the first and the
  last row.  Every move keeps the focused row in view.
**/
BOOLEAN CListBox::OnKey(UINT32 Action) {
  if (Action == NavNext) {
    return CInteractiveControl::OnKey(Action);
  }
  BOOLEAN HasRows = Rows != NULL && RowCount != 0 && ContentWidget != NULL && ListContent != NULL;
  if (Action == NavExit) {
    // Reported with no rows too: an empty list that kept Esc would leave
    // its page without a way out by the keyboard.
    if (EventHandler != NULL && GetWidget() != NULL && GetWidget()->IsInteractive()) {
      SendEvent(CONTROL_EVENT_DISMISSED, 0, NULL);
    }
    if (HasRows && Selected >= 0 && (UINT32)Selected < RowCount) {
      FocusRow(Selected);
    }
    return TRUE;
  }
  if (!HasRows) {
    return Action == NavUp || Action == NavDown || Action == NavPageUp || Action == NavPageDown ||
           Action == NavSelect || Action == NavPlus || Action == NavMinus || Action == NavHome || Action == NavEnd;
  }
  INT32 Last = (INT32)RowCount - 1;
  switch (Action) {
    case NavUp:
      if (FocusedRow > 0) MoveTo(FocusedRow - 1, 1);
      return TRUE;
    case NavDown:
      if (FocusedRow < Last) MoveTo(FocusedRow + 1, 2);
      return TRUE;
    case NavPageUp: {
      if (HiddenRows() != 0) return TRUE;
      INT32 Row = 0;
      for (INT32 Index = FocusedRow; Index >= 0; Index--) {
        if (RowAboveView(Index)) {
          Row = Index - VisibleRows + 1;
          break;
        }
      }
      MoveTo(Row < 0 ? 0 : Row, 1);
      return TRUE;
    }
    case NavPageDown: {
      if (HiddenRows() != 0) return TRUE;
      INT32 Row = Last;
      for (INT32 Index = FocusedRow; Index <= Last; Index++) {
        if (RowBelowView(Index)) {
          Row = Index + VisibleRows - 1;
          break;
        }
      }
      MoveTo(Row > Last ? Last : Row, 2);
      return TRUE;
    }
    case NavSelect:
      Rows[FocusedRow]->Activate();
      return TRUE;
    case NavPlus:
    case NavMinus:
      StepSelection(Action == NavPlus);
      return TRUE;
    case NavHome:
      MoveTo(0, 1);
      return TRUE;
    case NavEnd:
      MoveTo(Last, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- Geometry ------------------------------------------------------------------------------------

VOID CListBox::Arrange() {
  if (View == NULL || ContentWidget == NULL || ListContent == NULL) {
    return;
  }
  CWidget *ViewWidget = View->GetWidget();
  ViewWidget->SetX(ContentWidget->GetX() + 1);
  ViewWidget->SetY(ContentWidget->GetY() + Padding);
  ListContent->SetX(ContentWidget->GetX() + 1);
  ListContent->SetY(ContentWidget->GetY());
}

VOID CListBox::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (View == NULL || ContentWidget == NULL || ListContent == NULL) {
    return;
  }
  INT32 Width = ContentWidget->GetWidth() - 4;
  if (!ListContent->GetFitWidth() && !ListContent->GetFitBoth()) {
    ListContent->SetWidth(Width);
  }
  View->GetWidget()->SetWidth(Width);
}

VOID CListBox::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (View == NULL || ContentWidget == NULL || ListContent == NULL) {
    return;
  }
  if (!ListContent->GetFitHeight()) {
    ListContent->SetHeight(ContentWidget->GetHeight());
  }
  View->GetWidget()->SetHeight(ContentWidget->GetHeight() - 2 * Padding);
}
