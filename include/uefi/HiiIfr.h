// IFR: the opcodes of form packages, their value types and flags, and the
// GUIDs that formsets, form maps and extension opcodes carry.
//
// Every opcode starts with a 2-byte header: the opcode, then a byte whose low
// 7 bits are the opcode's length (header included) and whose bit 7 says that
// the opcode opens a scope, closed by an END opcode.  Fields are read from
// the opcode's bytes at fixed offsets, unaligned and little-endian.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/Hii.h"

// ---- Opcode header ------------------------------------------------------------
#define IFR_LENGTH_MASK 0x7F
#define IFR_SCOPE_BIT 0x80
#define IFR_HEADER_SIZE 2

// ---- Statements, questions and structure ----------------------------------------
#define EFI_IFR_FORM_OP 0x01
#define EFI_IFR_SUBTITLE_OP 0x02
#define EFI_IFR_TEXT_OP 0x03
#define EFI_IFR_IMAGE_OP 0x04
#define EFI_IFR_ONE_OF_OP 0x05
#define EFI_IFR_CHECKBOX_OP 0x06
#define EFI_IFR_NUMERIC_OP 0x07
#define EFI_IFR_PASSWORD_OP 0x08
#define EFI_IFR_ONE_OF_OPTION_OP 0x09
#define EFI_IFR_SUPPRESS_IF_OP 0x0A
#define EFI_IFR_LOCKED_OP 0x0B
#define EFI_IFR_ACTION_OP 0x0C
#define EFI_IFR_RESET_BUTTON_OP 0x0D
#define EFI_IFR_FORM_SET_OP 0x0E
#define EFI_IFR_REF_OP 0x0F
#define EFI_IFR_NO_SUBMIT_IF_OP 0x10
#define EFI_IFR_INCONSISTENT_IF_OP 0x11
#define EFI_IFR_RULE_OP 0x18
#define EFI_IFR_GRAY_OUT_IF_OP 0x19
#define EFI_IFR_DATE_OP 0x1A
#define EFI_IFR_TIME_OP 0x1B
#define EFI_IFR_STRING_OP 0x1C
#define EFI_IFR_REFRESH_OP 0x1D
#define EFI_IFR_DISABLE_IF_OP 0x1E
#define EFI_IFR_MAP_OP 0x22
#define EFI_IFR_ORDERED_LIST_OP 0x23
#define EFI_IFR_VARSTORE_OP 0x24
#define EFI_IFR_VARSTORE_NAME_VALUE_OP 0x25
#define EFI_IFR_VARSTORE_EFI_OP 0x26
#define EFI_IFR_VARSTORE_DEVICE_OP 0x27
#define EFI_IFR_END_OP 0x29
#define EFI_IFR_READ_OP 0x2D
#define EFI_IFR_WRITE_OP 0x2E
#define EFI_IFR_VALUE_OP 0x5A
#define EFI_IFR_DEFAULT_OP 0x5B
#define EFI_IFR_DEFAULTSTORE_OP 0x5C
#define EFI_IFR_FORM_MAP_OP 0x5D
#define EFI_IFR_GUID_OP 0x5F
#define EFI_IFR_SECURITY_OP 0x60
#define EFI_IFR_MODAL_TAG_OP 0x61
#define EFI_IFR_REFRESH_ID_OP 0x62
#define EFI_IFR_WARNING_IF_OP 0x63

