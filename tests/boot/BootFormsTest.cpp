// The boot manager in the setup forms: the option lists generated for the
// special controls of the boot pages, the name tokens they use, the
// deletion of options and the actions special controls stand for.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootTest.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootForms.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "host/image/Images.h"
#include "host/legacy/LegacyBios.h"
#include "host/rt/Variables.h"
#include "host/storage/Disk.h"
#include "support/FormsetTables.h"

namespace boot_tests {
namespace {

// Names both the page's EFI varstore in ParsePage and the special record that SetUp puts into the
// setup data. The two must stay equal: that match ties the parsed question and text to the record
// whose flags and kind SetAction edits.
constexpr EFI_GUID kSpecialGuid = {0x0B0071E5, 0x5A5E, 0x4D4E, {0x9A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
constexpr UINT32 A = LOAD_OPTION_ACTIVE;
constexpr UINT32 H = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN;

// Each entry reads "Title: Message". It is a global because RecordBox is a plain protocol function
// with no context argument; SetUp empties it so that a test sees its own boxes.
std::vector<std::string> gBoxes;

// Answers at once with result 0, so a deletion that reports through the protocol does not wait for
// a key in these tests.
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Message, UINT8, UINT8 *Result) {
  gBoxes.push_back(host::ToAscii(Title) + ": " + host::ToAscii(Message));
  *Result = 0;
  return EFI_SUCCESS;
}

// A generated option as the list builders write it.
struct Option {
  UINT16 Token;
  UINT8 Flags;
  UINT16 Value;
};

// A boot page: a one-of question over the special varstore (id 1), with
// its option template, and a text under SUPPRESS_IF that tests the
// question for the value 5.
class BootFormsTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    gBoxes.clear();
    // The protocol structure is a global that outlives the fixture, so the real box is kept here
    // and put back in TearDown.
    PreviousBox_ = gPostMessageProtocol.MessageBox;
    gPostMessageProtocol.MessageBox = RecordBox;
    // PostHandle_ is null at this point, so the firmware makes a new handle and stores it there;
    // TearDown needs that handle to uninstall the interface.
    ASSERT_EQ(Bs()->InstallProtocolInterface(&PostHandle_, &gPostMessageProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &gPostMessageProtocol),
              EFI_SUCCESS);
    host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
    // The record starts with its 16-byte GUID and is zero elsewhere, so it has no action flags and
    // kind 0 until a test calls SetAction.
    std::vector<uint8_t> Special(104, 0);
    std::memcpy(Special.data(), &kSpecialGuid, sizeof(kSpecialGuid));
    Parts.Specials.push_back(Special);
    UseBlob(Parts);
  }
  void TearDown() override {
    FreeBootFormsState();
    Bs()->UninstallProtocolInterface(PostHandle_, &gPostMessageProtocolGuid, &gPostMessageProtocol);
    gPostMessageProtocol.MessageBox = PreviousBox_;
    // The driver was built on Fw(), so it is dropped before the base class tears down; left to the
    // member's destructor, it would go only after BootTest::TearDown.
    Driver_.reset();
    FreeScreenBuffers();
    BootTest::TearDown();
  }
  // The special record of the list (its flags and kind are the test's).
  UINT8 *Record() { return (UINT8 *)SpecialGuidList + SpecialGuidList->Offset[0]; }
  // Edits the record in place, so the next RunSpecialControlAction sees the change without another
  // parse. The path text is copied without its terminator and ends in the zeros of the 80 bytes
  // cleared first, so it must stay under 40 characters. The longest list used here has 33
  // characters, 66 bytes, which leaves 14 bytes of zeros.
  void SetAction(UINT8 Flags, UINT32 Kind, const std::u16string &Paths = u"") {
    Record()[SPECIAL_RECORD_FLAGS] = Flags;
    std::memcpy(Record() + SPECIAL_RECORD_KIND, &Kind, 4);
    std::memset(Record() + SPECIAL_RECORD_PATHS, 0, 80);
    std::memcpy(Record() + SPECIAL_RECORD_PATHS, Paths.data(), Paths.size() * 2);
  }

