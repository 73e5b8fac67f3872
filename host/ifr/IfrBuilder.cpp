/*
 * Builds the binary form packages of UEFI HII one opcode at a time, with the string packages and
 * package lists that accompany them. The opcode methods pack their fields low byte first into a
 * payload and pass it to Open or Leaf; both end in Emit, which appends it to one growing stream
 * and answers its offset. Calls are made in the order the opcodes are to appear, and whatever
 * follows an Open lies inside that scope until the matching Close. Expressions append to the
 * stream in the same way, operands before their operator. FormPackage then puts the package header
 * in front of the stream, which requires every scope to be closed unless the builder is set to
 * malformed.
 */
#include "host/ifr/IfrBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/hii/StringPackages.h"

namespace host {

// Shifts give the little-endian order UEFI uses whatever the host's own order is; 0x1234 becomes
// 34 12. The wider versions are built on this one, low half first.
void PutU16(std::vector<uint8_t> &Bytes, uint16_t Value) {
  Bytes.push_back((uint8_t)Value);
  Bytes.push_back((uint8_t)(Value >> 8));
}
void PutU32(std::vector<uint8_t> &Bytes, uint32_t Value) {
  PutU16(Bytes, (uint16_t)Value);
  PutU16(Bytes, (uint16_t)(Value >> 16));
}
void PutU64(std::vector<uint8_t> &Bytes, uint64_t Value) {
  PutU32(Bytes, (uint32_t)Value);
  PutU32(Bytes, (uint32_t)(Value >> 32));
}
// Copies the structure as it lies in memory, so the leading integer fields of the GUID keep the
// host's byte order. That matches the package format on a little-endian host. It adds 16 bytes.
void PutGuid(std::vector<uint8_t> &Bytes, const EFI_GUID &Guid) {
  const uint8_t *Raw = (const uint8_t *)&Guid;
  Bytes.insert(Bytes.end(), Raw, Raw + sizeof(Guid));
}

namespace {

// The 11 bytes that begin every question opcode: five 16-bit fields, then the flags. The order is
// fixed by the format, and the callers append their own fields after it.
std::vector<uint8_t> QuestionHeader(const IfrQuestion &Q) {
  std::vector<uint8_t> Bytes;
  PutU16(Bytes, Q.Prompt);
  PutU16(Bytes, Q.Help);
  PutU16(Bytes, Q.QuestionId);
  PutU16(Bytes, Q.VarStoreId);
  PutU16(Bytes, Q.VarStoreInfo);
  Bytes.push_back(Q.Flags);
  return Bytes;
}

// Writes the low Size bytes of Value and drops the rest. A negative number passed as 64 bits
// therefore keeps its two's complement form: -5 in one byte is FB. Size must not exceed 8, the
// width of Value.
void PutSized(std::vector<uint8_t> &Bytes, uint64_t Value, size_t Size) {
  for (size_t I = 0; I < Size; I++) {
    Bytes.push_back((uint8_t)(Value >> (8 * I)));
  }
}

// Bytes that a value of this type takes in an option or a default. A date packs a 16-bit year,
// month and day, a time packs hour, minute and second. The answer 0 means the type has no fixed
// width here, and OneOfOption and Default treat that differently.
size_t ValueSize(uint8_t Type) {
  switch (Type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN: return 1;
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING: return 2;
    case EFI_IFR_TYPE_NUM_SIZE_32:
    case EFI_IFR_TYPE_DATE: return 4;
    // The hour is the low byte: 12:34:56 is passed as 0x38220C and written as 0C 22 38.
    case EFI_IFR_TYPE_TIME: return 3;
    case EFI_IFR_TYPE_NUM_SIZE_64: return 8;
    default: return 0;
  }
}

}  // namespace

// ---- Framing -----------------------------------------------------------------------

size_t IfrBuilder::Emit(uint8_t Opcode, const std::vector<uint8_t> &Payload, bool Scope) {
  // The length counts the two header bytes, opcode and length, as well as the payload. It has only
  // seven bits, because the eighth bit of its byte marks a scope, so a payload may have at most
  // 125 bytes. This limit holds even for a malformed builder.
  size_t Length = 2 + Payload.size();
  if (Length > 127) {
    std::fprintf(stderr, "IfrBuilder: opcode 0x%02x of %zu bytes does not fit\n", Opcode, Length);
    std::abort();
  }
  // Taken before anything is appended: the package length so far is the place where this opcode
  // will begin.
  size_t Offset = FormPackageLength();
  Stream_.push_back(Opcode);
  // Length and scope share one byte. A form has a 4-byte payload and opens a scope, so its length
  // of 6 is written as 0x86.
  Stream_.push_back((uint8_t)(Length | (Scope ? IFR_SCOPE_BIT : 0)));
  Stream_.insert(Stream_.end(), Payload.begin(), Payload.end());
  Offsets_.push_back(Offset);
  return Offset;
}

// Records the scope so that Close and FormPackageOfType can check the balance. Each call needs a
// later Close, whichever method made it.
size_t IfrBuilder::Open(uint8_t Opcode, const std::vector<uint8_t> &Payload) {
  Open_.push_back(Opcode);
  return Emit(Opcode, Payload, true);
}

size_t IfrBuilder::Leaf(uint8_t Opcode, const std::vector<uint8_t> &Payload) { return Emit(Opcode, Payload, false); }

// END carries no name of the scope it ends; a reader pairs it with the innermost open one, as the
// pop here does. A malformed builder may write an END with nothing open, which lets a caller
// produce a stream with too many of them.
size_t IfrBuilder::Close() {
  if (Open_.empty() && !Malformed_) {
    std::fprintf(stderr, "IfrBuilder: END without an open scope\n");
    std::abort();
  }
  if (!Open_.empty()) {
    Open_.pop_back();
  }
  return Emit(EFI_IFR_END_OP, {}, false);
}

// Appends bytes as they are, without the length check or any scope count. A scope bit or an END
// inside them is not seen by Open_, so Close cannot be used to end a scope that only these bytes
// opened, unless the builder is malformed. The whole run gets a single entry in Offsets_, even if
// it holds several opcodes.
size_t IfrBuilder::Raw(const std::vector<uint8_t> &Bytes) {
  size_t Offset = FormPackageLength();
  Stream_.insert(Stream_.end(), Bytes.begin(), Bytes.end());
  Offsets_.push_back(Offset);
  return Offset;
}

// The stream itself is left unchanged, so a package can be taken, more opcodes added and another
// package taken, as long as the scopes are balanced each time.
std::vector<uint8_t> IfrBuilder::FormPackageOfType(uint8_t Type) const {
  if (!Open_.empty() && !Malformed_) {
    std::fprintf(stderr, "IfrBuilder: %zu scopes left open\n", Open_.size());
    std::abort();
  }
  std::vector<uint8_t> Package;
  // One dword holds the length in its low 24 bits and the type in the top 8. A form package (type
  // 2) of 0x30 bytes gives 0x02000030, stored as 30 00 00 02.
  PutU32(Package, (uint32_t)(FormPackageLength() & 0xFFFFFF) | ((uint32_t)Type << 24));
  Package.insert(Package.end(), Stream_.begin(), Stream_.end());
  return Package;
}

std::vector<uint8_t> IfrBuilder::FormPackage() const { return FormPackageOfType(EFI_HII_PACKAGE_FORMS); }

// Cuts the finished package to Length bytes, possibly in the middle of an opcode, and rewrites the
// header to agree, so that the damage lies in the opcodes and not in the package length. Length
// includes the 4 header bytes and must be at least that. A Length beyond the end pads with zeros.
// The scope check still applies, as the full package is built first.
std::vector<uint8_t> IfrBuilder::TruncatedPackage(size_t Length) const {
  std::vector<uint8_t> Package = FormPackageOfType(EFI_HII_PACKAGE_FORMS);
  Package.resize(Length);
  uint32_t Header = (uint32_t)(Length & 0xFFFFFF) | ((uint32_t)EFI_HII_PACKAGE_FORMS << 24);
  std::memcpy(Package.data(), &Header, sizeof(Header));
  return Package;
}

// ---- Structure ----------------------------------------------------------------------

size_t IfrBuilder::FormSet(const EFI_GUID &Guid, EFI_STRING_ID Title, EFI_STRING_ID Help,
                           std::vector<EFI_GUID> ClassGuids) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, Guid);
  PutU16(Payload, Title);
  PutU16(Payload, Help);
  // The low two bits of the flags tell a reader how many class GUIDs follow, which allows 0 to 3.
  Payload.push_back((uint8_t)(ClassGuids.size() & 3));
  for (const EFI_GUID &Class : ClassGuids) {
    PutGuid(Payload, Class);
  }
  return Open(EFI_IFR_FORM_SET_OP, Payload);
}

