// The selection list's rows and the progress box's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/dialogs/DialogData.h"

namespace {

POST_SELECTION_ITEM Item(UINT16 Token, UINT8 State = 0) {
  POST_SELECTION_ITEM I = {};
  I.Token = Token;
  I.Kind = State;
  return I;
}

TEST(SelectionRows, ShownItemsComeFirstAndAChosenRowMapsToTheFirstItemOfItsToken) {
  std::vector<POST_SELECTION_ITEM> Items = {Item(10, 2), Item(11), Item(SELECTION_TOKEN_UNNAMED), Item(12, 3),
                                            Item(11), Item(13)};
  std::vector<POST_SELECTION_ITEM> List(Items.size());
  UINT32 Shown = OrderSelectionItems(Items.data(), (UINT32)Items.size(), List.data());
  ASSERT_EQ(Shown, 3u);
  std::vector<UINT16> Tokens;
  for (const POST_SELECTION_ITEM &Row : List) {
    Tokens.push_back(Row.Token);
  }
  EXPECT_EQ(Tokens, (std::vector<UINT16>{11, 11, 13, 10, SELECTION_TOKEN_UNNAMED, 12})) << "hidden ones last";
  EXPECT_EQ(Items[2].Kind, SELECTION_STATE_HIDDEN) << "the unnamed entry is hidden in the caller's array";

  struct Case {
    UINT16 Row, Index;
  } Cases[] = {{0, 1}, {1, 1} /* the second item of token 11 answers the first */, {2, 5}, {3, 3}, {9, 9}};
  for (const Case &C : Cases) {
    EXPECT_EQ(MapSelectionRow(Items.data(), (UINT32)Items.size(), List.data(), Shown, C.Row), C.Index) << C.Row;
  }
}

TEST(SelectionRows, AListOfHiddenItemsShowsNone) {
  std::vector<POST_SELECTION_ITEM> Items = {Item(5, 2), Item(6, 3), Item(SELECTION_TOKEN_UNNAMED)};
  std::vector<POST_SELECTION_ITEM> List(Items.size());
  EXPECT_EQ(OrderSelectionItems(Items.data(), (UINT32)Items.size(), List.data()), 0u);
  EXPECT_EQ(MapSelectionRow(Items.data(), 3, List.data(), 0, 0), 0) << "index 0 when nothing was shown";
}

TEST(ProgressText, ThePercentageStopsAt99AndDotsCycleAboveIt) {
  UINT8 Dots = 0;
  struct Case {
    UINT64 Percent;
    const char16_t *Text;
  } Cases[] = {{0, u"Progress: 0%"},      {50, u"Progress: 50%"},     {98, u"Progress: 98%"},
               {99, u"Progress: 99%"},    {100, u"Progress: 99%"},    {150, u"Progress: 99%."},
               {150, u"Progress: 99%.."}, {150, u"Progress: 99%..."}, {150, u"Progress: 99%"},
               {150, u"Progress: 99%."}};
  for (const Case &C : Cases) {
    CHAR16 Buffer[PROGRESS_TEXT_SIZE];
    UINTN Written = FormatProgressText(C.Percent, &Dots, Buffer, PROGRESS_TEXT_SIZE);
    EXPECT_EQ(std::u16string((const char16_t *)Buffer), C.Text) << C.Percent;
    EXPECT_EQ(Written, std::u16string(C.Text).size());
  }
  CHAR16 Small[8];
  FormatProgressText(50, &Dots, Small, 8);
  EXPECT_EQ(std::u16string((const char16_t *)Small), u"Progres") << "cut, terminated";
}

}  // namespace