  // Publishes and parses the page with an option template of TemplateType
  // (EFI_IFR_TYPE_NUM_SIZE_16 by default) and the text tested for Tested.
  void ParsePage(uint8_t TemplateType = EFI_IFR_TYPE_NUM_SIZE_16, uint16_t Tested = 5, bool Template = true,
                 int OwnStrings = 0) {
    host::IfrBuilder B;
    // Each call takes the next GUID by the number of pages parsed so far. kFormset_ holds two, so
    // a test may call ParsePage at most twice.
    B.FormSet(kFormset_[Formsets_.size()], 1, 2);
    B.VarstoreEfi(1, kSpecialGuid, 7, 16, "BootList");
    B.Form(1, 1);
    // The builder returns the opcode's offset in the package. ControlAt adds it to Package_ to
    // recognise the parsed control by address.
    QuestionAt_ = B.OneOf({3, 4, 1, 1, 0, 0}, 1);
    if (Template) {
      // The list builders need this option as a pattern for their own. Its value 0x1234 matches no
      // boot option used here, so a template left in a built list would show up.
      B.OneOfOption(5, 0, TemplateType, 0x1234);
    }
    B.Close();
    B.SuppressIf();
    // Question 1 is the one-of above. The comparison is not there to hide the text: its constant
    // is the value the text's action works with.
    B.Expr().EqIdVal(1, Tested);
    TextAt_ = B.Text(6);
    // The three closes end the SUPPRESS_IF, the form and the formset, in that order.
    B.Close();
    B.Close();
    B.Close();
    auto Package = std::make_unique<std::vector<uint8_t>>(B.FormPackage());
    std::map<EFI_STRING_ID, std::u16string> Strings = {{1, u"Boot"}, {2, u"Help"}, {3, u"Boot Option #1"},
                                                       {4, u"Pick one"}, {5, u"Template"}, {6, u"Boot now"}};
    // Numbering goes on after the six page strings: with OwnStrings 40 the tokens 7 to 46 are
    // taken, each text naming its own token.
    for (int Token = 7; Token < 7 + OwnStrings; Token++) {
      Strings[(EFI_STRING_ID)Token] = host::ToU16("Own " + std::to_string(Token));
    }
    EFI_GUID ListGuid = kFormset_[Formsets_.size()];
    // Gives each package list a GUID different from its formset's and from the other page's:
    // 0xF0B00001 becomes 0xF0B000FE, 0xF0B00002 becomes 0xF0B000FD.
    ListGuid.Data1 ^= 0xFF;
    // Made on the first call and used again on the second, so both pages of a test are published
    // by one driver and stay published together.
    if (!Driver_) {
      static const EFI_GUID PathGuid = {0x1C2B7E19, 0x5A46, 0x4D8E, {0xB0, 0x37, 0x91, 0x6F, 0x2A, 0xD4, 0x58, 0xE3}};
      Driver_ = std::make_unique<host::ConfigAccessDriver>(Fw(), PathGuid);
    }
    Handle_ = Driver_->Publish(
        host::IfrBuilder::PackageList(ListGuid, {*Package, host::IfrBuilder::StringPackage("en-US", Strings)}));
    // A failed ASSERT in this helper ends the helper, not the test that called it. Package_ then
    // still has its earlier value, null on the first call.
    ASSERT_NE(Handle_, nullptr);
    ASSERT_EQ(testing_support::ParseOnCurrentTables(Handle_, Package->data()), EFI_SUCCESS);
    // Built after the parse, so that the cache covers the tables with this page added. The null
    // argument means that no defaults cache stands behind the values.
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    Package_ = Package->data();
    // The parsed controls point into the package bytes, so the fixture keeps every page's package
    // until it is destroyed. Moving the pointer leaves the bytes where they are.
    Formsets_.push_back(std::move(Package));
  }
  // Finds a control by the address of its opcode in the latest page's package. Once a builder has
  // pointed the control at a clone, the address no longer matches and the result is null, so tests
  // fetch the control first and keep the pointer.
  CONTROL_INFO *ControlAt(size_t Offset) {
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount; Index++) {
        CONTROL_INFO *Control = TablePageControl(Page, Index);
        if (Control->QuestionOpcode == Package_ + Offset) return Control;
      }
    }
    return nullptr;
  }
  CONTROL_INFO *Question() { return ControlAt(QuestionAt_); }
  CONTROL_INFO *TextControl() { return ControlAt(TextAt_); }
  // The options behind a question (built lists), up to its END.
  std::vector<Option> Options(const CONTROL_INFO *Control, UINT8 *EndLength = nullptr) {
    std::vector<Option> Out;
    // The low seven bits of an opcode's second byte are its length and the top bit marks an open
    // scope, hence the mask. The first option follows the question's header directly.
    const UINT8 *At = Control->QuestionOpcode + (Control->QuestionOpcode[1] & 0x7F);
    while (At[0] == EFI_IFR_ONE_OF_OPTION_OP) {
      // Bytes 2 and 3 are the text token, 4 the flags, 5 the type (not read) and 6 and 7 the
      // value, low byte first: 34 12 reads as 0x1234. This holds for 16-bit options, the kind the
      // builders accept.
      Out.push_back({(UINT16)(At[2] | At[3] << 8), At[4], (UINT16)(At[6] | At[7] << 8)});
      At += At[1] & 0x7F;
    }
    EXPECT_EQ(At[0], EFI_IFR_END_OP);
    // The raw byte is handed out with its scope bit, so that a caller can check that the END was
    // copied without one.
    if (EndLength != nullptr) *EndLength = At[1];
    return Out;
  }
  // A missing string gives "(none)", so a failed comparison shows what happened. The text is
  // copied out before the pool string is freed.
  std::u16string Text(EFI_HII_HANDLE Handle, EFI_STRING_ID Token) {
    CHAR16 *String = GetHiiString(Handle, Token, nullptr);
    std::u16string Out = String != nullptr ? std::u16string((const char16_t *)String) : u"(none)";
    DxeFreePool(String);
    return Out;
  }
  // Reads the session's cached value, not the stored variable, so it shows deletions before a
  // save. Size is in bytes: 8 bytes give four option numbers.
  std::vector<UINT16> CachedOrder(UINT32 Index) {
    const VARIABLE_CACHE_ENTRY &Entry = gVariableCache[Index];
    std::vector<UINT16> Out(Entry.Size / 2);
    if (!Out.empty()) std::memcpy(Out.data(), Entry.Buffer, Out.size() * 2);
    return Out;
  }
  UINT16 CachedU16(UINT32 Index) {
    UINT16 Value = 0;
    GetVariableValue(Index, 0, 2, &Value, FALSE);
    return Value;
  }

  EFI_HII_HANDLE Handle_ = nullptr;
  size_t QuestionAt_ = 0;
  size_t TextAt_ = 0;
  // Borrowed from the last entry of Formsets_; a second ParsePage moves it to the new page, and
  // Question() and TextControl() follow.
  UINT8 *Package_ = nullptr;

 private:
  const EFI_GUID kFormset_[2] = {{0xF0B00001, 0, 0, {1}}, {0xF0B00002, 0, 0, {2}}};
  std::unique_ptr<host::ConfigAccessDriver> Driver_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> Formsets_;
  POST_MESSAGE_BOX PreviousBox_ = nullptr;
  EFI_HANDLE PostHandle_ = nullptr;
};