size_t IfrBuilder::Form(EFI_FORM_ID FormId, EFI_STRING_ID Title) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, FormId);
  PutU16(Payload, Title);
  return Open(EFI_IFR_FORM_OP, Payload);
}

// No count is stored; a reader derives it from the opcode length. Each method takes 18 bytes after
// the 4 of header and form ID, so six fit (112 bytes) and a seventh (130) makes Emit abort.
size_t IfrBuilder::FormMap(EFI_FORM_ID FormId, const std::vector<IfrFormMapMethod> &Methods) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, FormId);
  for (const IfrFormMapMethod &Method : Methods) {
    PutU16(Payload, Method.Title);
    PutGuid(Payload, Method.Guid);
  }
  return Open(EFI_IFR_FORM_MAP_OP, Payload);
}

// A vendor GUID opcode: the GUID says whose extension it is, and the byte after it selects the
// kind, here a class and in SubClassGuid a subclass.
size_t IfrBuilder::ClassGuid(uint16_t Class) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, gIfrClassExtensionGuid);
  Payload.push_back(EFI_IFR_EXTEND_OP_CLASS);
  PutU16(Payload, Class);
  return Leaf(EFI_IFR_GUID_OP, Payload);
}

size_t IfrBuilder::SubClassGuid(uint16_t SubClass) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, gIfrClassExtensionGuid);
  Payload.push_back(EFI_IFR_EXTEND_OP_SUBCLASS);
  PutU16(Payload, SubClass);
  return Leaf(EFI_IFR_GUID_OP, Payload);
}

