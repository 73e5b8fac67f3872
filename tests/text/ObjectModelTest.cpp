// The engine's object model: the Create and Destroy protocol, slots replaced
// at run time reaching every class that forwards to them, the control base's
// slots, and the action reader.
#include "browser/conditions/Conditions.h"
#include "browser/ui/Popups.h"
#include "engine/rtl/Rtl.h"
#include "host/bs/Events.h"
#include "host/bs/Pool.h"
#include "host/ifr/IfrBuilder.h"
#include "text/PopupFixture.h"

namespace {

using testing_support::PopupTest;

// A millisecond in the 100 ns units of the firmware's timers.
constexpr uint64_t kMs = 10000;

int gPositionCalls;
// Counts the call and leaves the object where it is, so a changed Column later proves that the
// real slot ran.
EFI_STATUS CountingSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  gPositionCalls++;
  return EFI_SUCCESS;
}

class ObjectModelTest : public PopupTest {
 protected:
  // The null pointer makes Create allocate the record, so the test has to end it with
  // Destroy(Object, TRUE).
  UI_OBJECT *Make(UI_OBJECT_METHODS &Class) {
    UI_OBJECT *Object = nullptr;
    EXPECT_EQ(Class.Create(&Object), EFI_SUCCESS);
    return Object;
  }
};

// Holds the classes to looking up the parent's slot at call time. A class that had copied the
// control's function pointer into its own table would miss the replacement and leave the count
// below 4.
TEST_F(ObjectModelTest, AReplacedControlSlotReachesEveryClassThatForwardsToIt) {
  UI_OBJECT *Objects[] = {Make(gPopupMethods), Make(gMessageBoxMethods), Make(gPopupSelectMethods),
                          Make(gPopupEditMethods)};
  auto Saved = gControlMethods.SetPosition;
  gControlMethods.SetPosition = CountingSetPosition;
  gPositionCalls = 0;
  for (UI_OBJECT *Object : Objects) {
    ((CONTROL_METHODS *)Object->Methods)->SetPosition(Object, 1, 2);
  }
  // The method tables are globals shared by every object and test, so the slot goes back before
  // the checks, and the next round starts from the real one.
  gControlMethods.SetPosition = Saved;
  EXPECT_EQ(gPositionCalls, 4);

  // The edit box forwards through the popup's table; the message box does
  // not.
  auto SavedPopup = gPopupMethods.SetPosition;
  gPopupMethods.SetPosition = CountingSetPosition;
  gPositionCalls = 0;
  for (UI_OBJECT *Object : Objects) {
    ((CONTROL_METHODS *)Object->Methods)->SetPosition(Object, 1, 2);
  }
  gPopupMethods.SetPosition = SavedPopup;
  EXPECT_EQ(gPositionCalls, 2) << "the popup itself and the edit box";
  // Object 1 is the message box. Its call in this round went past the popup's table to the real
  // control slot, which stored column 1.
  EXPECT_EQ(((UI_CONTROL *)Objects[1])->Column, 1) << "the real slot still works for the others";

  // A leaf slot changes its class only.
  auto SavedDraw = gMessageBoxMethods.Draw;
  gMessageBoxMethods.Draw = NoOpUnsupported;
  EXPECT_EQ(Objects[1]->Methods->Draw(Objects[1]), EFI_UNSUPPORTED);
  // Compared while the stub is still in place: the popup's table did not change along with the
  // message box's.
  EXPECT_NE(gPopupMethods.Draw, gMessageBoxMethods.Draw);
  gMessageBoxMethods.Draw = SavedDraw;

  for (UI_OBJECT *Object : Objects) {
    EXPECT_EQ(Object->Methods->Destroy(Object, TRUE), EFI_SUCCESS);
  }
}