TEST_F(BootFormsTest, ABootListHoldsTheVisibleOptionsThenDisabled) {
  PutOption("Boot", 1, A, u"Windows");
  PutOption("Boot", 2, H, u"Hidden");
  PutOption("Boot", 3, A, u"Linux");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  ParsePage();
  CONTROL_INFO *Control = Question();
  ASSERT_NE(Control, nullptr);
  UINT8 *Original = Control->QuestionOpcode;
  // Position 0 asks for the first boot option as the default. The hidden Boot0002 is left out, so
  // the values are 1, 3 and the disabled marker.
  ASSERT_EQ(BuildBootOptionList(Control, 0), EFI_SUCCESS);
  EXPECT_NE(Control->QuestionOpcode, Original) << "the control points at its clone";
  UINT8 End = 0;
  std::vector<Option> List = Options(Control, &End);
  ASSERT_EQ(List.size(), 3u);
  EXPECT_EQ(List[0].Value, 1);
  // 0x10 is the IFR flag for a default option; the entry for Boot0003 below differs in that bit
  // alone.
  EXPECT_EQ(List[0].Flags, 0x11) << "the default";
  EXPECT_EQ(List[1].Value, 3);
  EXPECT_EQ(List[1].Flags, 0x01);
  EXPECT_EQ(List[2].Value, DisabledOptionMarker);
  EXPECT_EQ(Text(Handle_, List[0].Token), u"Windows");
  EXPECT_EQ(Text(Handle_, List[2].Token), u"Disabled");
  EXPECT_EQ(End, 0x02);

  PutOption("Driver", 4, A, u"Network Driver");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  // The question now points at the clone from the first build, whose options are boot entries and
  // not the page's template. The new list must replace them: one driver and the disabled entry,
  // not five entries.
  ASSERT_EQ(BuildDriverOptionList(Control, 5), EFI_SUCCESS) << "built again over the clone";
  List = Options(Control);
  ASSERT_EQ(List.size(), 2u);
  EXPECT_EQ(Text(Handle_, List[0].Token), u"Network Driver");
  EXPECT_EQ(List[1].Value, DisabledDriverMarker);
}

