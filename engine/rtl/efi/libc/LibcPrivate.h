// Internals shared by the C runtime's sources.
#pragma once

#include <stdarg.h>
#include <stddef.h>

namespace rtl_libc {

// Runs the formatter, handing the text to Write in chunks; returns the
// length written, or -1 past INT_MAX.
int FormatToWriter(void (*Write)(void *Context, const char *Text, size_t Length), void *Context, const char *Format,
                   va_list Arguments);

// Sends Length bytes of text to the platform's status-code protocol as one
// debug record (nothing when the protocol or the boot services are
// missing).  Kind is EFI_DEBUG_CODE or EFI_ERROR_CODE with its severity.
void ReportText(unsigned int Kind, const char *Text, size_t Length);

}  // namespace rtl_libc