size_t IfrBuilder::GuidOp(const EFI_GUID &Guid, bool Scope) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, Guid);
  return Scope ? Open(EFI_IFR_GUID_OP, Payload) : Leaf(EFI_IFR_GUID_OP, Payload);
}

size_t IfrBuilder::DefaultStore(EFI_STRING_ID Name, uint16_t DefaultId) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Name);
  PutU16(Payload, DefaultId);
  return Leaf(EFI_IFR_DEFAULTSTORE_OP, Payload);
}

// The name is written as single bytes with a terminating zero, which the opcode length includes.
// The fixed part takes 23 bytes, so a name of up to 104 characters fits.
size_t IfrBuilder::Varstore(const EFI_GUID &Guid, EFI_VARSTORE_ID Id, uint16_t Size, const std::string &Name) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, Guid);
  PutU16(Payload, Id);
  PutU16(Payload, Size);
  Payload.insert(Payload.end(), Name.begin(), Name.end());
  Payload.push_back(0);
  return Leaf(EFI_IFR_VARSTORE_OP, Payload);
}

size_t IfrBuilder::VarstoreNameValue(EFI_VARSTORE_ID Id, const EFI_GUID &Guid) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Id);
  PutGuid(Payload, Guid);
  return Leaf(EFI_IFR_VARSTORE_NAME_VALUE_OP, Payload);
}