TEST_F(BootFormsTest, AQuestionWithoutAUsableTemplateKeepsItsOptions) {
  PutOption("Boot", 1, A, u"Windows");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  ParsePage(EFI_IFR_TYPE_NUM_SIZE_8);
  CONTROL_INFO *Control = Question();
  UINT8 *Original = Control->QuestionOpcode;
  // An option is 6 bytes plus its value: 7 bytes with an 8-bit value, 8 with a 16-bit one. Option
  // numbers need the latter, so the build is refused before the control is touched.
  EXPECT_EQ(BuildBootOptionList(Control, 0), EFI_UNSUPPORTED) << "a 7-byte option would cut the u16 values";
  EXPECT_EQ(Control->QuestionOpcode, Original);
}

TEST_F(BootFormsTest, ALegacyListAddressesTheGroupsIndexSlots) {
  host::LegacyBios Legacy(Fw());
  // The three disks take device indexes 0 to 2 and the CD drive index 3; the entries of
  // LegacyDevOrder below are these indexes.
  for (int Port = 0; Port < 3; Port++) Legacy.AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
  Legacy.AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(3));
  PutOption("Boot", 1, A, u"CD", paths::Path({paths::BbsNode(BBS_TYPE_CDROM)}));
  PutOption("Boot", 2, A, u"Disks", paths::Path({paths::BbsNode(BBS_TYPE_HARDDRIVE)}));
  SetOrder(u"BootOrder", {1, 2});
  // Each group is a 4-byte type, a 2-byte length that counts itself, and 2-byte entries. The CD
  // group has length 2 + 2 = 4 and fills bytes 0 to 7; the disk group has length 2 + 3 x 2 = 8 and
  // lists devices 2, 0 and 1.
  Put(u"LegacyDevOrder", gLegacyDevOrderGuid, {BBS_TYPE_CDROM, 0, 0, 0, 4, 0, 3, 0, BBS_TYPE_HARDDRIVE, 0, 0, 0, 8, 0,
                                               2, 0, 0, 0, 1, 0});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  ParsePage();
  // Index 1 is Boot0002, the hard-disk option, because BootOrder lists 1 and then 2.
  SetCurrentLegacyOption(1);
  CONTROL_INFO *Control = Question();
  ASSERT_EQ(BuildLegacyGroupOptionList(Control, 1), EFI_SUCCESS);
  // Bytes 10 and 11 of a one-of are its offset in the variable. The disk group starts at 8 and its
  // type and length take 6 bytes, so the question must address byte 14, the first entry.
  EXPECT_EQ(Control->QuestionOpcode[10] | Control->QuestionOpcode[11] << 8, 8 + 6) << "group at 8, then its header";
  std::vector<Option> List = Options(Control);
  ASSERT_EQ(List.size(), 4u);
  EXPECT_EQ(List[0].Value, 2);
  EXPECT_EQ(List[1].Flags, 0x11);
  // The second entry of the disk group is device index 0, so the name follows the stored order and
  // not the position in the list.
  EXPECT_EQ(Text(Handle_, List[1].Token), u"USB SATA Device 0 HDD");
  EXPECT_EQ(List[3].Value, DisabledOptionMarker);
}

