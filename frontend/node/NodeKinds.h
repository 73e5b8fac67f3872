// The numbers the front end's trees are made of: the node types the widget
// factory knows, the item sources and the item kinds that the binding and
// the event handler act on.  Pages and dialogs of later parts add kinds of
// their own beside these.
#pragma once

// ---- Node types (the widget factory's key) -----------------------------------------
#define NODE_TYPE_TEXT 1001
#define NODE_TYPE_BUTTON 1002
#define NODE_TYPE_TOGGLE 1003
#define NODE_TYPE_LIST_BOX 1004
#define NODE_TYPE_IMAGE 1005
#define NODE_TYPE_EDIT 1006
#define NODE_TYPE_BARE_WIDGET 1007
#define NODE_TYPE_COMBO_BOX 1008
#define NODE_TYPE_CHART 1009
#define NODE_TYPE_DATE 1010
#define NODE_TYPE_TIME 1011
#define NODE_TYPE_PROGRESS 1012
#define NODE_TYPE_ACTION_ROW 1013
#define NODE_TYPE_NONE 1014
#define NODE_TYPE_CLOCK 1015
#define NODE_TYPE_LINE_GRAPH 1016
#define NODE_TYPE_LABELED_IMAGE 1017
#define NODE_TYPE_SEPARATOR 1018
#define NODE_TYPE_ANIMATED_IMAGE 1019
#define NODE_TYPE_PICTURE_SWITCH 1020
#define NODE_TYPE_IMAGE_BUTTON 1021
#define NODE_TYPE_VALUE_FIELD 1022
#define NODE_TYPE_PAGE 2001
#define NODE_TYPE_VERTICAL_LIST 2002
#define NODE_TYPE_HORIZONTAL_LIST 2003
#define NODE_TYPE_GROUP 2004
#define NODE_TYPE_DRAWER 2005
#define NODE_TYPE_FLOW 2006
#define NODE_TYPE_MOVABLE 2007
#define NODE_TYPE_TREE 2008
#define NODE_TYPE_FAN_CHART 2009
#define NODE_TYPE_SLIDING_WINDOW 2010
#define NODE_TYPE_SETUP_PAGE 2011

// Page containers: their widget carries the page's key as its id.
#define NODE_TYPE_IS_PAGE(Type) ((Type) == NODE_TYPE_PAGE || (Type) == NODE_TYPE_SLIDING_WINDOW || (Type) == NODE_TYPE_SETUP_PAGE)

// ---- Item sources ---------------------------------------------------------------------
#define ITEM_SOURCE_ENGINE 0x1000   // data: the engine's CONTROL_INFO or PAGE_INFO
#define ITEM_SOURCE_LAYOUT 0x1001   // data: a layout item data record
#define ITEM_SOURCE_MESSAGE 0x1002  // data: a message record of two own string tokens

// ---- Item kinds of engine-bound nodes --------------------------------------------------
#define ITEM_KIND_LABEL 0x10000
#define ITEM_KIND_HELP 0x10001
#define ITEM_KIND_VALUE 0x10002
#define ITEM_KIND_BOARD_SUBTITLE 0x10005
#define ITEM_KIND_PAGE 0x10010
#define ITEM_KIND_ROW_LIST 0x10011
#define ITEM_KIND_CONTROL_ROW 0x10012
#define ITEM_KIND_FORM_BODY 0x10014
#define ITEM_KIND_BACK_BUTTON 0x10018
#define ITEM_KIND_PROMPT 0x40001
// The fields of the date and time dialogs: year, month, day, hour, minute,
// second.
#define KIND_DATE_FIRST 0x10020
#define KIND_DATE_LAST 0x10025
// The frame row of a dialog or page.
#define ITEM_KIND_FRAME 0x10100

// ---- Node ids of engine-bound nodes (MapControlToWidget, BuildControlRow) ---------------
#define NODE_ID_CONTROL_ROW 0x10000
#define NODE_ID_LABEL 0x10001
#define NODE_ID_SUBMENU 0x10002
#define NODE_ID_CHECKBOX 0x10004
#define NODE_ID_SUBTITLE 0x10005
#define NODE_ID_TEXT 0x10006
#define NODE_ID_TEXT_VALUE 0x10007
#define NODE_ID_CHECKBOX_LABEL 0x10009
#define NODE_ID_ONE_OF 0x1000A
#define NODE_ID_ONE_OF_LABEL 0x1000B
#define NODE_ID_PASSWORD 0x1000C
#define NODE_ID_DATE 0x1000F
#define NODE_ID_TIME 0x10010
#define NODE_ID_BACK_ROW 0x10011
#define NODE_ID_EDIT 0x10012

// ---- Value kinds -----------------------------------------------------------------------------
// The toolkit's (gui/controls/ValueText.h: 201 text limits, 202 option
// list; gui/controls/ValueRecord.h: the numeric ranges by width, signed
// 204-207, unsigned 208-211).
// The date, time and address fields of the dialogs: a 2-byte range.
#define VALUE_KIND_FIELD 111
