// The wizard window and the tuning wizard's pages (see WizardWindow.h).
#include "tools/wizard/WizardWindow.h"

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/AnimatedImage.h"
#include "gui/controls/TooltipBox.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "tools/wizard/RaidWizard.h"
#include "tools/wizard/TuningWizard.h"

GUI_NODE *WizardWindow;

static VOID WizardTabButton(GUI_NODE_ITEM *Item, VOID *Value);
static VOID TuningWizardButton(GUI_NODE_ITEM *Item, VOID *Value);

// ---- The layout ------------------------------------------------------------------------------------

#define WIZARD_NO_PARENT 0xFF
#define WIZARD_OWN_ID(Row) (0xD000 + (Row))
#define ITEM_KIND_WIZARD_TEXT 0x10030  // a button or text showing its own string

// The colours and text size of a row.
enum WIZARD_LOOK_ID : UINT8 {
  LOOK_NONE, LOOK_SCREEN, LOOK_FRAME, LOOK_BAND, LOOK_MARKER, LOOK_DONE, LOOK_TITLE, LOOK_TAB, LOOK_STEP,
  LOOK_HEADING, LOOK_TEXT, LOOK_VALUE, LOOK_PICTURE, LOOK_BUTTON,
};
struct WIZARD_LOOK {
  UINT32 Foreground;
  UINT32 Background;
  INT32 FontSize;
  UINT32 ActiveBackground;  // focused and hovered
  UINT32 GrayedText;
};
static const WIZARD_LOOK kLooks[] = {
    {0, 0, 0, 0, 0},                                    // none
    {0, 0xB4000000, 0, 0, 0},                           // the screen behind the window
    {0, 0xFF1B2330, 0, 0, 0},                           // frame
    {0, 0xFF131922, 0, 0, 0},                           // band
    {0, 0xFFF2B700, 0, 0, 0},                           // marker
    {0, 0xFF5A8F3C, 0, 0, 0},                           // step done
    {0xFFF2B700, 0, 24, 0, 0},                          // title
    {0xFFFFFFFF, 0xFF2B3440, 16, 0xFFF2B700, 0},        // tab
    {0xFF8A9099, 0, 12, 0, 0},                          // step strip, notes
    {0xFFFFFFFF, 0, 20, 0, 0},                          // heading
    {0xFFD0D4DA, 0, 14, 0, 0},                          // text
    {0xFFF2B700, 0, 20, 0, 0},                          // value
    {0, 0xFF2B3440, 0, 0, 0},                           // picture
    {0xFFFFFFFF, 0xFF3A4049, 14, 0xFFB07E00, 0xFF60646A},  // button
};

struct WIZARD_ROW {
  UINT8 Parent;  // row index, WIZARD_NO_PARENT for the root
  UINT32 NodeType;
  UINT16 StringId;
  GUI_ITEM_CALLBACK Callback;
  INT16 X;
  INT16 Y;
  INT16 Width;
  INT16 Height;
  UINT8 Look;
};