TEST_F(BootFormsTest, TheLanguageListMovesTheControlToTheOwnPackage) {
  Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', ';', 'd', 'e', '-', 'D', 'E', 0});
  ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
  ParsePage();
  CONTROL_INFO *Control = Question();
  ASSERT_EQ(BuildLanguageOptions(Control), EFI_SUCCESS);
  std::vector<Option> List = Options(Control);
  ASSERT_EQ(List.size(), 2u);
  EXPECT_EQ(List[1].Value, 1);
  EXPECT_EQ(Text(EngineHiiHandle, List[1].Token), u"Deutsch");
  EXPECT_EQ(Control->HiiHandle, EngineHiiHandle);
  // Tokens mean something only within one package. Since the control now belongs to the engine's
  // package, its prompt and help must have been copied there under new tokens, or the page's
  // tokens 3 and 4 would name other strings.
  EXPECT_EQ(Text(EngineHiiHandle, (EFI_STRING_ID)(Control->QuestionOpcode[2] | Control->QuestionOpcode[3] << 8)),
            u"Boot Option #1");
  EXPECT_EQ(Text(EngineHiiHandle, Control->HelpToken), u"Pick one");
}

TEST_F(BootFormsTest, ANameTokenIsKeptPerPackageAndFollowsItsRecord) {
  PutOption("Boot", 1, A, u"Windows");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  ParsePage();
  EFI_HII_HANDLE First = Handle_;
  CONTROL_INFO *Control = Question();
  ASSERT_EQ(BuildBootOptionList(Control, 0), EFI_SUCCESS);
  EFI_STRING_ID Token = Options(Control)[0].Token;
  EXPECT_EQ(GetBootOptionNameToken(First, 0), Token) << "kept";
  // The record owns its description, so the test frees the old pool string and hands over a new
  // one instead of a literal.
  CHAR16 *Renamed = StrDuplicate(u"Windows 11");
  DxeFreePool(gBootOptions.Records[0].Description);
  gBootOptions.Records[0].Description = Renamed;
  EXPECT_EQ(GetBootOptionNameToken(First, 0), Token);
  EXPECT_EQ(Text(First, Token), u"Windows 11") << "its text follows the record";
  VariableChangedFlag = 1;
  EXPECT_NE(GetBootOptionNameToken(First, 0), Token) << "a fresh string while a variable changed";
  // Must be cleared before the next look-up, which has to return a token that is kept and not
  // another fresh one.
  VariableChangedFlag = 0;

  // A second formset with its own package and strings of its own under the
  // numbers of the first one's: building for it drops the first one's
  // tokens instead of writing names over those strings.
  EFI_STRING_ID Cached = GetBootOptionNameToken(First, 0);
  // The 40 extra strings occupy tokens 7 to 46 of the second package, wide enough for the token
  // cached for the first package to fall among them.
  ParsePage(EFI_IFR_TYPE_NUM_SIZE_16, 5, true, 40);
  EFI_HII_HANDLE Second = Handle_;
  CONTROL_INFO *Other = Question();
  ASSERT_EQ(BuildBootOptionList(Other, 0), EFI_SUCCESS);
  EXPECT_EQ(Text(Second, Cached), host::ToU16("Own " + std::to_string(Cached)));
  EXPECT_EQ(Text(Second, Options(Other)[0].Token), u"Windows 11");
}

