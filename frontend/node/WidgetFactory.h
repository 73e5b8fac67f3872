// The widget factory: the control class of each node type, made on a
// parent widget for a node.  Every control starts with two references and
// the factory drops one at once, so that the widget tree holds the only
// one; type 1007 is a bare widget without parent of the screen's size,
// which its node holds; type 1014 and unknown types make nothing.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"

class CWidget;

// The node's control on Parent (for 1007 the bare widget, cast), or NULL.
CControl *WidgetFactory(GUI_NODE *Node, CWidget *Parent);
