// Builds form packages the way other drivers publish them: IFR opcodes with
// their lengths and scope bits set automatically, the package header, and
// the offset of every opcode (from the package's first byte, its 4-byte
// header included, as the engine's records count them).
//
// Scopes must balance: FormPackage() aborts on an unbalanced stream unless
// the builder was switched to its malformed mode, which also allows raw
// bytes, zero-length opcodes, another package type and a truncated stream.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"
#include "uefi/HiiIfr.h"

namespace host {

class IfrBuilder;

// The question header of every question opcode.
struct IfrQuestion {
  EFI_STRING_ID Prompt = 0;
  EFI_STRING_ID Help = 0;
  EFI_QUESTION_ID QuestionId = 0;
  EFI_VARSTORE_ID VarStoreId = 0;
  uint16_t VarStoreInfo = 0;  // offset, or name token for name/value
  uint8_t Flags = 0;
};

// A method of a FORM_MAP.
struct IfrFormMapMethod {
  EFI_STRING_ID Title;
  EFI_GUID Guid;
};

// Postfix expression opcodes, appended to the builder's stream.
class IfrExpression {
 public:
  explicit IfrExpression(IfrBuilder &Builder) : B_(Builder) {}
  IfrExpression &Op(uint8_t Opcode);  // any payload-less opcode
  IfrExpression &Uint8(uint8_t Value);
  IfrExpression &Uint16(uint16_t Value);
  IfrExpression &Uint32(uint32_t Value);
  IfrExpression &Uint64(uint64_t Value);
  IfrExpression &True() { return Op(EFI_IFR_TRUE_OP); }
  IfrExpression &False() { return Op(EFI_IFR_FALSE_OP); }
  IfrExpression &EqIdVal(EFI_QUESTION_ID Question, uint16_t Value);
  IfrExpression &EqIdId(EFI_QUESTION_ID First, EFI_QUESTION_ID Second);
  IfrExpression &EqIdValList(EFI_QUESTION_ID Question, std::initializer_list<uint16_t> Values);
  IfrExpression &QuestionRef1(EFI_QUESTION_ID Question);
  // Length 2 without arguments, 4 with a device-path token, 20 with a GUID.
  IfrExpression &QuestionRef3();
  IfrExpression &QuestionRef3(EFI_STRING_ID DevicePath);
  IfrExpression &QuestionRef3(EFI_STRING_ID DevicePath, const EFI_GUID &Formset);
  IfrExpression &RuleRef(uint8_t RuleId);
  IfrExpression &StringRef1(EFI_STRING_ID Token);
  IfrExpression &ToString(uint8_t Format);
  IfrExpression &Find(uint8_t Format);
  IfrExpression &Span(uint8_t Flags);
  IfrExpression &Get(EFI_VARSTORE_ID VarStore, uint16_t Info, uint8_t Type);
  IfrExpression &Set(EFI_VARSTORE_ID VarStore, uint16_t Info, uint8_t Type);
  // Offset of the last opcode emitted.
  size_t Last() const;

 private:
  IfrBuilder &B_;
};

class IfrBuilder {
 public:
  // ---- Framing -------------------------------------------------------------------
  size_t Open(uint8_t Opcode, const std::vector<uint8_t> &Payload = {});
  size_t Leaf(uint8_t Opcode, const std::vector<uint8_t> &Payload = {});
  size_t Close();  // END of the innermost open scope
  size_t Depth() const { return Open_.size(); }
  // Offsets of every opcode emitted, in order.
  const std::vector<size_t> &Offsets() const { return Offsets_; }
  size_t LastOffset() const { return Offsets_.empty() ? 0 : Offsets_.back(); }
  // The form package: header (length, type 2) and the stream.
  std::vector<uint8_t> FormPackage() const;
  size_t FormPackageLength() const { return 4 + Stream_.size(); }

  // ---- Malformed mode ------------------------------------------------------------
  IfrBuilder &Malformed() {
    Malformed_ = true;
    return *this;
  }
  size_t Raw(const std::vector<uint8_t> &Bytes);
  // The package with another type byte.
  std::vector<uint8_t> FormPackageOfType(uint8_t Type) const;
  // The package whose header claims only the first Length bytes (header
  // included): the last opcodes then run past its end.
  std::vector<uint8_t> TruncatedPackage(size_t Length) const;

  // ---- Formset structure ------------------------------------------------------------
  size_t FormSet(const EFI_GUID &Guid, EFI_STRING_ID Title, EFI_STRING_ID Help,
                 std::vector<EFI_GUID> ClassGuids = {gEfiHiiPlatformSetupFormsetGuid});
  size_t Form(EFI_FORM_ID FormId, EFI_STRING_ID Title);
  size_t FormMap(EFI_FORM_ID FormId, const std::vector<IfrFormMapMethod> &Methods);
  size_t ClassGuid(uint16_t Class);
  size_t SubClassGuid(uint16_t SubClass);
  size_t GuidOp(const EFI_GUID &Guid, bool Scope = false);
  size_t DefaultStore(EFI_STRING_ID Name, uint16_t DefaultId);
  size_t Varstore(const EFI_GUID &Guid, EFI_VARSTORE_ID Id, uint16_t Size, const std::string &Name);
  size_t VarstoreNameValue(EFI_VARSTORE_ID Id, const EFI_GUID &Guid);
  size_t VarstoreEfi(EFI_VARSTORE_ID Id, const EFI_GUID &Guid, uint32_t Attributes, uint16_t Size,
                     const std::string &Name);
  // The old 24-byte form without size and name.
  size_t VarstoreEfiOld(EFI_VARSTORE_ID Id, const EFI_GUID &Guid, uint32_t Attributes);
  size_t VarstoreDevice(EFI_STRING_ID DevicePath);