class DeleteTest : public BootFormsTest {
 protected:
  // The options are stored before ParsePage builds the cache, so the cached BootOrder starts as 1,
  // 2, 3, 4 with the hidden option included.
  void SetUp() override {
    BootFormsTest::SetUp();
    PutOption("Boot", 1, A, u"One");
    PutOption("Boot", 2, A, u"Two");
    PutOption("Boot", 3, A, u"Three");
    PutOption("Boot", 4, H, u"Hidden");
    PutOption("Driver", 7, A, u"Driver");
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    ParsePage();
  }
};

TEST_F(DeleteTest, ADeletedOptionLeavesTheRecordsAndTheCachedOrder) {
  ASSERT_EQ(CachedOrder(VARIABLE_INDEX_BOOT_ORDER), (std::vector<UINT16>{1, 2, 3, 4}));
  // The argument is the option number, not its position. Boot0003 then moves from index 2 to index
  // 1 of the records, which is why the look-up by number is checked below.
  EXPECT_EQ(DeleteBootOption(2), EFI_SUCCESS);
  EXPECT_EQ(CachedOrder(VARIABLE_INDEX_BOOT_ORDER), (std::vector<UINT16>{1, 3, 4}));
  EXPECT_EQ(Numbers(gBootOptions), (std::vector<UINT16>{1, 3, 4}));
  EXPECT_EQ(FindBootOption(3)->OptionNumber, 3) << "the look-up still works";
  EXPECT_EQ(CachedU16(VARIABLE_INDEX_BOOT_OPTION_COUNT), 3);
  EXPECT_EQ(CachedU16(VARIABLE_INDEX_BOOT_MANAGER_COUNT), 3);
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"SUCCESS: Boot Option Deleted Successfully"}));
  EXPECT_EQ(DeleteBootOption(9), EFI_NOT_FOUND);
  // The deletion changes the records and the cache at once, while the stored variable goes only
  // with the save.
  EXPECT_TRUE(Has(u"Boot0002")) << "until the session is saved";
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_FALSE(Has(u"Boot0002"));
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1, 3, 4}));
}

TEST_F(DeleteTest, DeletingADisabledOptionRemovesAMarkerAndNothingElse) {
  UINT16 M = DisabledOptionMarker;
  // A disabled option has the marker in the order in place of its number, so a search for 2 finds
  // nothing and one marker has to go instead. The array has four entries like the cached order, so
  // the copy fits and Entry.Size stays right.
  UINT16 Disabled[] = {1, 3, M, 4};
  VARIABLE_CACHE_ENTRY &Entry = gVariableCache[VARIABLE_INDEX_BOOT_ORDER];
  std::memcpy(Entry.Buffer, Disabled, sizeof(Disabled));
  // Index 1 is Boot0002; without the active attribute the record agrees with the marker written
  // above.
  gBootOptions.Records[1].Attributes = 0;  // Boot0002 off
  EXPECT_EQ(DeleteBootOption(2), EFI_SUCCESS);
  EXPECT_EQ(CachedOrder(VARIABLE_INDEX_BOOT_ORDER), (std::vector<UINT16>{1, 3, 4})) << "the hidden entry stays";
  ASSERT_EQ(DiscardChanges(FALSE), EFI_SUCCESS);
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_TRUE(Has(u"Boot0002")) << "a discarded deletion deletes nothing";
}