// Positions are within the parent, on a 1024 x 768 screen.
static constexpr WIZARD_ROW kWizardRows[WIZARD_ROWS] = {
    // 0 0xD800 root
    {WIZARD_NO_PARENT, NODE_TYPE_PAGE, 0, NULL, 0, 0, 1024, 768, LOOK_SCREEN},
    // 1 0xD801 frame
    {0, NODE_TYPE_PAGE, 0, NULL, 112, 84, 800, 600, LOOK_FRAME},
    // 2 0xD802 title band
    {1, NODE_TYPE_IMAGE, 0, NULL, 0, 0, 800, 60, LOOK_BAND},
    // 3 0xD803 bottom line
    {1, NODE_TYPE_IMAGE, 0, NULL, 0, 598, 800, 2, LOOK_MARKER},
    // 4 0xD804 title
    {1, NODE_TYPE_TEXT, STR_WIZARD_TITLE, NULL, 24, 14, 500, 32, LOOK_TITLE},
    // 5 0xD805 tab strip
    {1, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 560, 14, 216, 34, LOOK_NONE},
    // 6 0xD806 OC
    {5, NODE_TYPE_BUTTON, STR_WIZARD_TAB_OC, WizardTabButton, 0, 0, 100, 32, LOOK_TAB},
    // 7 0xD807 tab mark
    {5, NODE_TYPE_IMAGE, 0, NULL, 0, 32, 100, 2, LOOK_MARKER},
    // 8 0xD808 RAID container
    {1, NODE_TYPE_PAGE, 0, NULL, 0, 60, 800, 540, LOOK_NONE},
    // 9 0xD809 tuning container
    {1, NODE_TYPE_PAGE, 0, NULL, 0, 60, 800, 540, LOOK_NONE},
    // 10 0xD80A tuning page 1
    {9, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 11 0xD80B current step
    {10, NODE_TYPE_IMAGE, 0, NULL, 24, 40, 176, 3, LOOK_MARKER},
    // 12 0xD80C
    {10, NODE_TYPE_TEXT, STR_TUNING_STEP_CONFIGURATION, NULL, 24, 10, 176, 28, LOOK_STEP},
    // 13 0xD80D
    {10, NODE_TYPE_TEXT, STR_TUNING_STEP_SCENARIO, NULL, 212, 10, 176, 28, LOOK_STEP},
    // 14 0xD80E
    {10, NODE_TYPE_TEXT, STR_TUNING_STEP_COOLING, NULL, 400, 10, 176, 28, LOOK_STEP},
    // 15 0xD80F
    {10, NODE_TYPE_TEXT, STR_TUNING_STEP_RESULT, NULL, 588, 10, 176, 28, LOOK_STEP},
    // 16 0xD810
    {10, NODE_TYPE_TEXT, STR_TUNING_STEP_CONFIGURATION, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 17 0xD811 CPU summary
    {10, NODE_TYPE_TEXT, STR_TUNING_CPU_SUMMARY, NULL, 60, 120, 320, 150, LOOK_TEXT},
    // 18 0xD812 DRAM summary
    {10, NODE_TYPE_TEXT, STR_TUNING_DRAM_SUMMARY, NULL, 420, 120, 320, 150, LOOK_TEXT},
    // 19 0xD813 introduction
    {10, NODE_TYPE_ANIMATED_IMAGE, 0, NULL, 250, 110, 300, 300, LOOK_NONE},
    // 20 0xD814
    {10, NODE_TYPE_BUTTON, STR_CANCEL, TuningWizardButton, 530, 480, 120, 36, LOOK_BUTTON},
    // 21 0xD815
    {10, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, TuningWizardButton, 660, 480, 120, 36, LOOK_BUTTON},
    // 22 0xD816 tuning page 2
    {9, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 23 0xD817 current step
    {22, NODE_TYPE_IMAGE, 0, NULL, 212, 40, 176, 3, LOOK_MARKER},
    // 24 0xD818
    {22, NODE_TYPE_TEXT, STR_TUNING_STEP_CONFIGURATION, NULL, 24, 10, 176, 28, LOOK_STEP},
    // 25 0xD819
    {22, NODE_TYPE_TEXT, STR_TUNING_STEP_SCENARIO, NULL, 212, 10, 176, 28, LOOK_STEP},
    // 26 0xD81A
    {22, NODE_TYPE_TEXT, STR_TUNING_STEP_COOLING, NULL, 400, 10, 176, 28, LOOK_STEP},
    // 27 0xD81B
    {22, NODE_TYPE_TEXT, STR_TUNING_STEP_RESULT, NULL, 588, 10, 176, 28, LOOK_STEP},
    // 28 0xD81C
    {22, NODE_TYPE_TEXT, STR_TUNING_STEP_SCENARIO, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 29 0xD81D
    {22, NODE_TYPE_TEXT, STR_TUNING_USAGE_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 30 0xD81E daily picture
    {22, NODE_TYPE_IMAGE, 0, NULL, 140, 150, 220, 200, LOOK_PICTURE},
    // 31 0xD81F gaming picture
    {22, NODE_TYPE_IMAGE, 0, NULL, 440, 150, 220, 200, LOOK_PICTURE},
    // 32 0xD820 step done
    {22, NODE_TYPE_IMAGE, 0, NULL, 24, 40, 176, 3, LOOK_DONE},
    // 33 0xD821 button row
    {22, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 400, 480, 376, 36, LOOK_NONE},
    // 34 0xD822
    {22, NODE_TYPE_BUTTON, STR_TUNING_DAILY, TuningWizardButton, 140, 370, 220, 40, LOOK_BUTTON},
    // 35 0xD823
    {22, NODE_TYPE_BUTTON, STR_TUNING_GAMING, TuningWizardButton, 440, 370, 220, 40, LOOK_BUTTON},
    // 36 0xD824
    {33, NODE_TYPE_BUTTON, STR_CANCEL, TuningWizardButton, 130, 0, 120, 36, LOOK_BUTTON},
    // 37 0xD825
    {33, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, TuningWizardButton, 260, 0, 120, 36, LOOK_BUTTON},
    // 38 0xD826 tuning page 3
    {9, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 39 0xD827 current step
    {38, NODE_TYPE_IMAGE, 0, NULL, 400, 40, 176, 3, LOOK_MARKER},
    // 40 0xD828
    {38, NODE_TYPE_TEXT, STR_TUNING_STEP_CONFIGURATION, NULL, 24, 10, 176, 28, LOOK_STEP},
    // 41 0xD829
    {38, NODE_TYPE_TEXT, STR_TUNING_STEP_SCENARIO, NULL, 212, 10, 176, 28, LOOK_STEP},
    // 42 0xD82A
    {38, NODE_TYPE_TEXT, STR_TUNING_STEP_COOLING, NULL, 400, 10, 176, 28, LOOK_STEP},
    // 43 0xD82B
    {38, NODE_TYPE_TEXT, STR_TUNING_STEP_RESULT, NULL, 588, 10, 176, 28, LOOK_STEP},
    // 44 0xD82C
    {38, NODE_TYPE_TEXT, STR_TUNING_COOLING_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 45 0xD82D
    {38, NODE_TYPE_TEXT, STR_TUNING_COOLER_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 46 0xD82E cooler picture
    {38, NODE_TYPE_IMAGE, 0, NULL, 40, 150, 170, 170, LOOK_PICTURE},
    // 47 0xD82F cooler picture
    {38, NODE_TYPE_IMAGE, 0, NULL, 225, 150, 170, 170, LOOK_PICTURE},
    // 48 0xD830 cooler picture
    {38, NODE_TYPE_IMAGE, 0, NULL, 410, 150, 170, 170, LOOK_PICTURE},
    // 49 0xD831 cooler picture
    {38, NODE_TYPE_IMAGE, 0, NULL, 595, 150, 170, 170, LOOK_PICTURE},
    // 50 0xD832 step done
    {38, NODE_TYPE_IMAGE, 0, NULL, 24, 40, 176, 3, LOOK_DONE},
    // 51 0xD833 step done
    {38, NODE_TYPE_IMAGE, 0, NULL, 212, 40, 176, 3, LOOK_DONE},
    // 52 0xD834 button row
    {38, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 270, 480, 506, 36, LOOK_NONE},
    // 53 0xD835
    {38, NODE_TYPE_BUTTON, STR_TUNING_BOX_COOLER, TuningWizardButton, 40, 335, 170, 40, LOOK_BUTTON},
    // 54 0xD836
    {38, NODE_TYPE_BUTTON, STR_TUNING_TOWER_COOLER, TuningWizardButton, 225, 335, 170, 40, LOOK_BUTTON},
    // 55 0xD837
    {38, NODE_TYPE_BUTTON, STR_TUNING_WATER_COOLER, TuningWizardButton, 410, 335, 170, 40, LOOK_BUTTON},
    // 56 0xD838
    {38, NODE_TYPE_BUTTON, STR_TUNING_NOT_SURE, TuningWizardButton, 595, 335, 170, 40, LOOK_BUTTON},
    // 57 0xD839
    {52, NODE_TYPE_BUTTON, STR_CANCEL, TuningWizardButton, 130, 0, 120, 36, LOOK_BUTTON},
    // 58 0xD83A
    {52, NODE_TYPE_BUTTON, STR_WIZARD_BACK, TuningWizardButton, 260, 0, 120, 36, LOOK_BUTTON},
    // 59 0xD83B
    {52, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, TuningWizardButton, 390, 0, 120, 36, LOOK_BUTTON},
    // 60 0xD83C tuning page 4
    {9, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 61 0xD83D current step
    {60, NODE_TYPE_IMAGE, 0, NULL, 588, 40, 176, 3, LOOK_MARKER},
    // 62 0xD83E
    {60, NODE_TYPE_TEXT, STR_TUNING_STEP_CONFIGURATION, NULL, 24, 10, 176, 28, LOOK_STEP},
    // 63 0xD83F
    {60, NODE_TYPE_TEXT, STR_TUNING_STEP_SCENARIO, NULL, 212, 10, 176, 28, LOOK_STEP},
    // 64 0xD840
    {60, NODE_TYPE_TEXT, STR_TUNING_STEP_COOLING, NULL, 400, 10, 176, 28, LOOK_STEP},
    // 65 0xD841
    {60, NODE_TYPE_TEXT, STR_TUNING_STEP_RESULT, NULL, 588, 10, 176, 28, LOOK_STEP},
    // 66 0xD842
    {60, NODE_TYPE_TEXT, STR_TUNING_RESULT_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 67 0xD843
    {60, NODE_TYPE_TEXT, STR_TUNING_CPU_PERFORMANCE, NULL, 120, 140, 260, 28, LOOK_TEXT},
    // 68 0xD844 CPU gain
    {60, NODE_TYPE_TEXT, STR_TUNING_CPU_GAIN, NULL, 120, 180, 260, 40, LOOK_VALUE},
    // 69 0xD845
    {60, NODE_TYPE_TEXT, STR_TUNING_DRAM_PERFORMANCE, NULL, 440, 140, 260, 28, LOOK_TEXT},
    // 70 0xD846 DRAM gain
    {60, NODE_TYPE_TEXT, STR_TUNING_DRAM_GAIN, NULL, 440, 180, 260, 40, LOOK_VALUE},
    // 71 0xD847
    {60, NODE_TYPE_TEXT, STR_TUNING_RESULT_NOTE, NULL, 24, 300, 752, 60, LOOK_STEP},
    // 72 0xD848 step done
    {60, NODE_TYPE_IMAGE, 0, NULL, 24, 40, 176, 3, LOOK_DONE},
    // 73 0xD849 step done
    {60, NODE_TYPE_IMAGE, 0, NULL, 212, 40, 176, 3, LOOK_DONE},
    // 74 0xD84A step done
    {60, NODE_TYPE_IMAGE, 0, NULL, 400, 40, 176, 3, LOOK_DONE},
    // 75 0xD84B
    {60, NODE_TYPE_BUTTON, STR_CANCEL, TuningWizardButton, 400, 480, 120, 36, LOOK_BUTTON},
    // 76 0xD84C
    {60, NODE_TYPE_BUTTON, STR_WIZARD_BACK, TuningWizardButton, 530, 480, 120, 36, LOOK_BUTTON},
    // 77 0xD84D
    {60, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, TuningWizardButton, 660, 480, 120, 36, LOOK_BUTTON},
    // 78 0xD84E RAID backdrop
    {8, NODE_TYPE_IMAGE, 0, NULL, 0, 0, 800, 540, LOOK_FRAME},
    // 79 0xD84F RAID enable page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 80 0xD850 current step
    {79, NODE_TYPE_IMAGE, 0, NULL, 24, 40, 140, 3, LOOK_MARKER},
    // 81 0xD851
    {79, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 82 0xD852
    {79, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 83 0xD853
    {79, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 84 0xD854
    {79, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 85 0xD855
    {79, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 86 0xD856
    {79, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 87 0xD857
    {79, NODE_TYPE_TEXT, STR_RAID_AHCI_TO_RAID, NULL, 24, 110, 752, 28, LOOK_VALUE},
    // 88 0xD858
    {79, NODE_TYPE_TEXT, STR_RAID_ENABLE_QUESTION, NULL, 24, 160, 752, 28, LOOK_TEXT},
    // 89 0xD859
    {79, NODE_TYPE_TEXT, STR_RAID_NOTE, NULL, 24, 220, 752, 24, LOOK_STEP},
    // 90 0xD85A
    {79, NODE_TYPE_TEXT, STR_RAID_ENABLE_WARNING, NULL, 24, 248, 752, 80, LOOK_STEP},
    // 91 0xD85B
    {79, NODE_TYPE_BUTTON, STR_YES, RaidEnableConfirm, 530, 480, 120, 36, LOOK_BUTTON},
    // 92 0xD85C
    {79, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 660, 480, 120, 36, LOOK_BUTTON},
    // 93 0xD85D RAID storage page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 94 0xD85E current step
    {93, NODE_TYPE_IMAGE, 0, NULL, 324, 40, 140, 3, LOOK_MARKER},
    // 95 0xD85F
    {93, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 96 0xD860
    {93, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 97 0xD861
    {93, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 98 0xD862
    {93, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 99 0xD863
    {93, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 100 0xD864
    {93, NODE_TYPE_TEXT, STR_RAID_STORAGE_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 101 0xD865 welcome text
    {93, NODE_TYPE_TEXT, STR_RAID_WELCOME_TEXT, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 102 0xD866 disk list frame
    {93, NODE_TYPE_IMAGE, 0, NULL, 24, 140, 752, 320, LOOK_PICTURE},
    // 103 0xD867 disk list edge
    {93, NODE_TYPE_IMAGE, 0, NULL, 24, 140, 4, 320, LOOK_MARKER},
    // 104 0xD868 separator
    {93, NODE_TYPE_SEPARATOR, 0, NULL, 24, 468, 752, 1, LOOK_STEP},
    // 105 0xD869 button row
    {93, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 140, 480, 636, 36, LOOK_NONE},
    // 106 0xD86A
    {105, NODE_TYPE_BUTTON, STR_RAID_VOLUME_INFO, RaidVolumeInfoOpen, 0, 0, 200, 36, LOOK_BUTTON},
    // 107 0xD86B
    {105, NODE_TYPE_BUTTON, STR_WIZARD_BACK, RaidWizardButton, 256, 0, 120, 36, LOOK_BUTTON},
    // 108 0xD86C
    {105, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, RaidWizardButton, 386, 0, 120, 36, LOOK_BUTTON},
    // 109 0xD86D
    {105, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 516, 0, 120, 36, LOOK_BUTTON},
    // 110 0xD86E bottom band
    {93, NODE_TYPE_IMAGE, 0, NULL, 0, 536, 800, 4, LOOK_BAND},
    // 111 0xD86F heading rule
    {93, NODE_TYPE_IMAGE, 0, NULL, 24, 96, 752, 1, LOOK_STEP},
    // 112 0xD870 disk list edge
    {93, NODE_TYPE_IMAGE, 0, NULL, 772, 140, 4, 320, LOOK_MARKER},
    // 113 0xD871 RAID port page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 114 0xD872 current step
    {113, NODE_TYPE_IMAGE, 0, NULL, 174, 40, 140, 3, LOOK_MARKER},
    // 115 0xD873
    {113, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 116 0xD874
    {113, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 117 0xD875
    {113, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 118 0xD876
    {113, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 119 0xD877
    {113, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 120 0xD878
    {113, NODE_TYPE_TEXT, STR_RAID_PORT_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 121 0xD879
    {113, NODE_TYPE_TEXT, STR_RAID_PORT_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 122 0xD87A
    {113, NODE_TYPE_TEXT, STR_RAID_PORT_WARNING, NULL, 24, 420, 752, 40, LOOK_STEP},
    // 123 0xD87B PCIe picture
    {113, NODE_TYPE_IMAGE, 0, NULL, 140, 150, 220, 200, LOOK_PICTURE},
    // 124 0xD87C SATA picture
    {113, NODE_TYPE_IMAGE, 0, NULL, 440, 150, 220, 200, LOOK_PICTURE},
    // 125 0xD87D button row
    {113, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 530, 480, 246, 36, LOOK_NONE},
    // 126 0xD87E
    {113, NODE_TYPE_BUTTON, STR_RAID_PCIE_MODE, RaidWizardButton, 140, 360, 220, 40, LOOK_BUTTON},
    // 127 0xD87F
    {113, NODE_TYPE_BUTTON, STR_RAID_SATA_MODE, RaidWizardButton, 440, 360, 220, 40, LOOK_BUTTON},
    // 128 0xD880
    {125, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, RaidWizardButton, 0, 0, 120, 36, LOOK_BUTTON},
    // 129 0xD881
    {125, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 130, 0, 120, 36, LOOK_BUTTON},
    // 130 0xD882 RAID function page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 131 0xD883 current step
    {130, NODE_TYPE_IMAGE, 0, NULL, 474, 40, 140, 3, LOOK_MARKER},
    // 132 0xD884
    {130, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 133 0xD885
    {130, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 134 0xD886
    {130, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 135 0xD887
    {130, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 136 0xD888
    {130, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 137 0xD889
    {130, NODE_TYPE_TEXT, STR_RAID_FUNCTION_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 138 0xD88A
    {130, NODE_TYPE_TEXT, STR_RAID_FUNCTION_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 139 0xD88B backup picture
    {130, NODE_TYPE_IMAGE, 0, NULL, 140, 150, 220, 200, LOOK_PICTURE},
    // 140 0xD88C speed picture
    {130, NODE_TYPE_IMAGE, 0, NULL, 440, 150, 220, 200, LOOK_PICTURE},
    // 141 0xD88D heading rule
    {130, NODE_TYPE_IMAGE, 0, NULL, 24, 96, 752, 1, LOOK_STEP},
    // 142 0xD88E separator
    {130, NODE_TYPE_SEPARATOR, 0, NULL, 24, 468, 752, 1, LOOK_STEP},
    // 143 0xD88F button row
    {130, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 400, 480, 376, 36, LOOK_NONE},
    // 144 0xD890
    {130, NODE_TYPE_BUTTON, STR_RAID_EASY_BACKUP, RaidWizardButton, 140, 360, 220, 40, LOOK_BUTTON},
    // 145 0xD891
    {130, NODE_TYPE_BUTTON, STR_RAID_SUPER_SPEED, RaidWizardButton, 440, 360, 220, 40, LOOK_BUTTON},
    // 146 0xD892
    {143, NODE_TYPE_BUTTON, STR_WIZARD_BACK, RaidWizardButton, 0, 0, 120, 36, LOOK_BUTTON},
    // 147 0xD893
    {143, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, RaidWizardButton, 130, 0, 120, 36, LOOK_BUTTON},
    // 148 0xD894
    {143, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 260, 0, 120, 36, LOOK_BUTTON},
    // 149 0xD895 RAID easy backup page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 150 0xD896 current step
    {149, NODE_TYPE_IMAGE, 0, NULL, 624, 40, 140, 3, LOOK_MARKER},
    // 151 0xD897
    {149, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 152 0xD898
    {149, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 153 0xD899
    {149, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 154 0xD89A
    {149, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 155 0xD89B
    {149, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 156 0xD89C
    {149, NODE_TYPE_TEXT, STR_RAID_TYPE_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 157 0xD89D
    {149, NODE_TYPE_TEXT, STR_RAID_TYPE_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 158 0xD89E RAID1 picture
    {149, NODE_TYPE_IMAGE, 0, NULL, 140, 150, 220, 200, LOOK_PICTURE},
    // 159 0xD89F RAID10 picture
    {149, NODE_TYPE_IMAGE, 0, NULL, 440, 150, 220, 200, LOOK_PICTURE},
    // 160 0xD8A0 separator
    {149, NODE_TYPE_SEPARATOR, 0, NULL, 24, 468, 752, 1, LOOK_STEP},
    // 161 0xD8A1 heading rule
    {149, NODE_TYPE_IMAGE, 0, NULL, 24, 96, 752, 1, LOOK_STEP},
    // 162 0xD8A2 button row
    {149, NODE_TYPE_HORIZONTAL_LIST, 0, NULL, 400, 480, 376, 36, LOOK_NONE},
    // 163 0xD8A3
    {149, NODE_TYPE_BUTTON, STR_RAID_EASY_BACKUP_1, RaidWizardButton, 140, 360, 220, 40, LOOK_BUTTON},
    // 164 0xD8A4
    {149, NODE_TYPE_BUTTON, STR_RAID_EASY_BACKUP_10, RaidWizardButton, 440, 360, 220, 40, LOOK_BUTTON},
    // 165 0xD8A5
    {162, NODE_TYPE_BUTTON, STR_WIZARD_BACK, RaidWizardButton, 0, 0, 120, 36, LOOK_BUTTON},
    // 166 0xD8A6
    {162, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, RaidWizardButton, 130, 0, 120, 36, LOOK_BUTTON},
    // 167 0xD8A7
    {162, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 260, 0, 120, 36, LOOK_BUTTON},
    // 168 0xD8A8 bottom band
    {149, NODE_TYPE_IMAGE, 0, NULL, 0, 536, 800, 4, LOOK_BAND},
    // 169 0xD8A9 RAID super speed page
    {8, NODE_TYPE_PAGE, 0, NULL, 0, 0, 800, 540, LOOK_NONE},
    // 170 0xD8AA
    {169, NODE_TYPE_TEXT, STR_RAID_ENABLE_MODE, NULL, 24, 10, 140, 28, LOOK_STEP},
    // 171 0xD8AB
    {169, NODE_TYPE_TEXT, STR_RAID_STEP_PORT, NULL, 174, 10, 140, 28, LOOK_STEP},
    // 172 0xD8AC
    {169, NODE_TYPE_TEXT, STR_RAID_STEP_STORAGE, NULL, 324, 10, 140, 28, LOOK_STEP},
    // 173 0xD8AD
    {169, NODE_TYPE_TEXT, STR_RAID_STEP_FUNCTION, NULL, 474, 10, 140, 28, LOOK_STEP},
    // 174 0xD8AE
    {169, NODE_TYPE_TEXT, STR_RAID_STEP_TYPE, NULL, 624, 10, 140, 28, LOOK_STEP},
    // 175 0xD8AF
    {169, NODE_TYPE_TEXT, STR_RAID_TYPE_HEADING, NULL, 24, 60, 752, 30, LOOK_HEADING},
    // 176 0xD8B0
    {169, NODE_TYPE_TEXT, STR_RAID_TYPE_QUESTION, NULL, 24, 100, 752, 28, LOOK_TEXT},
    // 177 0xD8B1
    {169, NODE_TYPE_BUTTON, STR_RAID_SUPER_SPEED_0, RaidWizardButton, 140, 360, 220, 40, LOOK_BUTTON},
    // 178 0xD8B2
    {169, NODE_TYPE_BUTTON, STR_RAID_SUPER_SPEED_5, RaidWizardButton, 440, 360, 220, 40, LOOK_BUTTON},
    // 179 0xD8B3
    {169, NODE_TYPE_BUTTON, STR_WIZARD_BACK, RaidWizardButton, 400, 480, 120, 36, LOOK_BUTTON},
    // 180 0xD8B4
    {169, NODE_TYPE_BUTTON, STR_WIZARD_NEXT, RaidWizardButton, 530, 480, 120, 36, LOOK_BUTTON},
    // 181 0xD8B5
    {169, NODE_TYPE_BUTTON, STR_CANCEL, WizardReturnToMainPage, 660, 480, 120, 36, LOOK_BUTTON},
};

// The rows of the name ids the code uses are the rows that show their texts.
#define WIZARD_ROW_SHOWS(Id, String) static_assert(kWizardRows[(Id) - WIZARD_ID_ROOT].StringId == (String), #Id)
WIZARD_ROW_SHOWS(WIZARD_ID_DAILY, STR_TUNING_DAILY);
WIZARD_ROW_SHOWS(WIZARD_ID_PAGE_4_NEXT, STR_WIZARD_NEXT);
WIZARD_ROW_SHOWS(WIZARD_ID_RAID_WELCOME, STR_RAID_WELCOME_TEXT);
WIZARD_ROW_SHOWS(WIZARD_ID_RAID_LEVEL_5, STR_RAID_SUPER_SPEED_5);
WIZARD_ROW_SHOWS(WIZARD_ID_RAID_SPEED_CANCEL, STR_CANCEL);

// The layout table and property table made from the rows (once).
static LAYOUT_TABLE_ROW mLayout[WIZARD_ROWS];
#define WIZARD_PROPERTIES_PER_ROW 11
static WIDGET_PROPERTY_ROW mProperties[WIZARD_ROWS * WIZARD_PROPERTIES_PER_ROW + 1];
static BOOLEAN mTablesMade;

static UINTN AddProperty(UINTN At, UINT32 WidgetId, UINT32 Property, UINT32 Value) {
  mProperties[At].WidgetId = WidgetId;
  mProperties[At].PropertyId = Property;
  ZeroMem(mProperties[At].Value, sizeof(mProperties[At].Value));
  CopyMem(mProperties[At].Value, &Value, sizeof(Value));
  return At + 1;
}

static VOID MakeWizardTables(VOID) {
  UINTN At = 0;
  for (UINTN Row = 0; Row < WIZARD_ROWS; Row++) {
    const WIZARD_ROW *R = &kWizardRows[Row];
    UINT32 Id = WIZARD_NAME_ID(Row);
    mLayout[Row] = {R->Callback, R->StringId, (UINT32)(R->StringId != 0 ? 105 : 0), R->NodeType,
                    R->Parent == WIZARD_NO_PARENT ? 0u : (UINT32)WIZARD_OWN_ID(R->Parent), (UINT32)WIZARD_OWN_ID(Row),
                    Id};
    const WIZARD_LOOK *Look = &kLooks[R->Look];
    At = AddProperty(At, Id, 301, (UINT32)(INT32)R->X);
    At = AddProperty(At, Id, 302, (UINT32)(INT32)R->Y);
    At = AddProperty(At, Id, 303, (UINT32)(INT32)R->Width);
    At = AddProperty(At, Id, 304, (UINT32)(INT32)R->Height);
    if (Look->Foreground != 0) {
      At = AddProperty(At, Id, 305, Look->Foreground);
    }
    if (Look->Background != 0) {
      At = AddProperty(At, Id, 306, Look->Background);
    }
    if (Look->FontSize != 0) {
      At = AddProperty(At, Id, 310, (UINT32)Look->FontSize);
    }
    if (Look->ActiveBackground != 0) {
      At = AddProperty(At, Id, 336, Look->ActiveBackground);  // focused
      At = AddProperty(At, Id, 337, Look->ActiveBackground);  // hovered
    }
    if (Look->GrayedText != 0) {
      At = AddProperty(At, Id, 315, Look->GrayedText);
    }
    At = AddProperty(At, Id, 0, 0);
  }
  AddProperty(At, 0, 0, 0);
  mTablesMade = TRUE;
}

// ---- The tree -------------------------------------------------------------------------------------

static GUI_NODE *mWizardBlock;

// Once per driver life: the summary texts made, the introduction played,
// the RAID tab asked for by the setup entry.
static UINT8 mSummaryMade;
static UINT8 mIntroPlayed;
static UINT8 mRaidTabAsked;

GUI_NODE *WizardNode(UINT32 NameId) {
  if (mWizardBlock == NULL || NameId < WIZARD_ID_ROOT || NameId >= WIZARD_NAME_ID(WIZARD_ROWS)) {
    return NULL;
  }
  return &mWizardBlock[NameId - WIZARD_ID_ROOT];
}

VOID WizardShowNode(GUI_NODE *Node, BOOLEAN Show) {
  CWidget *Widget = GuiNodeWidget(Node);
  if (Widget == NULL) {
    return;
  }
  Widget->SetVisible(Show);
  if (Show) {
    Widget->BringToFront();
  }
  Widget->Invalidate();
}

VOID WizardFocusFirst(GUI_NODE *Page) {
  CWidget *Widget = GuiNodeWidget(Page);
  CWidget *First = Widget != NULL ? CWidget::FindFocusableForward(Widget->GetFirstChild()) : NULL;
  CGuiApplication *App = CGuiApplication::Existing();
  if (First != NULL && App != NULL) {
    App->SetKeyFocus(First);
  }
}

/**
  Builds the window's tree from its 182 rows (once per session): the root
  of the root kind and active, buttons and texts showing their own strings,
  every row with a callback active.
**/
VOID WizardWindowBuild(VOID) {
  if (WizardWindow != NULL) {
    return;
  }
  if (!mTablesMade) {
    MakeWizardTables();
  }
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(mLayout, WIZARD_ROWS, mProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < WIZARD_ROWS; Row++) {
    GUI_NODE *Node = &Block[Row];
    if (!GuiNodeHasItem(Node)) {
      continue;
    }
    if (Row == 0) {
      Node->Item->ItemKind = ITEM_KIND_FRAME;
      Node->Active = 1;
    } else if (kWizardRows[Row].NodeType == NODE_TYPE_BUTTON || kWizardRows[Row].StringId != 0) {
      Node->Item->ItemKind = ITEM_KIND_WIZARD_TEXT;
    }
  }
  mWizardBlock = Block;
  WizardWindow = Root;
}

VOID FreeWizardWindow(VOID) {
  FreeRaidDialogs();
  if (mWizardBlock != NULL) {
    GuiNodeFreeBlock(mWizardBlock, WIZARD_ROWS);
  }
  mWizardBlock = NULL;
  WizardWindow = NULL;
}

// ---- Opening ----------------------------------------------------------------------------------------

// A board status text (a pool buffer the caller frees); "N/A" when the
// board cannot tell.
static CHAR16 *BoardStatus(UINTN Item) {
  CHAR16 *Text = NULL;
  UINT64 Raw = 0;
  if (BoardStatusTextCallback == NULL || EFI_ERROR(BoardStatusTextCallback(Item, &Text, &Raw)) || Text == NULL) {
    DxeFreePool(Text);
    Text = StrDuplicate(u"N/A");
  }
  return Text;
}

// The processor (items 2 clock, 4 ratio, 3 reference clock, 6 temperature)
// and memory (item 8) summaries.
static VOID MakeSummaryTexts(VOID) {
  static const UINTN Items[] = {2, 4, 3, 6, 8};
  CHAR16 *Texts[ARRAY_SIZE(Items)];
  for (UINTN Index = 0; Index < ARRAY_SIZE(Items); Index++) {
    Texts[Index] = BoardStatus(Items[Index]);
  }
  SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_CPU_SUMMARY,
                        u"CPU\n    Freq: %s\n    Ratio: %s\n    BCLK: %s\n    Temp: %s\n", Texts[0], Texts[1],
                        Texts[2], Texts[3]);
  SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_DRAM_SUMMARY, u"DRAM\n    Freq: %s\n", Texts[4]);
  for (UINTN Index = 0; Index < ARRAY_SIZE(Items); Index++) {
    DxeFreePool(Texts[Index]);
  }
}

static VOID ShowWizardTooltip(VOID) {
  CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
  CRootControl *Root = CRootControl::GetInstance();
  CWidget *Screen = Root != NULL ? Root->GetWidget() : NULL;
  if (Compositor == NULL || Compositor->Tooltip == NULL || Compositor->Cursor == NULL || Screen == NULL) {
    return;
  }
  INT32 X = Compositor->Cursor->GetX();
  INT32 Y = Compositor->Cursor->GetY();
  if (X + WIZARD_TOOLTIP_WIDTH < Screen->GetWidth() && Y + WIZARD_TOOLTIP_ROOM_Y < Screen->GetHeight()) {
    CWidget *Tip = Compositor->Tooltip;
    Tip->SetX(X);
    Tip->SetY(Y + WIZARD_TOOLTIP_BELOW);
    Tip->SetWidth(WIZARD_TOOLTIP_WIDTH);
    Tip->SetHeight(WIZARD_TOOLTIP_HEIGHT);
    Tip->SetVisible(TRUE);
    CHAR16 *Text = GetHiiString(EngineHiiHandle, STR_WIZARD_TOOLTIP, NULL);
    if (Text != NULL && Root->TooltipControl != NULL) {
      ((CTooltipBox *)Root->TooltipControl)->SetText(Text);
    }
    DxeFreePool(Text);
  }
  Compositor->Tooltip->BringToFront();
}

static VOID HideWizardTooltip(VOID) {
  CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
  if (Compositor != NULL && Compositor->Tooltip != NULL) {
    Compositor->Tooltip->SendToBack();
    Compositor->Tooltip->Repaint();
  }
}

VOID TuningWizardOpen(GUI_NODE_ITEM *Item, VOID *Event) {
  if (Event != NULL) {
    UINT16 Code = 0;
    CopyMem(&Code, Event, sizeof(Code));
    if (Code == 0) {
      ShowWizardTooltip();
    } else if (Code == 1) {
      HideWizardTooltip();
    }
    return;
  }
  if (WizardWindow == NULL) {
    return;
  }
  if (!mSummaryMade) {
    mSummaryMade = 1;
    MakeSummaryTexts();
    GuiNodeRaiseDirty(WizardNode(WIZARD_ID_CPU_SUMMARY), GUI_DIRTY_TEXT);
    GuiNodeRaiseDirty(WizardNode(WIZARD_ID_DRAM_SUMMARY), GUI_DIRTY_TEXT);
  }
  GuiNodeRaiseDirty(WizardWindow, GUI_DIRTY_ALL);
  ShowGuiPage(WizardWindow, NULL);
  WizardSelectTab(mRaidTabAsked ? WIZARD_ID_RAID_TAB : WIZARD_ID_TAB_BUTTON);
}

VOID OpenWizardRaidTab(VOID) {
  mRaidTabAsked = 1;
  TuningWizardOpen(NULL, NULL);
}

VOID TuningWizardHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage != NULL && (ShownPage == AdvancedModeRoot || ShownPage == Dashboard)) {
    TuningWizardOpen(NULL, NULL);
  }
}

// ---- Tabs -------------------------------------------------------------------------------------------

static const UINT32 kTuningPages[] = {WIZARD_ID_TUNING_PAGE_1, WIZARD_ID_TUNING_PAGE_2, WIZARD_ID_TUNING_PAGE_3,
                                      WIZARD_ID_TUNING_PAGE_4};

// The introduction: image 2323 over the page for one run of its frame
// passes, the summaries hidden meanwhile.
#define TUNING_INTRO_IMAGE 2323
#define TUNING_INTRO_PASSES 6

static CAnimatedImage *TuningIntro(VOID) {
  GUI_NODE *Node = WizardNode(WIZARD_ID_INTRO);
  // The widget factory makes a CAnimatedImage for this node type.
  return Node != NULL && Node->NodeType == NODE_TYPE_ANIMATED_IMAGE ? (CAnimatedImage *)GuiNodeControl(Node) : NULL;
}

static VOID TuningIntroFinished(VOID) {
  CAnimatedImage *Intro = TuningIntro();
  if (Intro != NULL) {
    Intro->SetRunning(FALSE);
    Intro->CycleCallback = NULL;
  }
  WizardShowNode(WizardNode(WIZARD_ID_INTRO), FALSE);
  WizardShowNode(WizardNode(WIZARD_ID_CPU_SUMMARY), TRUE);
  WizardShowNode(WizardNode(WIZARD_ID_DRAM_SUMMARY), TRUE);
}

static VOID TuningIntroPass(UINT64 Count) {
  if (Count >= TUNING_INTRO_PASSES) {
    TuningIntroFinished();
  }
}

static VOID PlayTuningIntro(VOID) {
  CAnimatedImage *Intro = TuningIntro();
  if (Intro == NULL) {
    return;  // no widget: nothing to play, the summaries stay
  }
  WizardShowNode(WizardNode(WIZARD_ID_INTRO), TRUE);
  Intro->AlternateImageId = TUNING_INTRO_IMAGE;
  Intro->CycleCallback = TuningIntroPass;
  Intro->SetRunning(TRUE);
  WizardShowNode(WizardNode(WIZARD_ID_CPU_SUMMARY), FALSE);
  WizardShowNode(WizardNode(WIZARD_ID_DRAM_SUMMARY), FALSE);
}

VOID WizardSelectTab(UINT32 Id) {
  if (Id == WIZARD_ID_RAID_TAB) {
    WizardShowNode(WizardNode(WIZARD_ID_TUNING_CONTAINER), FALSE);
    WizardShowNode(WizardNode(WIZARD_ID_RAID_CONTAINER), TRUE);
    RaidWizardShowPage(RaidFirstStep());
    return;
  }
  WizardShowNode(WizardNode(WIZARD_ID_RAID_CONTAINER), FALSE);
  WizardShowNode(WizardNode(WIZARD_ID_TUNING_CONTAINER), TRUE);
  for (UINT32 Page : kTuningPages) {
    WizardShowNode(WizardNode(Page), FALSE);
  }
  WizardShowNode(WizardNode(WIZARD_ID_TUNING_PAGE_1), TRUE);
  WizardFocusFirst(WizardNode(WIZARD_ID_TUNING_PAGE_1));
  if (!mIntroPlayed) {
    mIntroPlayed = 1;
    PlayTuningIntro();
  } else {
    WizardShowNode(WizardNode(WIZARD_ID_INTRO), FALSE);
  }
}

static VOID WizardTabButton(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *Node = GuiNodeFindByRecord(Item, WizardWindow);
  if (Node != NULL) {
    WizardSelectTab(Node->Id);
  }
}

VOID WizardReturnToMainPage(GUI_NODE_ITEM *Item, VOID *Value) { ShowGuiPage(CurrentMainPage, MainPageFocusItem); }

// ---- The tuning pages ---------------------------------------------------------------------------------

static VOID TuningWizardNavigate(UINT32 Shown, UINT32 Left) {
  WizardShowNode(WizardNode(Shown), TRUE);
  WizardShowNode(WizardNode(Left), FALSE);
  WizardFocusFirst(WizardNode(Shown));
}

// The gains for the choices on page 4 (the texts keep their values without
// the tuning driver).
static VOID ShowTuningEstimate(VOID) {
  if (EFI_ERROR(TuningWizardEstimate())) {
    return;
  }
  GuiNodeRaiseDirty(WizardNode(WIZARD_ID_CPU_GAIN), GUI_DIRTY_TEXT);
  GuiNodeRaiseDirty(WizardNode(WIZARD_ID_DRAM_GAIN), GUI_DIRTY_TEXT);
  GuiNodeApplyDirty(WizardNode(WIZARD_ID_TUNING_PAGE_4));
}

// Page 4's Next: the notice, then the apply step.  Without the tuning
// driver nothing was changed: the user is told so and the wizard stays.
static VOID ConfirmTuning(VOID) {
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(STR_TUNING_NOTICE, STR_TUNING_APPLY_QUESTION, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer != 0) {
    WizardReturnToMainPage(NULL, NULL);
    return;
  }
  if (TuningWizardApply() == EFI_UNSUPPORTED) {
    ShowGuiMessageBoxIds(STR_TUNING_NOTICE, STR_TUNING_UNAVAILABLE, MESSAGE_BOX_OK, &Answer);
    ShowGuiPage(WizardWindow, NULL);
  }
}

static VOID TuningWizardButton(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *Node = GuiNodeFindByRecord(Item, WizardWindow);
  if (Node == NULL) {
    return;
  }
  switch (Node->Id) {
    case WIZARD_ID_DAILY: TuningWizardChoices.Scenario = TUNING_SCENARIO_DAILY; break;
    case WIZARD_ID_GAMING: TuningWizardChoices.Scenario = TUNING_SCENARIO_GAMING; break;
    case WIZARD_ID_BOX_COOLER: TuningWizardChoices.Cooler = TUNING_COOLER_BOX; break;
    case WIZARD_ID_TOWER_COOLER: TuningWizardChoices.Cooler = TUNING_COOLER_TOWER; break;
    case WIZARD_ID_WATER_COOLER: TuningWizardChoices.Cooler = TUNING_COOLER_WATER; break;
    case WIZARD_ID_NOT_SURE: TuningWizardChoices.Cooler = TUNING_COOLER_NOT_SURE; break;
    case WIZARD_ID_PAGE_1_CANCEL:
    case WIZARD_ID_PAGE_2_CANCEL:
    case WIZARD_ID_PAGE_3_CANCEL:
    case WIZARD_ID_PAGE_4_CANCEL:
      WizardReturnToMainPage(Item, Value);
      break;
    case WIZARD_ID_PAGE_1_NEXT: TuningWizardNavigate(WIZARD_ID_TUNING_PAGE_2, WIZARD_ID_TUNING_PAGE_1); break;
    case WIZARD_ID_PAGE_2_NEXT: TuningWizardNavigate(WIZARD_ID_TUNING_PAGE_3, WIZARD_ID_TUNING_PAGE_2); break;
    case WIZARD_ID_PAGE_3_BACK: TuningWizardNavigate(WIZARD_ID_TUNING_PAGE_2, WIZARD_ID_TUNING_PAGE_3); break;
    case WIZARD_ID_PAGE_3_NEXT:
      TuningWizardNavigate(WIZARD_ID_TUNING_PAGE_4, WIZARD_ID_TUNING_PAGE_3);
      ShowTuningEstimate();
      break;
    case WIZARD_ID_PAGE_4_BACK: TuningWizardNavigate(WIZARD_ID_TUNING_PAGE_3, WIZARD_ID_TUNING_PAGE_4); break;
    case WIZARD_ID_PAGE_4_NEXT: ConfirmTuning(); break;
    default: break;
  }
}