  // ---- Statements and questions -------------------------------------------------------------
  size_t Subtitle(EFI_STRING_ID Prompt, EFI_STRING_ID Help = 0, uint8_t Flags = 0, bool Scope = false);
  size_t Text(EFI_STRING_ID Prompt, EFI_STRING_ID Help = 0, EFI_STRING_ID TextTwo = 0);
  // Size flags 0..3 select 1, 2, 4 or 8 bytes for minimum, maximum and step.
  size_t OneOf(const IfrQuestion &Question, uint8_t DataFlags, uint64_t Minimum = 0, uint64_t Maximum = 0,
               uint64_t Step = 0);
  size_t OneOfOption(EFI_STRING_ID Option, uint8_t Flags, uint8_t Type, uint64_t Value);
  size_t Checkbox(const IfrQuestion &Question, uint8_t Flags, bool Scope = false);
  size_t Numeric(const IfrQuestion &Question, uint8_t DataFlags, uint64_t Minimum, uint64_t Maximum, uint64_t Step,
                 bool Scope = false);
  size_t Password(const IfrQuestion &Question, uint16_t MinSize, uint16_t MaxSize, bool Scope = false);
  size_t String(const IfrQuestion &Question, uint8_t MinSize, uint8_t MaxSize, uint8_t Flags = 0, bool Scope = false);
  size_t OrderedList(const IfrQuestion &Question, uint8_t MaxContainers, uint8_t Flags = 0);
  size_t Date(const IfrQuestion &Question, uint8_t Flags, bool Scope = false);
  size_t Time(const IfrQuestion &Question, uint8_t Flags, bool Scope = false);
  size_t Action(const IfrQuestion &Question, EFI_STRING_ID Config, bool Scope = false);
  size_t ActionShort(const IfrQuestion &Question);
  size_t ResetButton(EFI_STRING_ID Prompt, EFI_STRING_ID Help, uint16_t DefaultId);
  size_t Ref(const IfrQuestion &Question, EFI_FORM_ID FormId);
  size_t Ref2(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target);
  size_t Ref3(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target, const EFI_GUID &Formset);
  size_t Ref4(const IfrQuestion &Question, EFI_FORM_ID FormId, EFI_QUESTION_ID Target, const EFI_GUID &Formset,
              EFI_STRING_ID DevicePath);
  // The 13-byte REF: its target is the question's EFI_HII_REF value.
  size_t Ref5(const IfrQuestion &Question);

  // ---- Conditions, checks and question details -------------------------------------------------
  size_t SuppressIf() { return Open(EFI_IFR_SUPPRESS_IF_OP); }
  size_t GrayOutIf() { return Open(EFI_IFR_GRAY_OUT_IF_OP); }
  size_t DisableIf() { return Open(EFI_IFR_DISABLE_IF_OP); }
  size_t InconsistentIf(EFI_STRING_ID Error);
  size_t NoSubmitIf(EFI_STRING_ID Error);
  size_t Locked() { return Leaf(EFI_IFR_LOCKED_OP); }
  size_t ModalTag() { return Leaf(EFI_IFR_MODAL_TAG_OP); }
  size_t Rule(uint8_t RuleId);
  size_t Refresh(uint8_t Interval);
  size_t RefreshId(const EFI_GUID &Group);
  // A DEFAULT with a constant value of the type's width (or Bytes for a
  // BUFFER or REF).
  size_t Default(uint16_t DefaultId, uint8_t Type, uint64_t Value);
  size_t DefaultBytes(uint16_t DefaultId, uint8_t Type, const std::vector<uint8_t> &Bytes);
  // The scoped 5-byte DEFAULT whose value is a nested VALUE (type OTHER).
  size_t DefaultScoped(uint16_t DefaultId, uint8_t Type = EFI_IFR_TYPE_OTHER);
  size_t Value() { return Open(EFI_IFR_VALUE_OP); }
  size_t Map() { return Open(EFI_IFR_MAP_OP); }
  size_t Read() { return Open(EFI_IFR_READ_OP); }
  size_t Write() { return Open(EFI_IFR_WRITE_OP); }
  IfrExpression Expr() { return IfrExpression(*this); }

  // ---- Packages ------------------------------------------------------------------------------------
  static std::vector<uint8_t> StringPackage(const std::string &Language,
                                            const std::map<EFI_STRING_ID, std::u16string> &Strings);
  static std::vector<uint8_t> PackageList(const EFI_GUID &Guid, const std::vector<std::vector<uint8_t>> &Packages);

 private:
  size_t Emit(uint8_t Opcode, const std::vector<uint8_t> &Payload, bool Scope);
  std::vector<uint8_t> Stream_;
  std::vector<size_t> Offsets_;
  std::vector<uint8_t> Open_;
  bool Malformed_ = false;
};

// Little-endian payload pieces.
void PutU16(std::vector<uint8_t> &Bytes, uint16_t Value);
void PutU32(std::vector<uint8_t> &Bytes, uint32_t Value);
void PutU64(std::vector<uint8_t> &Bytes, uint64_t Value);
void PutGuid(std::vector<uint8_t> &Bytes, const EFI_GUID &Guid);

}  // namespace host
