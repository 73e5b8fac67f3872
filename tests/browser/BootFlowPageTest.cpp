// The page a boot-flow row opens setup on, and the weekday of a date.
#include "browser/controls/BootFlowPage.h"
#include "browser/records/Tables.h"
#include "browser/BrowserTest.h"
#include "engine/core/EngineState.h"

namespace {

using host::IfrBuilder;
using testing_support::BrowserTest;
using testing_support::TestFormsetGuid;

class BootFlowPageTest : public BrowserTest {
 protected:
  // A formset of the given class and subclass with one page per form id.
  void AddFormset(uint8_t Tag, uint16_t Class, uint16_t SubClass, std::initializer_list<EFI_FORM_ID> Forms) {
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(Tag), 1, 1);
    B.ClassGuid(Class);
    B.SubClassGuid(SubClass);
    for (EFI_FORM_ID Form : Forms) {
      B.Form(Form, 1);
      B.Close();
    }
    B.Close();
    Parse(B);
  }
  // The index of the first page of the current tables with that form id in
  // the formset of that class.
  UINT32 IndexOf(uint16_t Class, EFI_FORM_ID Form, UINTN Skip = 0) {
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      PAGE_ID_INFO *Identity = Page != nullptr ? TablePageIdInfo(Page->PageIdIndex) : nullptr;
      if (Identity != nullptr && Identity->Class == Class && Page->FormId == Form && Skip-- == 0) {
        return (UINT32)PageId;
      }
    }
    return 0xFFFFFFFF;
  }
};

TEST_F(BootFlowPageTest, TheFirstPageOfTheRowsClassAndFormIsTheStartPage) {
  AddFormset(1, 64, 0, {1, 2});
  AddFormset(2, 1, 0, {10002, 10003});
  AddFormset(3, 1, 0, {10003});  // the same form again, later in the list
  Finish();
  ASSERT_NE(IndexOf(1, 10003, 1), 0xFFFFFFFFu);

  BOOT_FLOW_ROW Row = {4, 1, 0, 10003, 1, 1, 0, 1, 0, nullptr};
  SelectBootFlowPage(&Row);
  EXPECT_EQ(EnterSetupRequest, 1u);
  EXPECT_EQ(BootFlowStartPage, IndexOf(1, 10003));

  EnterSetupRequest = 0;
  BOOT_FLOW_ROW Other = {2, 64, 0, 2, 1, 1, 0, 1, 0, nullptr};
  SelectBootFlowPage(&Other);
  EXPECT_EQ(EnterSetupRequest, 1u);
  EXPECT_EQ(BootFlowStartPage, IndexOf(64, 2));
}

TEST_F(BootFlowPageTest, WithoutAMatchNothingChanges) {
  AddFormset(1, 1, 0, {10003});
  AddFormset(2, 64, 5, {1});
  Finish();
  struct {
    uint16_t Class, SubClass;
    EFI_FORM_ID Form;
  } const Misses[] = {{0xF00C, 0, 1}, {64, 0, 1}, {1, 0, 10004}, {1, 1, 10003}};
  for (const auto &Miss : Misses) {
    EnterSetupRequest = 0;
    BootFlowStartPage = 77;
    BOOT_FLOW_ROW Row = {1, Miss.Class, Miss.SubClass, Miss.Form, 1, 0, 0, 1, 0, nullptr};
    SelectBootFlowPage(&Row);
    EXPECT_EQ(EnterSetupRequest, 0u) << Miss.Class << "/" << Miss.SubClass << "/" << Miss.Form;
    EXPECT_EQ(BootFlowStartPage, 77u);
  }
}

// Days since 1970-01-01 by the proleptic Gregorian calendar, counted apart
// from the formula under test.
int64_t DaysFromCivil(int64_t Year, unsigned Month, unsigned Day) {
  Year -= Month <= 2;
  const int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const unsigned YearOfEra = (unsigned)(Year - Era * 400);
  const unsigned DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + (int64_t)DayOfEra - 719468;
}

TEST(DayOfWeekTest, AgreesWithAnIndependentDayCount) {
  struct Date {
    UINT16 Year;
    UINT8 Month, Day;
    int Expected;  // -1: only compared with the day count
  } const Dates[] = {
      {2024, 1, 1, 1},   {2000, 2, 29, 2}, {2000, 3, 1, 3},  {1900, 2, 28, -1}, {1900, 3, 1, -1},
      {2000, 2, 28, -1}, {2100, 2, 28, -1}, {2100, 3, 1, -1}, {1970, 1, 1, 4},  {2026, 12, 26, 6},
      {1601, 1, 1, -1},  {9999, 12, 31, -1}, {2023, 12, 31, 0}, {2024, 2, 29, 4}, {1999, 12, 31, 5},
  };
  for (const Date &D : Dates) {
    EFI_TIME Time = {};
    Time.Year = D.Year;
    Time.Month = D.Month;
    Time.Day = D.Day;
    const int64_t Days = DaysFromCivil(D.Year, D.Month, D.Day);
    const int Reference = (int)(((Days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    EXPECT_EQ(GetDayOfWeek(&Time), Reference) << D.Year << "-" << (int)D.Month << "-" << (int)D.Day;
    if (D.Expected >= 0) {
      EXPECT_EQ(Reference, D.Expected);
    }
  }
}

}  // namespace
