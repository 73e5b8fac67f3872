// The forms and identities the Advanced Mode screens know by number: the
// menu, favourites and start forms of the main setup formset, the forms
// that are never shown or compared, and the look-up of a page by form id.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "guid/BoardVariables.h"

#define FORM_MENU 10001
#define FORM_FAVORITES 10002
#define FORM_ADVANCED_START 10003
#define FORM_NEVER_SHOWN 10004
#define FORM_SECURITY_PAGE 10013
#define FORM_PCIE_SLOTS 10747

// The condition-test value of a list template (one row per entry).
#define LIST_TEMPLATE_TEST_VALUE 0xFFFF

// The boot formset whose first page is shown only when a start page was
// chosen.
inline constexpr EFI_GUID gBootFlowFormsetGuid = {
    0x80E1202E, 0x2697, 0x4264, {0x9C, 0xC9, 0x80, 0x76, 0x2C, 0x3E, 0x58, 0x63}};

// The formset GUID of a page, NULL when it has no page-id-info record.
const EFI_GUID *PageFormsetGuid(const PAGE_INFO *Page);
// TRUE for a page of a live formset (its HII handle neither none nor the
// kept slot of a retired one).
BOOLEAN IsLivePage(const PAGE_INFO *Page);
// The first used page of the form id whose formset GUID is Guid or that has
// no page-id-info record; NULL when none.
PAGE_INFO *FindPageByFormsetAndId(UINT16 FormId, const EFI_GUID *Guid);
// The same in the main setup formset (gMainSetupFormsetGuid).
PAGE_INFO *FindMainPageOfForm(UINT16 FormId);
// TRUE for page 1 of the boot formset while no start page was chosen: it is
// not shown.
BOOLEAN IsHiddenBootFlowPage(const PAGE_INFO *Page);
// TRUE when the control is a list template.
BOOLEAN IsListTemplateControl(const CONTROL_INFO *Control);
// The control of Page with that ordinal and extension key; NULL when none.
CONTROL_INFO *FindControlByIdentity(const PAGE_INFO *Page, UINT16 Ordinal, UINT16 ExtensionKey);
// The session's end: the favourites, the change log and the page history
// are forgotten (a new session reads MyFav again).
VOID FreeAdvancedModeData(VOID);
