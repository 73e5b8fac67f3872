// A small driver image for the image tests: a shared library of its own, so
// that its address range is apart from the test program and the platform.
// Built like the driver (no exceptions, unwind tables).
#pragma once

#include "Uefi.h"

// Protocols the failing entry leaves behind.
inline constexpr EFI_GUID kTestImageProtocolGuid = {
    0x4B7E2C10, 0x91A3, 0x4F5D, {0x8E, 0x21, 0x6A, 0x0C, 0x55, 0x3D, 0xB2, 0x71}};
inline constexpr EFI_GUID kTestImagePoolProtocolGuid = {
    0x4B7E2C11, 0x91A3, 0x4F5D, {0x8E, 0x21, 0x6A, 0x0C, 0x55, 0x3D, 0xB2, 0x71}};
inline constexpr EFI_GUID kTestImageTableGuid = {
    0x4B7E2C12, 0x91A3, 0x4F5D, {0x8E, 0x21, 0x6A, 0x0C, 0x55, 0x3D, 0xB2, 0x71}};

extern "C" {

// Installs a protocol whose interface is a static of the image, a protocol
// whose interface is a pool block holding a function of the image, a
// configuration table of the image, an event with the image's notify
// function and context and an HII package notification; then fails with
// EFI_DEVICE_ERROR, leaving all of them behind.
EFI_STATUS EFIAPI TestImageLeakyEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Takes down what TestImageLeakyEntry left.
void TestImageCleanUp(EFI_SYSTEM_TABLE *SystemTable);

// Fails with EFI_UNSUPPORTED and leaves nothing.
EFI_STATUS EFIAPI TestImageCleanFailingEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Succeeds and leaves nothing.
EFI_STATUS EFIAPI TestImageResidentEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Calls Exit (EFI_ABORTED) from two frames down; returns EFI_SUCCESS only
// when Exit returns.
EFI_STATUS EFIAPI TestImageExitingEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// An object of the image's data.
const void *TestImageData();

// Set when code after Exit ran.
extern bool gTestImagePassedExit;
}
