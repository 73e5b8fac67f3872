// The streams of the C runtime.  There is no file system under the C
// libraries: opening fails with ENOENT, and the three standard streams are
// all there is.  What is written to stdout or stderr goes, a line at a
// time, to the status-code protocol as debug text; stdin is at its end.
#include "include/errno.h"
#include "include/stdio.h"
#include "include/string.h"

#include "LibcPrivate.h"
#include "protocol/StatusCode.h"

// Output to stdout and stderr is gathered into a line buffer in each stream and sent as one report
// per line. Formatted output enters through vfprintf and raw bytes through fwrite, and both end in
// WriteText, which calls FlushLine at a newline or a full buffer. Text without a newline stays
// buffered until more output completes the line or fflush or fclose sends it. The stream functions
// that read or change a stream's state first compare its address with the three static streams, so
// a null or foreign pointer is not dereferenced.
struct __rtl_file {
  int Descriptor;
  bool Error;
  bool EndOfFile;
  size_t Pending;
  // Holds the 255 characters ReportText sends at most, so a full buffer goes out uncut. It has no
  // terminator; Pending gives the length.
  char Line[255];
};

namespace {

// The index equals the descriptor. Only stdin starts with EndOfFile set, and clearerr restores
// that same state.
__rtl_file gStandardStreams[3] = {{0, false, true, 0, {}}, {1, false, false, 0, {}}, {2, false, false, 0, {}}};

bool IsStandard(FILE *File) {
  return File == &gStandardStreams[0] || File == &gStandardStreams[1] || File == &gStandardStreams[2];
}

bool IsOutput(FILE *File) { return File == &gStandardStreams[1] || File == &gStandardStreams[2]; }

void FlushLine(FILE *File) {
  // An empty buffer sends nothing, so blank lines produce no record, and stdin, whose Pending
  // stays 0, can be flushed without effect.
  if (File->Pending != 0) {
    rtl_libc::ReportText(EFI_DEBUG_CODE, File->Line, File->Pending);
    File->Pending = 0;
  }
}

// Matches the writer callback that FormatToWriter takes, with the stream as Context. The newline
// itself is not stored. A line of 300 characters goes out as records of 255 and 45.
void WriteText(void *Context, const char *Text, size_t Length) {
  FILE *File = (FILE *)Context;
  for (size_t Index = 0; Index < Length; Index++) {
    if (Text[Index] == '\n') {
      FlushLine(File);
      continue;
    }
    File->Line[File->Pending++] = Text[Index];
    // Flushing as soon as the buffer fills keeps Pending below 255 between characters, so the
    // store above stays in bounds. A newline right after a full buffer finds Pending at 0 and adds
    // no record.
    if (File->Pending == sizeof File->Line) {
      FlushLine(File);
    }
  }
}

}  // namespace

extern "C" {
FILE *const __rtl_stdin = &gStandardStreams[0];
FILE *const __rtl_stdout = &gStandardStreams[1];
FILE *const __rtl_stderr = &gStandardStreams[2];
}

extern "C" int vfprintf(FILE *File, const char *Format, va_list Arguments) {
  // A rejected stream sets errno but not its Error flag, unlike in fwrite.
  if (!IsOutput(File)) {
    errno = EBADF;
    return -1;
  }
  return rtl_libc::FormatToWriter(WriteText, File, Format, Arguments);
}

extern "C" int fprintf(FILE *File, const char *Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  int Length = vfprintf(File, Format, Arguments);
  va_end(Arguments);
  return Length;
}

extern "C" int vprintf(const char *Format, va_list Arguments) { return vfprintf(stdout, Format, Arguments); }

extern "C" int printf(const char *Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  int Length = vfprintf(stdout, Format, Arguments);
  va_end(Arguments);
  return Length;
}

extern "C" FILE *fopen(const char *Path, const char *Mode) {
  errno = ENOENT;
  return NULL;
}

extern "C" FILE *fdopen(int Descriptor, const char *Mode) {
  errno = EBADF;
  return NULL;
}

extern "C" FILE *freopen(const char *Path, const char *Mode, FILE *File) {
  errno = ENOENT;
  return NULL;
}

extern "C" FILE *tmpfile(void) {
  errno = ENOSYS;
  return NULL;
}

extern "C" int fclose(FILE *File) {
  if (!IsStandard(File)) {
    errno = EBADF;
    return EOF;
  }
  // The stream stays usable afterwards; closing only sends the unfinished line.
  FlushLine(File);
  return 0;
}

