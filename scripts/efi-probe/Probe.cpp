// The probe's checks: one pass over the third-party libraries and the C
// runtime under them, each result written as a line of text.  The same
// source is built twice, for the host against Debian's libraries and the C
// library, and for the firmware target against the firmware build's
// libraries and C runtime; the two outputs must be the same, byte for byte.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <lzma/LzmaDec.h>
#include <math.h>
#include <png.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "ProbeData.h"
#include "engine/rtl/Puff.h"

// The embedded font (by the build's assembler) and the output line sink
// (by each build's main).
extern "C" const unsigned char gProbeFontStart[], gProbeFontEnd[];
void ProbeEmit(const char *Text);
int RunProbe();

namespace {

void Say(const char *Format, ...) {
  char Line[512];
  va_list Arguments;
  va_start(Arguments, Format);
  vsnprintf(Line, sizeof Line, Format, Arguments);
  va_end(Arguments);
  ProbeEmit(Line);
}

unsigned Checksum(const unsigned char *Bytes, size_t Length) {
  unsigned Sum = 0;
  for (size_t Index = 0; Index < Length; Index++) {
    Sum = Sum * 31 + Bytes[Index];
  }
  return Sum;
}

jmp_buf gJump;

__attribute__((noinline)) void JumpFromDepth(int Depth) {
  if (Depth == 0) {
    longjmp(gJump, 42);
  }
  JumpFromDepth(Depth - 1);
}

void *LzmaAllocate(void *, size_t Size) { return malloc(Size); }
void LzmaFree(void *, void *Block) { free(Block); }

void ProbeRuntime() {
  Say("printf [%8.3f] [%-6d] [%x] [%s] [%g] [%e] [%.17g] [%5.1s]\n", M_PI, -42, 0xBEEFu, "str", 1e-5, 6.02e23, 0.1,
      "xyz");
  Say("math sin %.17g cos %.17g tan %.17g atan2 %.17g exp %.17g log %.17g pow %.17g hypot %.17g fmod %.17g\n",
      sin(1.0), cos(1e10), tan(0.5), atan2(-1.0, -2.0), exp(3.5), log(7.0), pow(2.5, 3.3), hypot(3e200, 4e200),
      fmod(10.5, 3.0));
  Say("strtod %.17g %.17g strtol %ld qsort", strtod("1.7976931348623157e308", NULL), strtod("0x1.8p-3", NULL),
      strtol("-2147483648", NULL, 10));
  int Values[9] = {5, 3, 9, 1, 7, 2, 8, 6, 4};
  qsort(Values, 9, sizeof(int), [](const void *A, const void *B) { return *(const int *)A - *(const int *)B; });
  for (int Value : Values) {
    Say(" %d", Value);
  }
  Say("\n");
  volatile int Returns = 0;
  int Result = setjmp(gJump);
  Returns = Returns + 1;
  if (Result == 0) {
    JumpFromDepth(10);
  }
  Say("setjmp %d after %d returns\n", Result, (int)Returns);
}

void ProbeDecoders() {
  static unsigned char Out[20000];
  z_stream Stream;
  memset(&Stream, 0, sizeof Stream);
  inflateInit2(&Stream, -15);
  Stream.next_in = (Bytef *)kDeflated;
  Stream.avail_in = sizeof kDeflated;
  Stream.next_out = Out;
  Stream.avail_out = sizeof Out;
  int Status = inflate(&Stream, Z_FINISH);
  Say("inflate %d %lu same %d crc %08lx\n", Status, (unsigned long)Stream.total_out,
      Stream.total_out == sizeof kText && memcmp(Out, kText, sizeof kText) == 0,
      (unsigned long)crc32(0, Out, (uInt)Stream.total_out));
  inflateEnd(&Stream);

  UINTN OutLength = sizeof Out, InLength = sizeof kDeflated;
  Status = puff(Out, &OutLength, kDeflated, &InLength);
  Say("puff %d %u same %d\n", Status, (unsigned)OutLength, OutLength == sizeof kText && memcmp(Out, kText, sizeof kText) == 0);

  // LZMA-alone: 5 bytes of properties, 8 of size, then the stream.
  ISzAlloc Allocator = {LzmaAllocate, LzmaFree};
  SizeT DestinationLength = sizeof Out, SourceLength = sizeof kLzmaAlone - 13;
  ELzmaStatus LzmaStatus;
  Status = LzmaDecode(Out, &DestinationLength, kLzmaAlone + 13, &SourceLength, kLzmaAlone, 5, LZMA_FINISH_ANY,
                      &LzmaStatus, &Allocator);
  Say("lzma %d %u same %d\n", Status, (unsigned)DestinationLength,
      DestinationLength == sizeof kText && memcmp(Out, kText, sizeof kText) == 0);

  png_image Image;
  memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  unsigned char Pixels[16 * 12 * 4];
  int Ok = png_image_begin_read_from_memory(&Image, kPng, sizeof kPng);
  Image.format = PNG_FORMAT_BGRA;
  Ok = Ok && png_image_finish_read(&Image, NULL, Pixels, 0, NULL);
  Say("png %d %ux%u sum %08x\n", Ok, Image.width, Image.height, Checksum(Pixels, sizeof Pixels));

  // A damaged chunk: libpng's error path (its longjmp) ends the read.
  static unsigned char Broken[sizeof kPng];
  memcpy(Broken, kPng, sizeof kPng);
  Broken[40] ^= 0xFF;
  memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Ok = png_image_begin_read_from_memory(&Image, Broken, sizeof Broken);
  if (Ok) {
    Image.format = PNG_FORMAT_BGRA;
    Ok = png_image_finish_read(&Image, NULL, Pixels, 0, NULL);
  }
  Say("png-broken %d message \"%s\"\n", Ok, Image.message);
  png_image_free(&Image);
}

void ProbeDrawing() {
  FT_Library Library;
  FT_Face Face;
  int Error = FT_Init_FreeType(&Library);
  if (Error == 0) {
    Error = FT_New_Memory_Face(Library, gProbeFontStart, (FT_Long)(gProbeFontEnd - gProbeFontStart), 0, &Face);
  }
  if (Error != 0) {
    Say("freetype error %d\n", Error);
    return;
  }
  Say("freetype family %s glyphs %ld\n", Face->family_name, (long)Face->num_glyphs);
  FT_Set_Pixel_Sizes(Face, 0, 24);
  FT_Load_Char(Face, 'g', FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
  FT_Bitmap &Bitmap = Face->glyph->bitmap;
  Say("glyph g advance %ld bitmap %ux%u sum %08x\n", (long)Face->glyph->advance.x, Bitmap.width, Bitmap.rows,
      Checksum(Bitmap.buffer, (size_t)Bitmap.pitch * Bitmap.rows));

  cairo_surface_t *Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 64);
  cairo_t *Cairo = cairo_create(Surface);
  cairo_set_source_rgb(Cairo, 1, 1, 1);
  cairo_paint(Cairo);
  cairo_pattern_t *Gradient = cairo_pattern_create_linear(0, 0, 96, 64);
  cairo_pattern_add_color_stop_rgb(Gradient, 0, 0.9, 0.1, 0.1);
  cairo_pattern_add_color_stop_rgb(Gradient, 1, 0.1, 0.1, 0.9);
  cairo_set_source(Cairo, Gradient);
  cairo_rectangle(Cairo, 4, 4, 40, 30);
  cairo_fill(Cairo);
  cairo_set_source_rgba(Cairo, 0, 0.5, 0, 0.7);
  cairo_arc(Cairo, 60, 30, 20, 0, 2 * M_PI);
  cairo_set_line_width(Cairo, 3);
  cairo_stroke(Cairo);
  cairo_font_face_t *FontFace = cairo_ft_font_face_create_for_ft_face(Face, FT_LOAD_TARGET_LIGHT);
  cairo_set_font_face(Cairo, FontFace);
  cairo_set_font_size(Cairo, 14);
  cairo_set_source_rgb(Cairo, 0, 0, 0);
  cairo_move_to(Cairo, 5, 55);
  cairo_show_text(Cairo, "Setup");
  cairo_text_extents_t Extents;
  cairo_text_extents(Cairo, "Setup", &Extents);
  cairo_surface_flush(Surface);
  Say("cairo status %d text width %.3f sum %08x\n", cairo_status(Cairo), Extents.x_advance,
      Checksum(cairo_image_surface_get_data(Surface), (size_t)cairo_image_surface_get_stride(Surface) * 64));
  cairo_destroy(Cairo);
  cairo_pattern_destroy(Gradient);
  cairo_surface_destroy(Surface);
  cairo_font_face_destroy(FontFace);
}

}  // namespace

int RunProbe() {
  ProbeRuntime();
  ProbeDecoders();
  ProbeDrawing();
  return 0;
}