TEST_F(ObjectModelTest, CreateFillsAGivenRecordInPlaceAndDestroyOfNothingSucceeds) {
  POPUP Record{};
  // A pointer that is not null tells Create to use the record it points to instead of allocating
  // one.
  UI_OBJECT *Object = &Record;
  size_t Before = Fw().pool().LiveCount();
  ASSERT_EQ(gPopupMethods.Create(&Object), EFI_SUCCESS);
  EXPECT_EQ(Object, &Record);
  EXPECT_EQ(Record.Methods, (UI_OBJECT_METHODS *)&gPopupMethods);
  EXPECT_EQ(Fw().pool().LiveCount(), Before) << "no allocation";
  // FALSE keeps Destroy from freeing the record, which lives on the stack here.
  EXPECT_EQ(gPopupMethods.Destroy(&Record, FALSE), EFI_SUCCESS);
  for (UI_OBJECT_METHODS *Class : {(UI_OBJECT_METHODS *)&gUiObjectMethods, (UI_OBJECT_METHODS *)&gControlMethods,
                                   (UI_OBJECT_METHODS *)&gMessageBoxMethods, (UI_OBJECT_METHODS *)&gMemoMethods}) {
    EXPECT_EQ(Class->Destroy(nullptr, TRUE), EFI_SUCCESS);
  }
}

EFI_STATUS FailingCreate(UI_OBJECT **Object) { return EFI_DEVICE_ERROR; }

// Covers two failures of Create: a parent that fails after the record was allocated, and a pool
// that refuses the record itself. In the first, the unchanged live count shows that the record was
// freed, and Object stays null.
TEST_F(ObjectModelTest, ARecordMadeForAFailingParentIsFreedAgain) {
  auto Saved = gControlMethods.Create;
  gControlMethods.Create = FailingCreate;
  UI_OBJECT *Object = nullptr;
  size_t Before = Fw().pool().LiveCount();
  EXPECT_EQ(gPopupEditMethods.Create(&Object), EFI_DEVICE_ERROR);
  // Put back before the second case, so that its error comes from the pool and not from the stub.
  gControlMethods.Create = Saved;
  EXPECT_EQ(Object, nullptr);
  EXPECT_EQ(Fw().pool().LiveCount(), Before);

  // Refuses just the allocations of a POPUP's exact size; the predicate is taken away again below,
  // before other code needs such a block.
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t Size, uint64_t) { return Size == sizeof(POPUP); });
  EXPECT_EQ(gPopupMethods.Create(&Object), EFI_OUT_OF_RESOURCES);
  Fw().pool().FailWhen(nullptr);
}

TEST_F(ObjectModelTest, ControlSlotsKeepColoursOfZeroAndRefuseRecordsThatAreNotLive) {
  UI_OBJECT *Object = Make(gControlMethods);
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  CONTROL_METHODS &Slots = gControlMethods;
  Control->Foreground = 0x07;
  Control->Background = 0x10;
  // Zero means "leave this colour": (0, 0) changes nothing, and (0x0F, 0) below sets the
  // foreground and keeps the background at 0x10.
  Slots.SetAttributes(Object, 0, 0);
  EXPECT_EQ(Control->Foreground, 0x07);
  EXPECT_EQ(Control->Background, 0x10);
  Slots.SetAttributes(Object, 0x0F, 0);
  EXPECT_EQ(Control->Foreground, 0x0F);
  EXPECT_EQ(Control->Background, 0x10);
  ControlInheritSetDimensions(Object, 30, 4);
  EXPECT_EQ(Control->Width, 30);
  UINT16 Rows = 0;
  EXPECT_EQ(ControlGetHeightOne(Object, nullptr, &Rows), EFI_SUCCESS);
  EXPECT_EQ(Rows, 1);
  EXPECT_EQ(Slots.GetControlHeight, nullptr) << "every concrete control fills its own";

  UINT8 Opcode[2] = {EFI_IFR_SUBTITLE_OP, 2};
  CONTROL_INFO Info{};
  Info.QuestionOpcode = Opcode;
  // The token marks whether the record was copied: it has to stay 0 in the control after both
  // refusals and become 7 once the live flag and the opcode are both there.
  Info.PromptToken = 7;
  EXPECT_EQ(Slots.Initialize(Object, &Info), EFI_UNSUPPORTED) << "no valid flag";
  EXPECT_EQ(Control->ControlInfo.PromptToken, 0) << "the copy stays zeroed";
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = nullptr;
  EXPECT_EQ(Slots.Initialize(Object, &Info), EFI_UNSUPPORTED) << "no IFR opcode";
  Info.QuestionOpcode = Opcode;
  EXPECT_EQ(Slots.Initialize(Object, &Info), EFI_SUCCESS);
  EXPECT_EQ(Control->ControlInfo.PromptToken, 7);
  Object->Methods->Destroy(Object, TRUE);
}

