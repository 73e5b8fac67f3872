// The widget factory (see WidgetFactory.h).
#include "frontend/node/WidgetFactory.h"

#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "gui/containers/HorizontalListContainer.h"
#include "gui/containers/PageContainer.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/controls/TextControl.h"
#include "gui/widget/Widget.h"

namespace {

typedef CControl *(*CONTROL_MAKER)(CWidget *Parent);

template <class CLASS>
CControl *Make(CWidget *Parent) {
  return CLASS::Create(Parent);
}

struct FACTORY_ROW {
  UINT32 NodeType;
  CONTROL_MAKER Maker;
};

// Minimal rows until the toolkit's classes land: a type whose class is not
// built yet is made as the nearest class there is (a value or button as a
// text control, a container as a page container), so that its node shows
// its text and holds its children.
const FACTORY_ROW kFactory[] = {
    {NODE_TYPE_TEXT, Make<CTextControl>},
    {NODE_TYPE_BUTTON, Make<CTextControl>},
    {NODE_TYPE_TOGGLE, Make<CTextControl>},
    {NODE_TYPE_LIST_BOX, Make<CTextControl>},
    {NODE_TYPE_IMAGE, Make<CTextControl>},
    {NODE_TYPE_EDIT, Make<CTextControl>},
    {NODE_TYPE_COMBO_BOX, Make<CTextControl>},
    {NODE_TYPE_CHART, Make<CTextControl>},
    {NODE_TYPE_DATE, Make<CTextControl>},
    {NODE_TYPE_TIME, Make<CTextControl>},
    {NODE_TYPE_PROGRESS, Make<CTextControl>},
    {NODE_TYPE_ACTION_ROW, Make<CActionRow>},
    {NODE_TYPE_CLOCK, Make<CTextControl>},
    {NODE_TYPE_LINE_GRAPH, Make<CTextControl>},
    {NODE_TYPE_LABELED_IMAGE, Make<CTextControl>},
    {NODE_TYPE_SEPARATOR, Make<CTextControl>},
    {NODE_TYPE_ANIMATED_IMAGE, Make<CTextControl>},
    {NODE_TYPE_PICTURE_SWITCH, Make<CTextControl>},
    {NODE_TYPE_IMAGE_BUTTON, Make<CTextControl>},
    {NODE_TYPE_VALUE_FIELD, Make<CTextControl>},
    {NODE_TYPE_PAGE, Make<CPageContainer>},
    {NODE_TYPE_VERTICAL_LIST, Make<CVerticalListContainer>},
    {NODE_TYPE_HORIZONTAL_LIST, Make<CHorizontalListContainer>},
    {NODE_TYPE_GROUP, Make<CHorizontalListContainer>},
    {NODE_TYPE_DRAWER, Make<CPageContainer>},
    {NODE_TYPE_FLOW, Make<CPageContainer>},
    {NODE_TYPE_MOVABLE, Make<CPageContainer>},
    {NODE_TYPE_TREE, Make<CVerticalListContainer>},
    {NODE_TYPE_FAN_CHART, Make<CPageContainer>},
    {NODE_TYPE_SLIDING_WINDOW, Make<CSlidingWindow>},
    {NODE_TYPE_SETUP_PAGE, Make<CKovoSetupPageContainer>},
};

}  // namespace

CControl *WidgetFactory(GUI_NODE *Node, CWidget *Parent) {
  if (Node == NULL) {
    return NULL;
  }
  if (Node->NodeType == NODE_TYPE_BARE_WIDGET) {
    CWidget *Bare = CWidget::Create(NULL);
    if (Bare != NULL) {
      Bare->SetWidth((INT32)ScreenWidth);
      Bare->SetHeight((INT32)ScreenHeight);
    }
    return (CControl *)(VOID *)Bare;
  }
  for (const FACTORY_ROW &Row : kFactory) {
    if (Row.NodeType == Node->NodeType) {
      CControl *Control = Row.Maker(Parent);
      if (Control != NULL) {
        // The widget tree keeps the other reference.
        Control->Release();
      }
      return Control;
    }
  }
  return NULL;
}
