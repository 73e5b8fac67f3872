// The JX Mode dashboard in a session on the sample board: its panels filled
// from the simulated board, the refresh of a fan and a reading each second
// with the temperature history, the fan images and the curve preview, the
// tuning mode's picture switches, both layout variants and the way back to
// Advanced Mode.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "frontend/FrontEndTest.h"
#include "frontend/bind/Binding.h"
#include "frontend/dashboard/Dashboard.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/AnimatedImage.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/LineGraph.h"
#include "gui/controls/PictureSwitch.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardInfoDrivers.h"
#include "host/board/SampleBoard.h"
#include "protocol/BoardInfo.h"
#include "tools/kfan/KFan.h"

namespace frontend_tests {
namespace {

constexpr UINT32 kInformation = 47132;
constexpr UINT32 kTemperatureGraph = 47140;
constexpr UINT32 kFanGroup = 47181;
constexpr UINT32 kFanImage = 47183;
constexpr UINT32 kFanGraph = 47188;
constexpr UINT32 kColumn = 47192;
constexpr UINT32 kSwitchB = 47196;
constexpr UINT32 kSwitchA = 47200;
constexpr UINT32 kModeButton = 47210;
constexpr UINT32 kNextArrow = 47212;
constexpr UINT32 kProfileCombo = 47163;
constexpr UINT32 kResizeBar = 47128;
constexpr UINT32 kTuningPanel = 47193;
constexpr UINT32 kBootPanel = 47213;
constexpr UINT32 kSwitchAll = 47216;
constexpr UINT32 kBootContainer = 47217;

std::u16string OwnText(UINT16 DashboardId) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, (EFI_STRING_ID)(1000 + DashboardId), nullptr);
  std::u16string Result = Text != nullptr ? std::u16string((const char16_t *)Text) : std::u16string();
  DxeFreePool(Text);
  return Result;
}

GUI_NODE *Node(UINT32 Id) { return GuiNodeFindById(Dashboard, Id); }

template <class CONTROL>
CONTROL *ControlOf(UINT32 Id) {
  return static_cast<CONTROL *>(GuiNodeControl(Node(Id)));
}

// The node's attribute value (-1 without one).
int64_t Attribute(GUI_NODE *Of, UINT32 Id) {
  for (const ATTRIBUTE_RECORD *Record = Of != nullptr ? Of->Attributes : nullptr; Record; Record = Record->Next) {
    if (Record->Id == Id) return AttributeValue(Record, 4);
  }
  return -1;
}

class DashboardTest : public FrontEndTest {
 protected:
  void Save(const char *Name) {
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    Display().SavePng((Out / Name).string());
  }
};