TEST_F(ObjectModelTest, ControlSetFocusRefusesAGrayedControl) {
  host::IfrBuilder Ifr;
  size_t Opener = Ifr.Open(EFI_IFR_GRAY_OUT_IF_OP);
  host::IfrExpression(Ifr).True();
  // The subtitle sits inside a gray-out whose condition is the constant True. Open and Subtitle
  // return offsets, which become pointers once the package's bytes are final.
  size_t Question = Ifr.Subtitle(0);
  Ifr.Close();
  std::vector<uint8_t> Package = Ifr.FormPackage();
  UI_OBJECT *Object = Make(gControlMethods);
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  Control->ControlInfo.Flags = CONTROL_FLAG_LIVE;
  Control->ControlInfo.QuestionOpcode = Package.data() + Question;
  Control->ControlInfo.ConditionOpener = Package.data() + Opener;
  // Checked first, so that the refusal below is known to come from the graying.
  ASSERT_EQ(GetControlCondition(&Control->ControlInfo), CONDITION_GRAYED);
  EXPECT_EQ(ControlSetFocus(Object, TRUE), EFI_UNSUPPORTED);
  EXPECT_EQ(Control->Focus, 0);

  // Without an opener no condition applies, and the same control takes the focus.
  Control->ControlInfo.ConditionOpener = nullptr;
  EXPECT_EQ(ControlSetFocus(Object, TRUE), EFI_SUCCESS);
  EXPECT_EQ(Control->Focus, 1);
  EXPECT_EQ(ControlSetFocus(Object, FALSE), EFI_SUCCESS);
  EXPECT_EQ(Control->Focus, 0);
  Object->Methods->Destroy(Object, TRUE);
  ReleaseExpressionStacks();
}

TEST_F(ObjectModelTest, TheActionReaderDeliversCountedTicksBeforeAKey) {
  ACTION_READER *Reader = nullptr;
  ASSERT_EQ(gActionReaderMethods.Create(&Reader), EFI_SUCCESS);
  // 350 ms go by without a read. They come back as one action with a count of 3, ahead of the key
  // that is already waiting.
  Fw().events().Advance(350 * kMs);
  Fw().console().Input().Press(Key(u'x'));
  ASSERT_EQ(Reader->Methods->GetAction(Reader), EFI_SUCCESS);
  EXPECT_EQ(Reader->Kind, ACTION_KIND_TICKS);
  EXPECT_EQ(Reader->Payload.Ticks, 3u);
  EXPECT_EQ(Reader->Methods->GetAction(Reader), EFI_SUCCESS) << "a pending action stays";
  EXPECT_EQ(Reader->Kind, ACTION_KIND_TICKS);
  Reader->Methods->ClearAction(Reader);
  ASSERT_EQ(Reader->Methods->GetAction(Reader), EFI_SUCCESS);
  EXPECT_EQ(Reader->Kind, ACTION_KIND_KEY);
  EXPECT_EQ(Reader->Payload.Key.Key.Key.UnicodeChar, u'x');
  Reader->Methods->ClearAction(Reader);
  EXPECT_EQ(Reader->Methods->GetAction(Reader), EFI_UNSUPPORTED) << "no key within 50 ms";
  // Counted while the reader is still open, so Destroy has to lower it by exactly one.
  size_t Open = Fw().events().OpenCount();
  Reader->Methods->Destroy(Reader, TRUE);
  EXPECT_EQ(Fw().events().OpenCount(), Open - 1) << "the tick timer is closed";
}

}  // namespace
