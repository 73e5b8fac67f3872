#include "browser/controls/BootFlowPage.h"

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"

UINT32 BootFlowStartPage;

VOID SelectBootFlowPage(const BOOT_FLOW_ROW *Row) {
  if (Row == NULL) {
    return;
  }
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    PAGE_ID_INFO *Identity = Page != NULL ? TablePageIdInfo(Page->PageIdIndex) : NULL;
    if (Identity != NULL && Identity->Class == Row->PageClass && Identity->SubClass == Row->PageSubclass &&
        Page->FormId == Row->FormId) {
      EnterSetupRequest = 1;
      BootFlowStartPage = (UINT32)PageId;
      return;
    }
  }
}

/**
  A Zeller-type count in signed 64-bit arithmetic with truncating division:
  March is month 1 and February month 12 of the year before; with
  c = Y / 100 and y = Y - 100 c the weekday is
  (Day + (13 m - 1) / 5 + y + y / 4 + c / 4 + 5 c) mod 7.  Every term is
  non-negative for a 16-bit year and an 8-bit day.
**/
UINT8 GetDayOfWeek(const EFI_TIME *Time) {
  INT64 Month = (INT64)Time->Month - 2;
  INT64 Year = Time->Year;
  if (Month <= 0) {
    Month += 12;
    Year -= 1;
  }
  INT64 Century = Year / 100;
  INT64 YearOfCentury = Year - 100 * Century;
  INT64 Day = (INT64)Time->Day + (13 * Month - 1) / 5 + YearOfCentury + YearOfCentury / 4 + Century / 4 + 5 * Century;
  INT64 Weekday = Day % 7;
  return (UINT8)(Weekday < 0 ? Weekday + 7 : Weekday);
}