size_t IfrBuilder::VarstoreEfi(EFI_VARSTORE_ID Id, const EFI_GUID &Guid, uint32_t Attributes, uint16_t Size,
                               const std::string &Name) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Id);
  PutGuid(Payload, Guid);
  PutU32(Payload, Attributes);
  PutU16(Payload, Size);
  Payload.insert(Payload.end(), Name.begin(), Name.end());
  Payload.push_back(0);
  return Leaf(EFI_IFR_VARSTORE_EFI_OP, Payload);
}

// The short form of VarstoreEfi under the same opcode, without size and name. Only the length, 24
// bytes, tells a reader which form it has.
size_t IfrBuilder::VarstoreEfiOld(EFI_VARSTORE_ID Id, const EFI_GUID &Guid, uint32_t Attributes) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Id);
  PutGuid(Payload, Guid);
  PutU32(Payload, Attributes);
  return Leaf(EFI_IFR_VARSTORE_EFI_OP, Payload);
}

size_t IfrBuilder::VarstoreDevice(EFI_STRING_ID DevicePath) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DevicePath);
  return Leaf(EFI_IFR_VARSTORE_DEVICE_OP, Payload);
}

// ---- Statements and questions ----------------------------------------------------------------

size_t IfrBuilder::Subtitle(EFI_STRING_ID Prompt, EFI_STRING_ID Help, uint8_t Flags, bool Scope) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Prompt);
  PutU16(Payload, Help);
  Payload.push_back(Flags);
  return Scope ? Open(EFI_IFR_SUBTITLE_OP, Payload) : Leaf(EFI_IFR_SUBTITLE_OP, Payload);
}

size_t IfrBuilder::Text(EFI_STRING_ID Prompt, EFI_STRING_ID Help, EFI_STRING_ID TextTwo) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Prompt);
  PutU16(Payload, Help);
  PutU16(Payload, TextTwo);
  return Leaf(EFI_IFR_TEXT_OP, Payload);
}

static std::vector<uint8_t> NumericPayload(const IfrQuestion &Question, uint8_t DataFlags, uint64_t Minimum,
                                           uint64_t Maximum, uint64_t Step) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(DataFlags);
  // The low two bits of the data flags select the width of all three limits: 0, 1, 2, 3 give 1, 2,
  // 4, 8 bytes. With flags 0x01 each limit takes 2 bytes, and the whole opcode comes to 2 + 11 + 1
  // + 6 = 20. Limits wider than the chosen size are cut to it.
  size_t Size = (size_t)1 << (DataFlags & 3);
  PutSized(Payload, Minimum, Size);
  PutSized(Payload, Maximum, Size);
  PutSized(Payload, Step, Size);
  return Payload;
}

// Always opens a scope, since the options follow as opcodes of their own; the caller ends it with
// Close after the last OneOfOption.
size_t IfrBuilder::OneOf(const IfrQuestion &Question, uint8_t DataFlags, uint64_t Minimum, uint64_t Maximum,
                         uint64_t Step) {
  return Open(EFI_IFR_ONE_OF_OP, NumericPayload(Question, DataFlags, Minimum, Maximum, Step));
}

size_t IfrBuilder::OneOfOption(EFI_STRING_ID Option, uint8_t Flags, uint8_t Type, uint64_t Value) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Option);
  Payload.push_back(Flags);
  Payload.push_back(Type);
  // A type without a fixed width still gets one value byte, unlike in Default, where it gets none.
  PutSized(Payload, Value, ValueSize(Type) != 0 ? ValueSize(Type) : 1);
  return Leaf(EFI_IFR_ONE_OF_OPTION_OP, Payload);
}

size_t IfrBuilder::Checkbox(const IfrQuestion &Question, uint8_t Flags, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(Flags);
  return Scope ? Open(EFI_IFR_CHECKBOX_OP, Payload) : Leaf(EFI_IFR_CHECKBOX_OP, Payload);
}

size_t IfrBuilder::Numeric(const IfrQuestion &Question, uint8_t DataFlags, uint64_t Minimum, uint64_t Maximum,
                           uint64_t Step, bool Scope) {
  std::vector<uint8_t> Payload = NumericPayload(Question, DataFlags, Minimum, Maximum, Step);
  return Scope ? Open(EFI_IFR_NUMERIC_OP, Payload) : Leaf(EFI_IFR_NUMERIC_OP, Payload);
}

