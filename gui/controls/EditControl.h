// The edit control (node type 1006): a one-line entry field for a number
// (signed or unsigned decimal, or hexadecimal; 1, 2, 4 or 8 bytes wide), a
// string or a password.  The field shows its text in a label and edits it
// at the end only; Enter checks a number against the value record's
// minimum, maximum and step, plus and minus step a number, and accepted
// values go to the event handler (event 9).  A click opens the on-screen
// keyboard of the hosted window (gui/controls/FrontEndHooks.h).
//
// Choices fixed here:
// - Two texts: the committed text (the value as set or last accepted) and
//   the edit buffer (maximum length + 1 characters).  A rejected or
//   abandoned edit returns to the committed text.
// - Numbers are held, parsed, stepped and compared in 64 bits of the
//   format's signedness; a text that does not fit 64 bits is out of range,
//   and a step never wraps (plus stops below the maximum, minus above the
//   minimum).  The range alone decides validity: a number's field is as long
//   as the longer of its minimum and maximum (a minus sign counts), so a
//   range with a negative minimum can be typed and stepped.  The value
//   reported is the one aligned to the step, whose text the field shows.
// - Passwords are shown as one '*' per character.  Every buffer that held a
//   password (committed text, edit and mask buffers, the bound data) is
//   wiped before it is freed, on every path; the text is reported on Enter
//   only to the network-settings password item, and only when the event
//   context is a real item.
// - A number that fails on the way out of the field (blur with auto-commit)
//   shows its error box and returns to the committed text, but leaves the
//   focus where the user moved it.
#pragma once

#include "Uefi.h"
#include "gui/controls/EditStep.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_EDIT 1006
#define EDIT_CONTROL_FONT_SIZE 20
#define EDIT_MASK_CHAR u'*'
// A character the password handler answers with one of these is refused.
#define EDIT_REFUSED_CHAR 0x2000
// The item kind of the firmware update's network-settings password.
#define EDIT_NETWORK_PASSWORD_ITEM 0x1003A


class CEditControl : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CEditControl *Create(CWidget *Parent);

  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Reads the display base and the length limits from the value record
  // (set it first).
  VOID SetDisplayFormat(UINT32 Format) override;
  // Rebuilds both texts and the buffers from the value (set the record and
  // the format first).
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return Label != NULL ? Label->GetWidget() : NULL; }
  // Background, text, border and fill colours of the state (border and fill
  // applied even when 0).
  VOID UpdateVisualState() override;

  CHAR16 *CommittedText;
  CHAR16 MaskChar;
  CHAR16 *EditBuffer;
  CHAR16 *MaskBuffer;
  UINT16 Length;
  UINT16 MinimumLength;
  UINT16 MaximumLength;
  UINT8 DisplayBase;
  CTextLabel *Label;
  UINT8 AutoCommit;
  UINT8 Modified;

 protected:
  explicit CEditControl(CWidget *Parent);
  ~CEditControl() override;

 private:
  BOOLEAN IsNumber() const;
  BOOLEAN IsPassword() const;
  // Enter: validates and reports; FALSE (not consumed) without an edit
  // buffer.  Leaving says the focus is moving away.
  BOOLEAN RunEnter(BOOLEAN Leaving);
  VOID EnterNumber(BOOLEAN Leaving);
  VOID RejectNumber(BOOLEAN Leaving);
  BOOLEAN TypeCharacter(UINT32 Action);
  BOOLEAN Backspace();
  VOID StepNumber(BOOLEAN Plus);
  VOID StepString(BOOLEAN Plus);
  // The committed text into the edit buffer, cut to the maximum length.
  VOID RestoreCommitted();
  // Terminates the edit buffer at the length and shows it (masked).
  VOID ShowEditText();
  // Shows Text on the label, or as many mask characters as it has.
  VOID ShowOnLabel(const CHAR16 *Text);
  // Replaces the committed text (the old one wiped and freed).
  VOID ReplaceCommitted(CHAR16 *Text);
  VOID FreeEditBuffers();
  VOID SizeToLabel();
};