TEST_F(DeleteTest, ADriverOptionIsDeletedFromTheDriverOrder) {
  EXPECT_EQ(DeleteDriverOption(7), EFI_SUCCESS);
  EXPECT_EQ(gDriverOptions.Count, 0u);
  EXPECT_EQ(CachedU16(VARIABLE_INDEX_DRIVER_OPTION_COUNT), 0);
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"SUCCESS: Driver Deleted Successfully"}));
  EXPECT_EQ(DeleteDriverOption(7), EFI_NOT_FOUND) << "nothing without driver records";
}

// The text under SUPPRESS_IF stands for value 5 of the special variable.
class SpecialActionTest : public BootFormsTest {
 protected:
  void SetUp() override {
    BootFormsTest::SetUp();
    // Running an action can save and restore the screen, which needs these buffers; the base
    // fixture's TearDown frees them.
    ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
    PutOption("Boot", 1, A, u"One");
    // Six options are needed because the text stands for value 5, counted from 0: Boot0001 is
    // entry 0 and Boot0006 entry 5.
    for (UINT16 Number = 2; Number <= 6; Number++) PutOption("Boot", Number, A, u"More");
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    ParsePage();
    // Both flags are engine globals that decide whether an action boots. They are cleared here and
    // in TearDown so that a value set by one test does not reach the next.
    ResetRequiredFlag = 0;
    BootFlowForcesSetup = 0;
  }
  void TearDown() override {
    ResetRequiredFlag = 0;
    BootFlowForcesSetup = 0;
    BootFormsTest::TearDown();
  }
  // The images that were started, in order; the entry points registered by the tests add to it.
  std::vector<std::string> Runs;
};

TEST_F(SpecialActionTest, TypedActionsByKind) {
  Fw().images().RegisterLoadable(VendorPath(6), [this](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
    Runs.push_back("Boot0006");
    return EFI_SUCCESS;
  });
  SetAction(SPECIAL_ACTION_TYPED, SPECIAL_KIND_BOOT_NOW);
  EXPECT_TRUE(RunSpecialControlAction(TextControl()));
  EXPECT_EQ(Runs, (std::vector<std::string>{"Boot0006"})) << "boot-manager entry 5";
  BootFlowForcesSetup = 1;
  // The action still counts as handled, so TRUE alone does not show that something booted; Runs
  // does.
  EXPECT_TRUE(RunSpecialControlAction(TextControl()));
  EXPECT_EQ(Runs.size(), 1u) << "nothing boots while the boot flow forces setup";
  BootFlowForcesSetup = 0;

  SetAction(SPECIAL_ACTION_TYPED, SPECIAL_KIND_EXIT_MENU);
  EXPECT_TRUE(RunSpecialControlAction(TextControl()));
  SetAction(SPECIAL_ACTION_TYPED, SPECIAL_KIND_HEALTH_CONTROLLERS);
  EXPECT_FALSE(RunSpecialControlAction(TextControl()));
  EXPECT_EQ(Stored(u"DrvHealthCtrlCnt", gDriverHealthCountGuid), Bytes(8, 0));
  SetAction(SPECIAL_ACTION_TYPED, 99);
  // A kind with no action gives FALSE, as does the health kind above, which nevertheless stores
  // its variable of eight zero bytes.
  EXPECT_FALSE(RunSpecialControlAction(TextControl()));
  EXPECT_FALSE(RunSpecialControlAction(Question())) << "a control that is not special";
}