size_t IfrBuilder::Password(const IfrQuestion &Question, uint16_t MinSize, uint16_t MaxSize, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, MinSize);
  PutU16(Payload, MaxSize);
  return Scope ? Open(EFI_IFR_PASSWORD_OP, Payload) : Leaf(EFI_IFR_PASSWORD_OP, Payload);
}

// The size limits are single bytes here but 16-bit fields in Password, so the two payloads are not
// interchangeable.
size_t IfrBuilder::String(const IfrQuestion &Question, uint8_t MinSize, uint8_t MaxSize, uint8_t Flags, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(MinSize);
  Payload.push_back(MaxSize);
  Payload.push_back(Flags);
  return Scope ? Open(EFI_IFR_STRING_OP, Payload) : Leaf(EFI_IFR_STRING_OP, Payload);
}

size_t IfrBuilder::OrderedList(const IfrQuestion &Question, uint8_t MaxContainers, uint8_t Flags) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(MaxContainers);
  Payload.push_back(Flags);
  return Open(EFI_IFR_ORDERED_LIST_OP, Payload);
}

size_t IfrBuilder::Date(const IfrQuestion &Question, uint8_t Flags, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(Flags);
  return Scope ? Open(EFI_IFR_DATE_OP, Payload) : Leaf(EFI_IFR_DATE_OP, Payload);
}

size_t IfrBuilder::Time(const IfrQuestion &Question, uint8_t Flags, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  Payload.push_back(Flags);
  return Scope ? Open(EFI_IFR_TIME_OP, Payload) : Leaf(EFI_IFR_TIME_OP, Payload);
}

size_t IfrBuilder::Action(const IfrQuestion &Question, EFI_STRING_ID Config, bool Scope) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, Config);
  return Scope ? Open(EFI_IFR_ACTION_OP, Payload) : Leaf(EFI_IFR_ACTION_OP, Payload);
}

// Omits the configuration string, leaving 13 bytes in place of Action's 15; the length alone tells
// the two apart.
size_t IfrBuilder::ActionShort(const IfrQuestion &Question) { return Leaf(EFI_IFR_ACTION_OP, QuestionHeader(Question)); }

size_t IfrBuilder::ResetButton(EFI_STRING_ID Prompt, EFI_STRING_ID Help, uint16_t DefaultId) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Prompt);
  PutU16(Payload, Help);
  PutU16(Payload, DefaultId);
  return Leaf(EFI_IFR_RESET_BUTTON_OP, Payload);
}

// The Ref forms share one opcode and differ only in how far the target is spelled out. A reader
// tells them apart by length: 15 bytes here, 17 for Ref2, 33 for Ref3, 35 for Ref4 and 13 for
// Ref5. Adding or dropping a field would turn one form into another.
size_t IfrBuilder::Ref(const IfrQuestion &Question, EFI_FORM_ID FormId) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, FormId);
  return Leaf(EFI_IFR_REF_OP, Payload);
}

size_t IfrBuilder::Ref2(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, FormId);
  PutU16(Payload, Target);
  return Leaf(EFI_IFR_REF_OP, Payload);
}

size_t IfrBuilder::Ref3(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target,
                        const EFI_GUID &Formset) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, FormId);
  PutU16(Payload, Target);
  PutGuid(Payload, Formset);
  return Leaf(EFI_IFR_REF_OP, Payload);
}

size_t IfrBuilder::Ref4(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target,
                        const EFI_GUID &Formset, EFI_STRING_ID DevicePath) {
  std::vector<uint8_t> Payload = QuestionHeader(Question);
  PutU16(Payload, FormId);
  PutU16(Payload, Target);
  PutGuid(Payload, Formset);
  PutU16(Payload, DevicePath);
  return Leaf(EFI_IFR_REF_OP, Payload);
}

