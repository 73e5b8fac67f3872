// The engine's runtime library: service-table globals, pool memory, memory
// and string basics, device paths, variables, number conversions, the UCS-2
// formatter with its print rules, status names, the hand-off block walk, the
// configuration table and status-code reports.
//
// Buffers returned by these routines are boot-services-data pool memory and
// belong to the caller, who frees them with FreePool.
#pragma once

#include "Uefi.h"

// ---- Service tables (set by the library constructors) ----------------------
extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE *gST;
extern EFI_BOOT_SERVICES *gBS;
extern EFI_RUNTIME_SERVICES *gRT;
// The hand-off block list from the configuration table; NULL when absent.
extern VOID *gHobList;

// ---- Scratch state of the library -----------------------------------------
// 8 KB of boot-services data for short-lived work; NULL when it could not be
// allocated (then gRtlErrorNumber is RTL_ENOMEM).
extern VOID *gScratchPool;
extern UINTN gScratchPoolSize;
extern EFI_STATUS gScratchPoolStatus;
#define RTL_ENOMEM 12
extern INT32 gRtlErrorNumber;
// 32 bytes of runtime-services data for status records.
extern VOID *gRuntimeStatusRecord;

// ---- Pool -------------------------------------------------------------------
VOID *DxeAllocatePool(UINTN Size);
VOID *DxeAllocateZeroPool(UINTN Size);
// FreePool of a block from either allocator; NULL is ignored.
VOID DxeFreePool(VOID *Buffer);

// The library heap (loader data) behind malloc and operator new of the
// class-based code: RtlMalloc does not clear, RtlCalloc and RtlZeroAlloc do.
VOID *RtlMalloc(UINTN Size);
VOID *RtlZeroAlloc(UINTN Size);
VOID *RtlCalloc(UINTN Count, UINTN Size);
VOID *RtlRealloc(VOID *Buffer, UINTN Size);
VOID RtlFree(VOID *Buffer);

// ---- Objects on the library heap ------------------------------------------------
// clang drops the NULL check after a plain `new` (which may not return NULL),
// so product code allocates objects with `new (RtlNoThrow) CThing(...)`: the
// memory comes zero-filled from RtlZeroAlloc and a refused allocation gives
// NULL.  Such objects go back through the class-level operator delete of
// CRtlObject (RtlFree), in both builds.
struct RTL_NOTHROW_TAG {};
inline constexpr RTL_NOTHROW_TAG RtlNoThrow{};
void *operator new(size_t Size, RTL_NOTHROW_TAG) noexcept;
void *operator new[](size_t Size, RTL_NOTHROW_TAG) noexcept;
void operator delete(void *Buffer, RTL_NOTHROW_TAG) noexcept;
void operator delete[](void *Buffer, RTL_NOTHROW_TAG) noexcept;

// Base of the classes whose objects live on the library heap.
struct CRtlObject {
  static void *operator new(size_t Size, RTL_NOTHROW_TAG) noexcept { return RtlZeroAlloc(Size); }
  static void operator delete(void *Buffer) noexcept { RtlFree(Buffer); }
  static void operator delete(void *Buffer, RTL_NOTHROW_TAG) noexcept { RtlFree(Buffer); }
};

// ---- Memory -----------------------------------------------------------------
VOID CopyMem(VOID *Destination, const VOID *Source, UINTN Length);  // overlap-safe
VOID SetMem(VOID *Buffer, UINTN Length, UINT8 Value);
VOID ZeroMem(VOID *Buffer, UINTN Length);
INTN DxeCompareMem(const VOID *A, const VOID *B, UINTN Length);

// ---- Strings ----------------------------------------------------------------
UINTN StrLen(const CHAR16 *String);
UINTN StrSize(const CHAR16 *String);  // bytes, terminator included
INTN StrCmp(const CHAR16 *A, const CHAR16 *B);
UINTN AsciiStrLen(const CHAR8 *String);
INTN AsciiStrCmp(const CHAR8 *A, const CHAR8 *B);
// Skips leading blanks, tabs and zeros and stops at the first non-digit; 0
// without digits; a value past the range gives all ones.
UINTN AsciiStrDecimalToUintn(const CHAR8 *String);

// ---- Device paths -------------------------------------------------------------
UINTN DxeGetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);
EFI_DEVICE_PATH_PROTOCOL *DxeAppendDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                                  const EFI_DEVICE_PATH_PROTOCOL *Node);
EFI_DEVICE_PATH_PROTOCOL *DxeDuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);

// ---- Variables ------------------------------------------------------------------
// GetVariable into *Buffer (*BufferSize bytes); on EFI_BUFFER_TOO_SMALL the old
// buffer is freed and one of the reported size allocated for a second try.
EFI_STATUS DxeGetVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *BufferSize,
                          VOID **Buffer);

// ---- Numbers ----------------------------------------------------------------------
// Digits least significant first; returns the last character written.
CHAR16 *DxeItoa(INT64 Value, CHAR16 *Buffer, UINTN Base, BOOLEAN Is64Bit);
INT32 DxeStrToInt(const CHAR16 *Text, const CHAR16 **End);

// ---- Status names and the formatter ---------------------------------------------------
const CHAR8 *GetStatusName(EFI_STATUS Status);

// Size counts UCS-2 characters, terminator included; 0 sets no limit.
// Returns the characters written without the terminator, or -1 for a NULL
// buffer or format.  Conversions: %% s S a c g G r d i x X p, with an
// optional '0' flag, a width (digits or '*') and 'l' for 64-bit d i x X.
// A NULL string or GUID argument prints "(null)".
INTN DxeVSPrint(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, VA_LIST Args);
// Without a limit: only for pool strings sized in advance for the text.
// Texts from outside go through UnicodeSPrint with the buffer's real size.
INTN EFIAPI DxeSPrint(CHAR16 *Buffer, const CHAR16 *Format, ...);
INTN EFIAPI UnicodeSPrint(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, ...);

// ---- Debug output --------------------------------------------------------------------------
// One line per call as a debug status code (ASCII Format, the print rules
// above, at most 2008 characters); ErrorLevel is not examined.
#define DEBUG_INFO 0x00000040U
#define DEBUG_ERROR 0x80000000U
VOID EFIAPI DebugPrint(UINTN ErrorLevel, const CHAR8 *Format, ...);

// ---- Hand-off blocks and the configuration table --------------------------------------
EFI_STATUS DxeFindNextHob(UINT16 Type, VOID **Hob);
VOID *GetSystemConfigurationTable(const EFI_GUID *Guid);
// The boot mode of the hand-off information table (the list's first block):
// BOOT_ON_FLASH_UPDATE, BOOT_IN_RECOVERY_MODE, ...; 0 without a list.
UINT32 HobBootMode(VOID);

// ---- Status codes ------------------------------------------------------------------------
EFI_STATUS ReportStatusCode(UINT32 Type, UINT32 Value);

// ---- Image start-up ----------------------------------------------------------------------
// Runs the image's static initializers (the .CRT$XCA..XCZ table of the
// Microsoft-ABI image) in order; the image entry calls it once, before any
// C++ object with a constructor is used.  In the host build the loader has
// run them already and the call does nothing.
VOID RunStaticConstructors();