TEST_F(SpecialActionTest, APendingResetSavesTheSessionInsteadOfBooting) {
  Fw().images().RegisterLoadable(VendorPath(6), [this](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
    Runs.push_back("Boot0006");
    return EFI_SUCCESS;
  });
  SetAction(SPECIAL_ACTION_TYPED, SPECIAL_KIND_BOOT_NOW);
  ResetRequiredFlag = 1;
  // The call below blocks in the question, so the key is queued beforehand, due after 1,000,000
  // units of 100 ns, 0.1 s.
  Fw().console().Input().Press(host::KeyStroke::Enter(), 1000000);  // "Save configuration and reset?" Yes
  EXPECT_TRUE(RunSpecialControlAction(TextControl()));
  EXPECT_TRUE(Runs.empty());
  EXPECT_EQ(ValuesSavedFlag, 1);
}

// Stays set once the text has been seen, because the message is gone from the screen by the time
// the test checks.
bool gWarned;
// Runs from a timer while RunSpecialControlAction waits for a key. It searches row by row, so it
// looks for a few words that fit on one row.
VOID EFIAPI LookForWarning(EFI_EVENT, VOID *Context) {
  host::TextConsole &Console = *(host::TextConsole *)Context;
  for (UINTN Row = 0; Row < Console.Rows(); Row++) {
    gWarned = gWarned || host::ToAscii(Console.RowText(Row)).find("The Secure Boot") != std::string::npos;
  }
}

TEST_F(SpecialActionTest, TheFilePathsAreTriedInTurnAndAFailureIsExplained) {
  host::Disk::Options Options;
  Options.DevicePath = paths::PciDevicePath(0x14, paths::UsbNode(1));
  host::Disk Stick(Fw(), Options);
  Stick.AddFileSystem(Stick.Handle(), ::testing::TempDir());
  // The second path alone can be loaded. The first fails and the walk goes on; the second starts
  // and ends it, so the third is not tried.
  Fw().images().RegisterLoadable(paths::Append(Stick.Path(), {paths::FileNode(u"\\second.efi")}),
                                 [this](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
                                   Runs.push_back("second");
                                   return EFI_SUCCESS;
                                 });
  // No volume holds a file of the record's GUID: the paths follow.
  SetAction(SPECIAL_ACTION_FV_FILE | SPECIAL_ACTION_FILE_PATHS, 0, u"\\first.efi|\\second.efi|\\third.efi");
  EXPECT_TRUE(RunSpecialControlAction(TextControl()));
  EXPECT_EQ(Runs, (std::vector<std::string>{"second"}));

  // Nothing starts: the screen comes back and the message says why.
  Fw().images().DenyLoadable(paths::Append(Stick.Path(), {paths::FileNode(u"\\second.efi")}), EFI_SECURITY_VIOLATION);
  // Enter for the launch's violation box (0.1 s), then for the failure's (0.2 s); between
  // the two a timer looks at the screen.
  Fw().console().Input().Press(host::KeyStroke::Enter(), 1000000);
  Fw().console().Input().Press(host::KeyStroke::Enter(), 2000000);
  gWarned = false;
  EFI_EVENT Look = nullptr;
  // The notify function runs at TPL_CALLBACK, above the level of the waiting call, so it can look
  // at the screen in the middle of it.
  ASSERT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, LookForWarning, &Fw().console(), &Look),
            EFI_SUCCESS);
  // The timer fires once, after the first Enter has closed the violation box at 0.1 s and before
  // the second closes the failure message at 0.2 s. A change to one of the three times must keep
  // this order.
  ASSERT_EQ(Bs()->SetTimer(Look, TimerRelative, 1500000), EFI_SUCCESS);  // 0.15 s
  EXPECT_FALSE(RunSpecialControlAction(TextControl()));
  EXPECT_TRUE(gWarned) << "one of the files was refused: the Secure Boot warning";
  // The event holds a pointer to the console, so it is closed before the fixture goes away.
  Bs()->CloseEvent(Look);
}

}  // namespace
}  // namespace boot_tests