// The readings follow the board tick by tick: after three seconds the
// CPU fan and the voltage are read and the graph has a sample; pinned new
// readings then show within two ticks, the new sample after the old one.
TEST_F(DashboardTest, ThePanelsShowTheBoardAndTheReadingsMoveEverySecond) {
  std::u16string Firmware, Speed, FanBefore, FanAfter, Voltage, PinnedVoltage, PinnedTemperature;
  bool Shown = false, Back = false, Pinned = false;
  UINT8 ModeShown = 0xFF;
  uint64_t Start = 0;
  std::vector<UINT16> Samples, PinnedSamples;
  UINT16 ModelSample = 0;
  uint64_t Capacity = 0;
  UINT8 FullScale = 0;
  auto GraphSamples = [] {
    CLineGraph *Graph = ControlOf<CLineGraph>(kTemperatureGraph);
    return Graph != nullptr && Graph->Samples != nullptr
               ? std::vector<UINT16>(Graph->Samples, Graph->Samples + Graph->SampleCount)
               : std::vector<UINT16>();
  };
  ASSERT_EQ(RunSession([&](int Turn) {
              uint64_t Elapsed = Fw().clock().Now() - Start;
              if (Turn == 1) {
                EnterDashboard();
                Shown = ShownPage == Dashboard && Dashboard != nullptr;
                Firmware = OwnText(306);
                Speed = OwnText(309);
                FanBefore = OwnText(367);
                Start = Fw().clock().Now();
                return false;
              }
              if (!Pinned) {
                if (Elapsed < 3 * kSecond) return false;
                Save("dashboard.png");
                FanAfter = OwnText(367);
                Voltage = OwnText(316);
                ModeShown = ShownTuningMode;
                Samples = GraphSamples();
                CLineGraph *Graph = ControlOf<CLineGraph>(kTemperatureGraph);
                Capacity = Graph != nullptr ? Graph->SampleCount : 0;
                FullScale = Graph != nullptr ? Graph->Settings[6] : 0;
                ModelSample = DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 1];
                Board().BoardInfo()->Tenths[CPU_VALUE_CPU_TEMPERATURE] = 610;
                Board().BoardInfo()->Values[CPU_VALUE_CORE_VOLTAGE] = 1300;
                Pinned = true;
                return false;
              }
              bool Followed = DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 1] == 61 &&
                              OwnText(316) == u"1.300 V";
              if (!Followed && Elapsed < 8 * kSecond) return false;
              PinnedVoltage = OwnText(316);
              PinnedTemperature = OwnText(313);
              PinnedSamples = GraphSamples();
              LeaveDashboard();
              Back = ShownPage == AdvancedModeRoot;
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_TRUE(Shown);
  EXPECT_EQ(Firmware, u"ZEB KESTRA EXTREME BIOS Ver. 2401");
  EXPECT_EQ(Speed.substr(0, 7), u"Speed: ");
  EXPECT_EQ(FanBefore, u"N/A");
  EXPECT_NE(FanAfter, u"N/A") << "the CPU fan was read";
  EXPECT_NE(Voltage, u"N/A");
  EXPECT_LT(ModeShown, 4);
  // One sample every second tick goes to the graph's newest place; the
  // graph holds a sample per pixel of its width, full scale 100 degrees.
  EXPECT_EQ(Capacity, 296u);
  EXPECT_EQ(FullScale, 100);
  ASSERT_FALSE(Samples.empty());
  EXPECT_GT(ModelSample, 30) << "the simulated CPU runs near 42 degrees";
  EXPECT_EQ(Samples.back(), ModelSample);
  EXPECT_EQ(Samples[Samples.size() - 3], 0) << "no more than the ticks gave";
  EXPECT_EQ(PinnedVoltage, u"1.300 V");
  EXPECT_EQ(PinnedTemperature, u"61\u00B0C");
  ASSERT_EQ(PinnedSamples.size(), Samples.size());
  EXPECT_EQ(PinnedSamples.back(), 61);
  EXPECT_EQ(PinnedSamples[PinnedSamples.size() - 2], ModelSample) << "the old sample moved one place";
  EXPECT_TRUE(Back);
}

// Fan images by their readings: a stopped fan still, below 1000 rpm the
// slow (ten-frame) turn, the pump and flow sensors their still image
// whatever they read; leaving stops them all, entering again starts them.  The curve preview is the
// CPU fan's K-Fan record scaled to 236 x 143 and follows its changes.
TEST_F(DashboardTest, TheFansTurnByTheirReadingsAndThePreviewShowsTheCpuFanCurve) {
  struct Expect {
    UINT32 Item;
    UINT64 Reading;
    UINT16 Still;
    bool Running;
    UINT32 TenFrames;
  };
  const Expect Cases[] = {
      {16, 0, FAN_IMAGE_STOPPED, false, 0},   // CPU FAN stopped
      {17, 999, 0, true, 1},                  // CHA_FAN1 slow
      {18, 1000, 0, true, 0},                 // CHA_FAN2 at speed
      {20, 2400, FAN_IMAGE_STILL_PUMP, false, 0},  // W_PUMP+
      {32, 3, FAN_IMAGE_STILL_PUMP, false, 0},     // W FLOW1
  };
  RunSessionOnce([&] {
    for (const Expect &Case : Cases) DashboardReadings[Case.Item] = Case.Reading;
    EnterDashboard();
    GUI_NODE *Group = Node(kFanGroup);
    ASSERT_NE(Group, nullptr);
    std::vector<CAnimatedImage *> Images;
    for (GUI_NODE *Row = Group->FirstChild; Row != nullptr; Row = Row->NextSibling) {
      Images.push_back(static_cast<CAnimatedImage *>(GuiNodeControl(GuiNodeFindById(Row, kFanImage))));
    }
    ASSERT_EQ(Images.size(), 12u) << "a row per shown fan";
    // The shown rows in table order: CPU, CHA1, CHA2, HAMP, W_PUMP+, ... W FLOW1 (11th).
    const size_t RowOf[] = {0, 1, 2, 4, 10};
    for (size_t Index = 0; Index < std::size(Cases); Index++) {
      CAnimatedImage *Image = Images[RowOf[Index]];
      ASSERT_NE(Image, nullptr);
      EXPECT_EQ(Image->FixedImageId, Cases[Index].Still) << "item " << Cases[Index].Item;
      EXPECT_EQ(Image->Running != 0, Cases[Index].Running) << "item " << Cases[Index].Item;
      if (Cases[Index].Running) EXPECT_EQ(Image->TenFrameMode, Cases[Index].TenFrames) << "item " << Cases[Index].Item;
    }

    CLineGraph *Graph = ControlOf<CLineGraph>(kFanGraph);
    ASSERT_NE(Graph, nullptr);
    EXPECT_EQ(Graph->Settings[0], 1) << "a curve, not a history";
    FAN_CURVE_RECORD Want = FanCurveTable[KFAN_FAN_CPU - 14];
    for (FAN_CURVE *Curve : {&Want.Standard, &Want.Turbo, &Want.Silent, &Want.FullSpeed, &Want.Manual}) {
      FanCurveScale(Curve, 236, 143);
    }
    EXPECT_EQ(std::memcmp(&Graph->Record, &Want, sizeof(Want)), 0);
    EXPECT_LE(Graph->Record.Standard.X[4], 236);
    EXPECT_LE(Graph->Record.Standard.Y[0], 143);
    // A changed curve reaches the live preview.
    FanCurveTable[KFAN_FAN_CPU - 14].Standard.X[2] += 10;
    UpdateDashboardFanCurves();
    FAN_CURVE Changed = FanCurveTable[KFAN_FAN_CPU - 14].Standard;
    FanCurveScale(&Changed, 236, 143);
    EXPECT_EQ(Graph->Record.Standard.X[2], Changed.X[2]);
    EXPECT_NE(Graph->Record.Standard.X[2], Want.Standard.X[2]);

    LeaveDashboard();
    for (CAnimatedImage *Image : Images) EXPECT_EQ(Image->Running, 0) << "leaving stops the fans";
    // A second entry builds the boot items again and starts the fans again.
    EnterDashboard();
    EXPECT_EQ(ShownPage, Dashboard);
    EXPECT_EQ(Images[1]->Running, 1);
    EXPECT_EQ(Images[0]->Running, 0);
  });
}

// The first show puts the stored mode's pictures up at once; an arrow's
// new mode slides both picture switches from the old pictures and gives
// the mode button the new text and colour.  The K.T.R.V. combo offers the
// board's two profiles and "Disabled", and a choice reaches the driver.
TEST_F(DashboardTest, AModeChangeSlidesThePicturesAndTheComboOffersTheProfiles) {
  RunSessionOnce([&] {
    EnterDashboard();
    CPictureSwitch *A = ControlOf<CPictureSwitch>(kSwitchA);
    CPictureSwitch *B = ControlOf<CPictureSwitch>(kSwitchB);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    UINT8 From = TuningMode;
    ASSERT_LT(From, 4);
    EXPECT_EQ(A->IdImages[VisualNormal].Id, TuningModeLooks[From].PictureA);
    EXPECT_EQ(B->IdImages[VisualNormal].Id, TuningModeLooks[From].PictureB);
    EXPECT_EQ(A->Running, 0) << "no slide on the first show";

    GUI_NODE *Next = Node(kNextArrow);
    ASSERT_NE(Next, nullptr);
    LAYOUT_ITEM_DATA *Data = static_cast<LAYOUT_ITEM_DATA *>(Next->Item->Data);
    Data->CallbackC(Next->Item, nullptr);
    UINT8 To = NextTuningModeOf(From, 4);
    EXPECT_EQ(TuningMode, To);
    EXPECT_EQ(ShownTuningMode, To);
    EXPECT_EQ(A->Running, 1);
    EXPECT_EQ(B->Running, 1);
    EXPECT_EQ(A->IdImages[VisualNormal].Id, TuningModeLooks[To].PictureA);
    EXPECT_EQ(B->IdImages[VisualNormal].Id, TuningModeLooks[To].PictureB);
    GUI_NODE *Button = Node(kModeButton);
    EXPECT_EQ(static_cast<LAYOUT_ITEM_DATA *>(Button->Item->Data)->StringId, 1000 + TuningModeLooks[To].TextId);
    EXPECT_EQ((UINT32)Attribute(Button, 305), TuningModeLooks[To].Colour);
    EXPECT_EQ((UINT32)Attribute(Button, 317), TuningModeLooks[To].Colour);
    // Back to the stored mode, so that the session asks for no reset.
    TuningMode = ChosenTuningMode = From;

    GUI_NODE *ComboNode = Node(kProfileCombo);
    CComboBox *ComboBox = static_cast<CComboBox *>(GuiNodeControl(ComboNode));
    ASSERT_NE(ComboBox, nullptr);
    CListBox *Combo = ComboBox->Popup;  // the list holds the options and the choice
    ASSERT_NE(Combo, nullptr);
    const VALUE_OPTION_LIST *Options = static_cast<const VALUE_OPTION_LIST *>(Combo->ValueRecord);
    ASSERT_NE(Options, nullptr);
    ASSERT_EQ(Options->Count, 3);
    const VALUE_OPTION_ITEM *Items = static_cast<const VALUE_OPTION_ITEM *>(Options->Items);
    EXPECT_EQ(std::u16string((const char16_t *)Items[0].Text), u"Profile#1");
    EXPECT_EQ(std::u16string((const char16_t *)Items[1].Text), u"Profile#2");
    EXPECT_EQ(std::u16string((const char16_t *)Items[2].Text), u"Disabled");
    EXPECT_EQ(*static_cast<const UINT16 *>(Combo->BoundData), 2) << "no profile applied: Disabled";
    EXPECT_EQ(OwnText(362), u"Disabled");
    SELECTION_RECORD *Choice = static_cast<SELECTION_RECORD *>(ComboNode->Item->Data);
    Choice->Selection = 0;
    Choice->Item.Callback(ComboNode->Item, nullptr);
    EXPECT_EQ(OwnText(362), u"DDR4-3200 14-14-14-34 1.35V") << "the first profile's description";
    EXPECT_EQ(*static_cast<const UINT16 *>(Combo->BoundData), 0);
    EXPECT_EQ(MainPageFocusItem, ComboNode->Item);
  });
}

// Setup byte 672 picks the second property table: the two outer columns
// change sides.  There too "Switch all" gives the boot priority the tuning
// panel's place and back, and the ReSize BAR tooltip stands below and left
// of its button.
TEST_F(DashboardTest, TheSecondLayoutVariantSwapsTheColumns) {
  std::vector<uint8_t> Setup(674);
  UINTN Size = Setup.size();
  UINT32 Attributes = 0;
  if (gRT->GetVariable(u"Setup", &gSetupVariableGuid, &Attributes, &Size, Setup.data()) != EFI_SUCCESS) {
    Size = Setup.size();  // the board's defaults: a zeroed store
  }
  Setup[672] = 1;
  ASSERT_EQ(gRT->SetVariable(u"Setup", &gSetupVariableGuid, 7, Size, Setup.data()), EFI_SUCCESS);
  int64_t InformationX = -1, ColumnX = -1;
  RunSession([&](int Turn) {
    if (Turn == 1) {
      EnterDashboard();
      InformationX = Attribute(Node(kInformation), 301);
      ColumnX = Attribute(Node(kColumn), 301);

      auto Activate = [](UINT32 Id, VOID *Value) {
        GUI_NODE *Of = Node(Id);
        static_cast<LAYOUT_ITEM_DATA *>(Of->Item->Data)->CallbackC(Of->Item, Value);
      };
      auto Scaled = [](int Height) { return (INT32)((float)Height * ScreenScaleY); };
      CWidget *Tuning = GuiNodeWidget(Node(kTuningPanel));
      CWidget *Boot = GuiNodeWidget(Node(kBootPanel));
      CWidget *Container = GuiNodeWidget(Node(kBootContainer));
      EXPECT_TRUE(Tuning->IsVisible());
      EXPECT_EQ(Boot->GetY(), Scaled(230));
      Activate(kSwitchAll, nullptr);
      EXPECT_FALSE(Tuning->IsVisible());
      EXPECT_EQ(Boot->GetY(), 0);
      EXPECT_EQ(Boot->GetHeight(), Scaled(541));
      EXPECT_EQ(Container->GetHeight(), Scaled(473));
      Activate(kSwitchAll, nullptr);
      EXPECT_TRUE(Tuning->IsVisible());
      EXPECT_EQ(Tuning->GetHeight(), Scaled(228));
      EXPECT_EQ(Boot->GetY(), Scaled(230));
      EXPECT_EQ(Boot->GetHeight(), Scaled(311));
      EXPECT_EQ(Container->GetHeight(), Scaled(245));

      UINT16 Enter = 0;
      Activate(kResizeBar, &Enter);
      CWidget *Button = GuiNodeWidget(Node(kResizeBar));
      CWidget *Tip = CScreenCompositor::Existing()->Tooltip;
      EXPECT_EQ(Tip->GetX(), Button->GetScreenX() - 300);
      EXPECT_EQ(Tip->GetY(), Button->GetScreenY() + Button->GetHeight() + 3);
      EXPECT_EQ(Tip->GetWidth(), 295);
      // Given 200 high, the box then fits its height to the text, as the
      // Advanced Mode tooltips do.
      EXPECT_GT(Tip->GetHeight(), 0);
      EXPECT_LE(Tip->GetHeight(), 200);
      UINT16 Leave = 1;
      Activate(kResizeBar, &Leave);
      return false;
    }
    if (Turn < 3) return false;
    Save("dashboard-variant1.png");
    return true;
  });
  EXPECT_EQ(InformationX, 688);
  EXPECT_EQ(ColumnX, 16);
}

}  // namespace
}  // namespace frontend_tests