// ---- Expressions ---------------------------------------------------------------------
#define EFI_IFR_EQ_ID_VAL_OP 0x12
#define EFI_IFR_EQ_ID_ID_OP 0x13
#define EFI_IFR_EQ_ID_VAL_LIST_OP 0x14
#define EFI_IFR_AND_OP 0x15
#define EFI_IFR_OR_OP 0x16
#define EFI_IFR_NOT_OP 0x17
#define EFI_IFR_TO_LOWER_OP 0x20
#define EFI_IFR_TO_UPPER_OP 0x21
#define EFI_IFR_VERSION_OP 0x28
#define EFI_IFR_MATCH_OP 0x2A
#define EFI_IFR_GET_OP 0x2B
#define EFI_IFR_SET_OP 0x2C
#define EFI_IFR_EQUAL_OP 0x2F
#define EFI_IFR_NOT_EQUAL_OP 0x30
#define EFI_IFR_GREATER_THAN_OP 0x31
#define EFI_IFR_GREATER_EQUAL_OP 0x32
#define EFI_IFR_LESS_THAN_OP 0x33
#define EFI_IFR_LESS_EQUAL_OP 0x34
#define EFI_IFR_BITWISE_AND_OP 0x35
#define EFI_IFR_BITWISE_OR_OP 0x36
#define EFI_IFR_BITWISE_NOT_OP 0x37
#define EFI_IFR_SHIFT_LEFT_OP 0x38
#define EFI_IFR_SHIFT_RIGHT_OP 0x39
#define EFI_IFR_ADD_OP 0x3A
#define EFI_IFR_SUBTRACT_OP 0x3B
#define EFI_IFR_MULTIPLY_OP 0x3C
#define EFI_IFR_DIVIDE_OP 0x3D
#define EFI_IFR_MODULO_OP 0x3E
#define EFI_IFR_RULE_REF_OP 0x3F
#define EFI_IFR_QUESTION_REF1_OP 0x40
#define EFI_IFR_QUESTION_REF2_OP 0x41
#define EFI_IFR_UINT8_OP 0x42
#define EFI_IFR_UINT16_OP 0x43
#define EFI_IFR_UINT32_OP 0x44
#define EFI_IFR_UINT64_OP 0x45
#define EFI_IFR_TRUE_OP 0x46
#define EFI_IFR_FALSE_OP 0x47
#define EFI_IFR_TO_UINT_OP 0x48
#define EFI_IFR_TO_STRING_OP 0x49
#define EFI_IFR_TO_BOOLEAN_OP 0x4A
#define EFI_IFR_MID_OP 0x4B
#define EFI_IFR_FIND_OP 0x4C
#define EFI_IFR_TOKEN_OP 0x4D
#define EFI_IFR_STRING_REF1_OP 0x4E
#define EFI_IFR_STRING_REF2_OP 0x4F
#define EFI_IFR_CONDITIONAL_OP 0x50
#define EFI_IFR_QUESTION_REF3_OP 0x51
#define EFI_IFR_ZERO_OP 0x52
#define EFI_IFR_ONE_OP 0x53
#define EFI_IFR_ONES_OP 0x54
#define EFI_IFR_UNDEFINED_OP 0x55
#define EFI_IFR_LENGTH_OP 0x56
#define EFI_IFR_DUP_OP 0x57
#define EFI_IFR_THIS_OP 0x58
#define EFI_IFR_SPAN_OP 0x59
#define EFI_IFR_CATENATE_OP 0x5E

// ---- Value types (ONE_OF_OPTION, DEFAULT and the evaluator's cells) -----------------------
#define EFI_IFR_TYPE_NUM_SIZE_8 0x00
#define EFI_IFR_TYPE_NUM_SIZE_16 0x01
#define EFI_IFR_TYPE_NUM_SIZE_32 0x02
#define EFI_IFR_TYPE_NUM_SIZE_64 0x03
#define EFI_IFR_TYPE_BOOLEAN 0x04
#define EFI_IFR_TYPE_TIME 0x05
#define EFI_IFR_TYPE_DATE 0x06
#define EFI_IFR_TYPE_STRING 0x07
#define EFI_IFR_TYPE_OTHER 0x08
#define EFI_IFR_TYPE_UNDEFINED 0x09
#define EFI_IFR_TYPE_ACTION 0x0A
#define EFI_IFR_TYPE_BUFFER 0x0B
#define EFI_IFR_TYPE_REF 0x0C

// ---- Flags --------------------------------------------------------------------------------------
// Question header flags (byte 12 of a question).
#define EFI_IFR_FLAG_READ_ONLY 0x01
#define EFI_IFR_FLAG_CALLBACK 0x04
#define EFI_IFR_FLAG_RESET_REQUIRED 0x10
// ONE_OF and NUMERIC data flags (byte 13): the size in bits 0-1.
#define EFI_IFR_NUMERIC_SIZE 0x03
// ONE_OF_OPTION flags (byte 4).
#define EFI_IFR_OPTION_DEFAULT 0x10
#define EFI_IFR_OPTION_DEFAULT_MFG 0x20
// CHECKBOX flags (byte 13).
#define EFI_IFR_CHECKBOX_DEFAULT 0x01
#define EFI_IFR_CHECKBOX_DEFAULT_MFG 0x02
// DATE and TIME flags (byte 13): where the value is kept.
#define EFI_QF_DATE_STORAGE 0x30
#define QF_DATE_STORAGE_NORMAL 0x00
#define QF_DATE_STORAGE_TIME 0x10
#define QF_DATE_STORAGE_WAKEUP 0x20
// GUID extension opcodes: ExtendOp at byte 18.
#define EFI_IFR_EXTEND_OP_CLASS 0x03
#define EFI_IFR_EXTEND_OP_SUBCLASS 0x04
// Inside a question's scope: the control's extension key (u16 at byte 19).
#define EFI_IFR_EXTEND_OP_CONTROL_KEY 0x04

