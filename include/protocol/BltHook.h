// BltHookProtocol: another driver of the platform (an on-screen keyboard, for
// instance) that draws its own small screen and takes pointer input while
// the graphical setup runs.  The setup shows that screen in a window of its
// own and tells the driver where the window lies; the driver draws through a
// graphics output the setup hands it and reads the pointer through a
// pointer interface the setup hands it.
//
// The interface is counted in 64-bit words from its start; only the members
// this program uses have types, the others keep the offsets.  Sizes and the
// origin are screen pixels; the origin is passed top (y) before left (x).
#pragma once

#include "uefi/UefiBaseType.h"

struct BLT_HOOK_PROTOCOL;
struct EFI_GRAPHICS_OUTPUT_PROTOCOL;

typedef EFI_STATUS(EFIAPI *BLT_HOOK_CALL)(BLT_HOOK_PROTOCOL *This);
// Mode 1: numeric pad, 3: full keyboard, 0: none (hidden).
typedef EFI_STATUS(EFIAPI *BLT_HOOK_SET_MODE)(BLT_HOOK_PROTOCOL *This, UINTN Mode);
typedef EFI_STATUS(EFIAPI *BLT_HOOK_GET_SIZE)(BLT_HOOK_PROTOCOL *This, UINT32 *Width, UINT32 *Height);
typedef EFI_STATUS(EFIAPI *BLT_HOOK_SET_ORIGIN)(BLT_HOOK_PROTOCOL *This, UINTN Reserved, UINT32 Top, UINT32 Left);
typedef EFI_STATUS(EFIAPI *BLT_HOOK_GET_ORIGIN)(BLT_HOOK_PROTOCOL *This, UINTN Reserved, UINT32 *Top, UINT32 *Left);
// Gives (or, with NULL, takes back) the substitute pointer interface.
typedef EFI_STATUS(EFIAPI *BLT_HOOK_SET_POINTER)(BLT_HOOK_PROTOCOL *This, VOID *Pointer);
// Gives (or, with NULL and FALSE, takes back) the substitute graphics output.
typedef EFI_STATUS(EFIAPI *BLT_HOOK_SET_GRAPHICS)(BLT_HOOK_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop,
                                                  BOOLEAN Enable);
// Copies the hosted screen into Buffer: width x height pixels of 4 bytes,
// as GetSize reports them.  The caller's buffer must hold that many.
typedef EFI_STATUS(EFIAPI *BLT_HOOK_COPY_SCREEN)(BLT_HOOK_PROTOCOL *This, VOID *Buffer);

struct BLT_HOOK_PROTOCOL {
  BLT_HOOK_CALL Start;             // word 0
  VOID *Reserved1[2];              // words 1, 2
  BLT_HOOK_CALL Resume;            // word 3
  BLT_HOOK_CALL Pause;             // word 4
  VOID *Reserved5[2];              // words 5, 6
  BLT_HOOK_SET_MODE SetMode;       // word 7
  BLT_HOOK_GET_SIZE GetSize;       // word 8
  BLT_HOOK_SET_ORIGIN SetOrigin;   // word 9
  BLT_HOOK_GET_ORIGIN GetOrigin;   // word 10
  BLT_HOOK_SET_POINTER SetPointer; // word 11
  UINT8 Active;                    // word 12: non-zero while the driver is shown and drawing
  UINT8 Reserved12[7];
  BLT_HOOK_CALL Stop;              // word 13
  BLT_HOOK_SET_GRAPHICS SetGraphics;  // word 14
  VOID *Reserved15;                // word 15
  BLT_HOOK_COPY_SCREEN CopyScreen; // word 16
};
static_assert(offsetof(BLT_HOOK_PROTOCOL, Resume) == 0x18, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, Pause) == 0x20, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, SetMode) == 0x38, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, GetSize) == 8 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, SetOrigin) == 9 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, GetOrigin) == 10 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, SetPointer) == 11 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, Active) == 0x60, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, Stop) == 13 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, SetGraphics) == 14 * 8, "BLT hook layout");
static_assert(offsetof(BLT_HOOK_PROTOCOL, CopyScreen) == 16 * 8, "BLT hook layout");

#define BLT_HOOK_MODE_NONE 0
#define BLT_HOOK_MODE_NUMERIC 1
#define BLT_HOOK_MODE_FULL 3

inline constexpr EFI_GUID gBltHookProtocolGuid = {
    0x96FD60F3, 0x0BC8, 0x4A11, {0x84, 0xF1, 0x2E, 0xB1, 0xCB, 0x5B, 0xA5, 0xA3}};