// A null stream flushes every output stream.
extern "C" int fflush(FILE *File) {
  if (File == NULL) {
    FlushLine(stdout);
    FlushLine(stderr);
    return 0;
  }
  if (!IsStandard(File)) {
    errno = EBADF;
    return EOF;
  }
  FlushLine(File);
  return 0;
}

extern "C" size_t fread(void *Buffer, size_t Size, size_t Count, FILE *File) {
  // Reading an output stream is an error recorded in its flag, while reading stdin is a plain end
  // of file that leaves errno alone.
  if (!IsStandard(File) || IsOutput(File)) {
    if (IsStandard(File)) {
      File->Error = true;
    }
    errno = EBADF;
    return 0;
  }
  File->EndOfFile = true;
  return 0;
}

extern "C" size_t fwrite(const void *Buffer, size_t Size, size_t Count, FILE *File) {
  if (!IsOutput(File)) {
    if (IsStandard(File)) {
      File->Error = true;
    }
    errno = EBADF;
    return 0;
  }
  WriteText(File, (const char *)Buffer, Size * Count);
  return Count;
}

extern "C" int fseek(FILE *File, long Offset, int Origin) {
  errno = ESPIPE;
  return -1;
}

extern "C" long ftell(FILE *File) {
  errno = ESPIPE;
  return -1;
}

extern "C" void rewind(FILE *File) {}

extern "C" int fgetpos(FILE *File, fpos_t *Position) {
  errno = ESPIPE;
  return -1;
}

extern "C" int fsetpos(FILE *File, const fpos_t *Position) {
  errno = ESPIPE;
  return -1;
}

extern "C" int feof(FILE *File) { return IsStandard(File) && File->EndOfFile; }
// A pointer that is not a standard stream counts as being in error, whereas feof reports 0 for it.
extern "C" int ferror(FILE *File) { return !IsStandard(File) || File->Error; }

extern "C" void clearerr(FILE *File) {
  if (IsStandard(File)) {
    File->Error = false;
    // stdin has no input to return to, so its end-of-file mark survives clearing.
    File->EndOfFile = File == stdin;
  }
}

extern "C" int fileno(FILE *File) {
  if (!IsStandard(File)) {
    errno = EBADF;
    return -1;
  }
  return File->Descriptor;
}

extern "C" int setvbuf(FILE *File, char *Buffer, int Mode, size_t Size) { return 0; }
extern "C" void setbuf(FILE *File, char *Buffer) {}

extern "C" int fgetc(FILE *File) {
  if (IsStandard(File) && File == stdin) {
    File->EndOfFile = true;
  }
  return EOF;
}

extern "C" int getc(FILE *File) { return fgetc(File); }
extern "C" int getchar(void) { return fgetc(stdin); }
extern "C" int ungetc(int Character, FILE *File) { return EOF; }

extern "C" char *fgets(char *Buffer, int Size, FILE *File) {
  fgetc(File);
  return NULL;
}

extern "C" int fputc(int Character, FILE *File) {
  char Byte = (char)Character;
  // The unsigned cast keeps byte 0xFF apart from EOF: it returns 255, not -1.
  return fwrite(&Byte, 1, 1, File) == 1 ? (unsigned char)Byte : EOF;
}

extern "C" int putc(int Character, FILE *File) { return fputc(Character, File); }
extern "C" int putchar(int Character) { return fputc(Character, stdout); }

extern "C" int fputs(const char *Text, FILE *File) {
  size_t Length = strlen(Text);
  return fwrite(Text, 1, Length, File) == Length ? 0 : EOF;
}

extern "C" int puts(const char *Text) {
  if (fputs(Text, stdout) == EOF) {
    return EOF;
  }
  // The newline flushes the text just buffered, so each successful call ends its line.
  return fputc('\n', stdout) == EOF ? EOF : 0;
}

extern "C" void perror(const char *Text) {
  if (Text != NULL && *Text != '\0') {
    fprintf(stderr, "%s: %s\n", Text, strerror(errno));
  } else {
    fprintf(stderr, "%s\n", strerror(errno));
  }
}

extern "C" int remove(const char *Path) {
  errno = ENOENT;
  return -1;
}

extern "C" int rename(const char *From, const char *To) {
  errno = ENOENT;
  return -1;
}