// ---- Fixed offsets inside opcodes ---------------------------------------------------------------
#define IFR_QUESTION_PROMPT 2
#define IFR_QUESTION_HELP 4
#define IFR_QUESTION_ID 6
#define IFR_QUESTION_VARSTORE_ID 8
#define IFR_QUESTION_VARSTORE_INFO 10
#define IFR_QUESTION_FLAGS 12
#define IFR_QUESTION_HEADER_END 13
#define IFR_FORM_SET_CLASS_GUIDS 23

// ---- Default stores ---------------------------------------------------------------------------------
#define EFI_HII_DEFAULT_CLASS_STANDARD 0x0000
#define EFI_HII_DEFAULT_CLASS_MANUFACTURING 0x0001

// ---- GUIDs --------------------------------------------------------------------------------------------
inline constexpr EFI_GUID gEfiHiiPlatformSetupFormsetGuid = {
    0x93039971, 0x8545, 0x4B04, {0xB4, 0x5E, 0x32, 0xEB, 0x83, 0x26, 0x04, 0x0E}};
inline constexpr EFI_GUID gEfiHiiDriverHealthFormsetGuid = {
    0xF22FC20C, 0x8CF4, 0x45EB, {0x8E, 0x06, 0xAD, 0x4E, 0x50, 0xB9, 0x5D, 0xD3}};
inline constexpr EFI_GUID gEfiHiiUserCredentialFormsetGuid = {
    0x337F4407, 0x5AEE, 0x4B83, {0xB2, 0xA7, 0x4E, 0xAD, 0xCA, 0x30, 0x88, 0xCD}};
inline constexpr EFI_GUID gEfiHiiStandardFormGuid = {
    0x3BD2F4EC, 0xE524, 0x46E4, {0xA9, 0xD8, 0x51, 0x01, 0x17, 0x42, 0x55, 0x62}};
// The vendor GUID of the class and subclass extension opcodes (not compared).
inline constexpr EFI_GUID gIfrClassExtensionGuid = {
    0x0F0B1735, 0x87A0, 0x4193, {0xB2, 0x66, 0x53, 0x8C, 0x38, 0xAF, 0x48, 0xCE}};
// A CHECKBOX whose scope holds a GUID opcode with this GUID is drawn by the
// front end's own widget.
inline constexpr EFI_GUID gIfrControlExtensionGuid = {
    0x7FDE1BF0, 0xD936, 0x4E50, {0xAE, 0xF6, 0x56, 0xA1, 0x6D, 0x46, 0x1C, 0xB6}};

// ---- Readers --------------------------------------------------------------------------------------------
inline UINT8 IfrLength(const UINT8 *Opcode) { return (UINT8)(Opcode[1] & IFR_LENGTH_MASK); }
inline bool IfrHasScope(const UINT8 *Opcode) { return (Opcode[1] & IFR_SCOPE_BIT) != 0; }
inline UINT16 IfrRead16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | (Bytes[1] << 8)); }
inline UINT32 IfrRead32(const UINT8 *Bytes) {
  return (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16) | ((UINT32)Bytes[3] << 24);
}
inline UINT64 IfrRead64(const UINT8 *Bytes) {
  return (UINT64)IfrRead32(Bytes) | ((UINT64)IfrRead32(Bytes + 4) << 32);
}

// A u16 field, or 0 when the opcode is too short to hold it.
inline UINT16 IfrField16(const UINT8 *Opcode, UINTN Offset) {
  return IfrLength(Opcode) >= Offset + 2 ? IfrRead16(Opcode + Offset) : 0;
}

// A field of Size bytes (1, 2, 4 or 8), or 0 when it lies past the opcode.
inline UINT64 IfrFieldOfSize(const UINT8 *Opcode, UINTN Offset, UINTN Size) {
  if (IfrLength(Opcode) < Offset + Size) {
    return 0;
  }
  switch (Size) {
    case 1:
      return Opcode[Offset];
    case 2:
      return IfrRead16(Opcode + Offset);
    case 4:
      return IfrRead32(Opcode + Offset);
    default:
      return IfrRead64(Opcode + Offset);
  }
}

// The question opcodes: they carry a question header (Help at offset 4,
// QuestionId at 6).
inline bool IfrIsQuestionOpcode(UINT8 Opcode) {
  switch (Opcode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}
