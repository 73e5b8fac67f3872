// The files stored in the program: the embedded TrueType font under the name
// the font host asks for.  The build takes the font from a font package of
// the build machine (see cmake/GuiResources.cmake and README.md here) and
// includes its bytes as they are.
#include "gui/port/FilePort.h"

#ifndef SETUP_EMBEDDED_FONT
#error "SETUP_EMBEDDED_FONT names the font file to embed (set by the build)"
#endif

#if defined(SETUP_FIRMWARE_BUILD)
#define EMBEDDED_SECTION ".rdata"
#define EMBEDDED_HIDDEN(Symbol) ""
#else
#define EMBEDDED_SECTION ".rodata"
#define EMBEDDED_HIDDEN(Symbol) ".hidden " Symbol "\n"
#endif

__asm__(".section " EMBEDDED_SECTION "\n"
        ".balign 16\n"
        ".globl gEmbeddedFontStart\n" EMBEDDED_HIDDEN("gEmbeddedFontStart")
        "gEmbeddedFontStart:\n"
        ".incbin \"" SETUP_EMBEDDED_FONT "\"\n"
        ".globl gEmbeddedFontEnd\n" EMBEDDED_HIDDEN("gEmbeddedFontEnd")
        "gEmbeddedFontEnd:\n"
        ".byte 0\n"
        ".text\n");

extern "C" const UINT8 gEmbeddedFontStart[];
extern "C" const UINT8 gEmbeddedFontEnd[];

// The size is the distance of the two labels, taken by the image's static
// initializers (they run before the entry uses the table).
const EMBEDDED_FILE EmbeddedFileTable[] = {
    {"DroidSans.ttf", gEmbeddedFontStart, (UINT32)(gEmbeddedFontEnd - gEmbeddedFontStart)},
    {NULL, NULL, 0},
};