// Names no target in its own bytes. It opens a scope instead, so that nested opcodes can supply
// one, and needs a Close.
size_t IfrBuilder::Ref5(const IfrQuestion &Question) { return Open(EFI_IFR_REF_OP, QuestionHeader(Question)); }

// ---- Conditions and details -------------------------------------------------------------------

size_t IfrBuilder::InconsistentIf(EFI_STRING_ID Error) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Error);
  return Open(EFI_IFR_INCONSISTENT_IF_OP, Payload);
}

size_t IfrBuilder::NoSubmitIf(EFI_STRING_ID Error) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Error);
  return Open(EFI_IFR_NO_SUBMIT_IF_OP, Payload);
}

// The braces make a payload of one byte holding RuleId, not a vector of RuleId elements. The
// rule's expression follows inside the scope.
size_t IfrBuilder::Rule(uint8_t RuleId) { return Open(EFI_IFR_RULE_OP, {RuleId}); }

size_t IfrBuilder::Refresh(uint8_t Interval) { return Leaf(EFI_IFR_REFRESH_OP, {Interval}); }

size_t IfrBuilder::RefreshId(const EFI_GUID &Group) {
  std::vector<uint8_t> Payload;
  PutGuid(Payload, Group);
  return Leaf(EFI_IFR_REFRESH_ID_OP, Payload);
}

size_t IfrBuilder::Default(uint16_t DefaultId, uint8_t Type, uint64_t Value) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DefaultId);
  Payload.push_back(Type);
  // A type for which ValueSize answers 0 gets no value bytes at all; DefaultBytes serves for
  // those.
  PutSized(Payload, Value, ValueSize(Type));
  return Leaf(EFI_IFR_DEFAULT_OP, Payload);
}

// Takes the value as ready bytes and does not check their number against Type, so it can carry
// buffers as well as values of a deliberately odd size.
size_t IfrBuilder::DefaultBytes(uint16_t DefaultId, uint8_t Type, const std::vector<uint8_t> &Bytes) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DefaultId);
  Payload.push_back(Type);
  Payload.insert(Payload.end(), Bytes.begin(), Bytes.end());
  return Leaf(EFI_IFR_DEFAULT_OP, Payload);
}

// Leaves out the value and opens a scope in which nested opcodes compute it.
size_t IfrBuilder::DefaultScoped(uint16_t DefaultId, uint8_t Type) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DefaultId);
  Payload.push_back(Type);
  return Open(EFI_IFR_DEFAULT_OP, Payload);
}

// ---- Packages -----------------------------------------------------------------------------------

std::vector<uint8_t> IfrBuilder::StringPackage(const std::string &Language,
                                               const std::map<EFI_STRING_ID, std::u16string> &Strings) {
  // The qualifier is needed: inside this class the bare name StringPackage means the method, not
  // the type.
  host::StringPackage Package;
  Package.Language = Language;
  Package.Strings = Strings;
  // The map is sorted by ID, so its last key is the highest one in use, even when there are gaps.
  // Strings 2 and 5 give 5; no strings give 0.
  Package.LastId = Strings.empty() ? 0 : Strings.rbegin()->first;
  return EncodeStringPackage(Package);
}

std::vector<uint8_t> IfrBuilder::PackageList(const EFI_GUID &Guid, const std::vector<std::vector<uint8_t>> &Packages) {
  return BuildPackageList(Guid, Packages);
}

// ---- Expressions ----------------------------------------------------------------------------------

IfrExpression &IfrExpression::Op(uint8_t Opcode) {
  B_.Leaf(Opcode);
  return *this;
}

IfrExpression &IfrExpression::Uint8(uint8_t Value) {
  B_.Leaf(EFI_IFR_UINT8_OP, {Value});
  return *this;
}

