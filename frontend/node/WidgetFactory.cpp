// The widget factory (see WidgetFactory.h).
#include "frontend/node/WidgetFactory.h"

#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "gui/containers/DrawerContainer.h"
#include "gui/containers/FlowContainer.h"
#include "gui/containers/GroupContainer.h"
#include "gui/containers/HorizontalListContainer.h"
#include "gui/containers/MovableItemContainer.h"
#include "gui/containers/PageContainer.h"
#include "gui/containers/TreeNodeContainer.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/controls/AnimatedImage.h"
#include "gui/controls/Button.h"
#include "gui/controls/ChartControl.h"
#include "gui/controls/ClockControl.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/DateTimeControl.h"
#include "gui/controls/EditControl.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/ImageControl.h"
#include "gui/controls/LineGraph.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/PictureSwitch.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/SeparatorLine.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ToggleSwitch.h"
#include "gui/controls/ValueField.h"
#include "gui/widget/Widget.h"

namespace {

// Turns a node's type into a live control through one table of type and maker pairs. Each maker is
// an instance of the Make template, which gives the static Create of a class a common signature,
// so that WidgetFactory can search the table and call the match with the parent widget. The bare
// widget is handled ahead of the table because it is no control and has no parent. A new kind of
// control needs a node type and a row here; without the row its nodes get no widget.
typedef CControl *(*CONTROL_MAKER)(CWidget *Parent);

template <class CLASS>
CControl *Make(CWidget *Parent) {
  return CLASS::Create(Parent);
}

struct FACTORY_ROW {
  UINT32 NodeType;
  CONTROL_MAKER Maker;
};

// Node type -> control class.
const FACTORY_ROW kFactory[] = {
    {NODE_TYPE_TEXT, Make<CTextControl>},
    {NODE_TYPE_BUTTON, Make<CButton>},
    {NODE_TYPE_TOGGLE, Make<CToggleSwitch>},
    {NODE_TYPE_LIST_BOX, Make<CListBox>},
    {NODE_TYPE_IMAGE, Make<CImageControl>},
    {NODE_TYPE_EDIT, Make<CEditControl>},
    {NODE_TYPE_COMBO_BOX, Make<CComboBox>},
    {NODE_TYPE_CHART, Make<CChartControl>},
    {NODE_TYPE_DATE, Make<CDateControl>},
    {NODE_TYPE_TIME, Make<CTimeControl>},
    {NODE_TYPE_PROGRESS, Make<CProgressBar>},
    {NODE_TYPE_ACTION_ROW, Make<CActionRow>},
    {NODE_TYPE_CLOCK, Make<CClockControl>},
    {NODE_TYPE_LINE_GRAPH, Make<CLineGraph>},
    {NODE_TYPE_LABELED_IMAGE, Make<CLabeledImage>},
    {NODE_TYPE_SEPARATOR, Make<CSeparatorLine>},
    {NODE_TYPE_ANIMATED_IMAGE, Make<CAnimatedImage>},
    {NODE_TYPE_PICTURE_SWITCH, Make<CPictureSwitch>},
    {NODE_TYPE_IMAGE_BUTTON, Make<CImageButton>},
    {NODE_TYPE_VALUE_FIELD, Make<CValueField>},
    {NODE_TYPE_PAGE, Make<CPageContainer>},
    {NODE_TYPE_VERTICAL_LIST, Make<CVerticalListContainer>},
    {NODE_TYPE_HORIZONTAL_LIST, Make<CHorizontalListContainer>},
    {NODE_TYPE_GROUP, Make<CGroupContainer>},
    {NODE_TYPE_DRAWER, Make<CDrawerContainer>},
    {NODE_TYPE_FLOW, Make<CFlowContainer>},
    {NODE_TYPE_MOVABLE, Make<CMovableItemContainer>},
    {NODE_TYPE_TREE, Make<CTreeNodeContainer>},
    {NODE_TYPE_FAN_CHART, Make<CFanCurveChart>},
    {NODE_TYPE_SLIDING_WINDOW, Make<CSlidingWindow>},
    {NODE_TYPE_SETUP_PAGE, Make<CKovoSetupPageContainer>},
};

}  // namespace

// The caller gets a pointer it does not own a reference to, except for the bare widget, whose one
// reference is not released here.
CControl *WidgetFactory(GUI_NODE *Node, CWidget *Parent) {
  if (Node == NULL) {
    return NULL;
  }
  if (Node->NodeType == NODE_TYPE_BARE_WIDGET) {
    // Made without a parent and sized to the whole screen, since no container is there to lay it
    // out.
    CWidget *Bare = CWidget::Create(NULL);
    if (Bare != NULL) {
      Bare->SetWidth((INT32)ScreenWidth);
      Bare->SetHeight((INT32)ScreenHeight);
    }
    // The cast goes through VOID because the object is a CWidget and not a CControl. A caller must
    // look at the node type and cast it back before using it.
    return (CControl *)(VOID *)Bare;
  }
  // The first row of the type decides, so a second row for the same type would never be reached.
  for (const FACTORY_ROW &Row : kFactory) {
    if (Row.NodeType == Node->NodeType) {
      CControl *Control = Row.Maker(Parent);
      if (Control != NULL) {
        // The widget tree keeps the other reference.
        Control->Release();
      }
      // Returned even when the maker failed, so NULL can mean a failed creation as well as a type
      // without a row.
      return Control;
    }
  }
  return NULL;
}