IfrExpression &IfrExpression::Uint16(uint16_t Value) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Value);
  B_.Leaf(EFI_IFR_UINT16_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::Uint32(uint32_t Value) {
  std::vector<uint8_t> Payload;
  PutU32(Payload, Value);
  B_.Leaf(EFI_IFR_UINT32_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::Uint64(uint64_t Value) {
  std::vector<uint8_t> Payload;
  PutU64(Payload, Value);
  B_.Leaf(EFI_IFR_UINT64_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::EqIdVal(EFI_QUESTION_ID Question, uint16_t Value) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Question);
  PutU16(Payload, Value);
  B_.Leaf(EFI_IFR_EQ_ID_VAL_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::EqIdId(EFI_QUESTION_ID First, EFI_QUESTION_ID Second) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, First);
  PutU16(Payload, Second);
  B_.Leaf(EFI_IFR_EQ_ID_ID_OP, Payload);
  return *this;
}

// The count precedes the values, each 16 bits wide. The opcode's limit of 127 bytes leaves room
// for 60 values (126 bytes); one more makes Emit abort.
IfrExpression &IfrExpression::EqIdValList(EFI_QUESTION_ID Question, std::initializer_list<uint16_t> Values) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Question);
  PutU16(Payload, (uint16_t)Values.size());
  for (uint16_t Value : Values) {
    PutU16(Payload, Value);
  }
  B_.Leaf(EFI_IFR_EQ_ID_VAL_LIST_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::QuestionRef1(EFI_QUESTION_ID Question) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Question);
  B_.Leaf(EFI_IFR_QUESTION_REF1_OP, Payload);
  return *this;
}

// Three overloads share this opcode and are told apart by length: 2 bytes here, 4 with a device
// path and 20 with a form set GUID as well.
IfrExpression &IfrExpression::QuestionRef3() {
  B_.Leaf(EFI_IFR_QUESTION_REF3_OP);
  return *this;
}

IfrExpression &IfrExpression::QuestionRef3(EFI_STRING_ID DevicePath) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DevicePath);
  B_.Leaf(EFI_IFR_QUESTION_REF3_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::QuestionRef3(EFI_STRING_ID DevicePath, const EFI_GUID &Formset) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, DevicePath);
  PutGuid(Payload, Formset);
  B_.Leaf(EFI_IFR_QUESTION_REF3_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::RuleRef(uint8_t RuleId) {
  B_.Leaf(EFI_IFR_RULE_REF_OP, {RuleId});
  return *this;
}

IfrExpression &IfrExpression::StringRef1(EFI_STRING_ID Token) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, Token);
  B_.Leaf(EFI_IFR_STRING_REF1_OP, Payload);
  return *this;
}

IfrExpression &IfrExpression::ToString(uint8_t Format) {
  B_.Leaf(EFI_IFR_TO_STRING_OP, {Format});
  return *this;
}

IfrExpression &IfrExpression::Find(uint8_t Format) {
  B_.Leaf(EFI_IFR_FIND_OP, {Format});
  return *this;
}

IfrExpression &IfrExpression::Span(uint8_t Flags) {
  B_.Leaf(EFI_IFR_SPAN_OP, {Flags});
  return *this;
}

// Info has two readings, chosen by the kind of store: an offset into a buffer store or the string
// ID of a name in a name/value store. Type states how the stored bytes are to be taken.
IfrExpression &IfrExpression::Get(EFI_VARSTORE_ID VarStore, uint16_t Info, uint8_t Type) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, VarStore);
  PutU16(Payload, Info);
  Payload.push_back(Type);
  B_.Leaf(EFI_IFR_GET_OP, Payload);
  return *this;
}

// Same layout as Get, but the value to store comes from the expression stack, so the opcodes that
// produce it must be written first.
IfrExpression &IfrExpression::Set(EFI_VARSTORE_ID VarStore, uint16_t Info, uint8_t Type) {
  std::vector<uint8_t> Payload;
  PutU16(Payload, VarStore);
  PutU16(Payload, Info);
  Payload.push_back(Type);
  B_.Leaf(EFI_IFR_SET_OP, Payload);
  return *this;
}

// The chained calls return the expression and not an offset, so this is how a caller learns one.
size_t IfrExpression::Last() const { return B_.LastOffset(); }

}  // namespace host
