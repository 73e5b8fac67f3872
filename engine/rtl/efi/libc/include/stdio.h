/* Formatted output into memory.  There are no files: opening one fails
 * with ENOENT.  Text written to stdout or stderr goes to the platform's
 * status-code protocol as debug text; stdin is always at its end. */
#ifndef RTL_LIBC_STDIO_H
#define RTL_LIBC_STDIO_H

#include <stdarg.h>
#include "_libc.h"

/* Declares the standard I/O interface for libraries that expect one, although only memory
   formatting and the standard output streams have anything behind them. FILE is left incomplete
   here, so callers can hold and pass pointers but cannot allocate or look inside a stream. The
   usual stream names are macros over three constant pointers, which are the streams a caller can
   start from. File calls stay declared so that library code using them still compiles and links,
   and takes its own error path. */
typedef struct __rtl_file FILE;
typedef long long fpos_t;

#define EOF (-1)
#define BUFSIZ 512
#define FILENAME_MAX 260
/* Equals the number of standard streams declared below. */
#define FOPEN_MAX 3
#define L_tmpnam 16
#define TMP_MAX 0
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2

LIBC_BEGIN

extern FILE *const __rtl_stdin LIBC_SYMBOL(__rtl_stdin);
extern FILE *const __rtl_stdout LIBC_SYMBOL(__rtl_stdout);
extern FILE *const __rtl_stderr LIBC_SYMBOL(__rtl_stderr);
#define stdin __rtl_stdin
#define stdout __rtl_stdout
#define stderr __rtl_stderr

/* Returns the length the whole text needs without its NUL, so a result of Size or more means it
   was cut: "12345" with Size 4 stores "123" and returns 5. */
int vsnprintf(char *Buffer, size_t Size, const char *Format, va_list Arguments) LIBC_SYMBOL(vsnprintf);
int snprintf(char *Buffer, size_t Size, const char *Format, ...) LIBC_SYMBOL(snprintf);
/* Has no size to check against; the caller must provide room for the longest result and its NUL. */
int vsprintf(char *Buffer, const char *Format, va_list Arguments) LIBC_SYMBOL(vsprintf);
int sprintf(char *Buffer, const char *Format, ...) LIBC_SYMBOL(sprintf);
int vfprintf(FILE *File, const char *Format, va_list Arguments) LIBC_SYMBOL(vfprintf);
int fprintf(FILE *File, const char *Format, ...) LIBC_SYMBOL(fprintf);
int vprintf(const char *Format, va_list Arguments) LIBC_SYMBOL(vprintf);
int printf(const char *Format, ...) LIBC_SYMBOL(printf);

FILE *fopen(const char *Path, const char *Mode) LIBC_SYMBOL(fopen);
FILE *fdopen(int Descriptor, const char *Mode) LIBC_SYMBOL(fdopen);
FILE *freopen(const char *Path, const char *Mode, FILE *File) LIBC_SYMBOL(freopen);
FILE *tmpfile(void) LIBC_SYMBOL(tmpfile);
int fclose(FILE *File) LIBC_SYMBOL(fclose);
int fflush(FILE *File) LIBC_SYMBOL(fflush);
/* Counts whole items, not bytes, so compare the result with Count. */
size_t fread(void *Buffer, size_t Size, size_t Count, FILE *File) LIBC_SYMBOL(fread);
size_t fwrite(const void *Buffer, size_t Size, size_t Count, FILE *File) LIBC_SYMBOL(fwrite);
int fseek(FILE *File, long Offset, int Origin) LIBC_SYMBOL(fseek);
long ftell(FILE *File) LIBC_SYMBOL(ftell);
void rewind(FILE *File) LIBC_SYMBOL(rewind);
int fgetpos(FILE *File, fpos_t *Position) LIBC_SYMBOL(fgetpos);
int fsetpos(FILE *File, const fpos_t *Position) LIBC_SYMBOL(fsetpos);
int feof(FILE *File) LIBC_SYMBOL(feof);
int ferror(FILE *File) LIBC_SYMBOL(ferror);
void clearerr(FILE *File) LIBC_SYMBOL(clearerr);
int fileno(FILE *File) LIBC_SYMBOL(fileno);
int setvbuf(FILE *File, char *Buffer, int Mode, size_t Size) LIBC_SYMBOL(setvbuf);
void setbuf(FILE *File, char *Buffer) LIBC_SYMBOL(setbuf);
/* The int result keeps EOF (-1) distinct from the byte 0xFF, which is returned as 255; storing it
   in a char first loses that difference. */
int fgetc(FILE *File) LIBC_SYMBOL(fgetc);
int getc(FILE *File) LIBC_SYMBOL(getc);
int getchar(void) LIBC_SYMBOL(getchar);
int ungetc(int Character, FILE *File) LIBC_SYMBOL(ungetc);
/* Stores at most Size - 1 characters, then a NUL. */
char *fgets(char *Buffer, int Size, FILE *File) LIBC_SYMBOL(fgets);
int fputc(int Character, FILE *File) LIBC_SYMBOL(fputc);
int putc(int Character, FILE *File) LIBC_SYMBOL(putc);
int putchar(int Character) LIBC_SYMBOL(putchar);
int fputs(const char *Text, FILE *File) LIBC_SYMBOL(fputs);
/* Adds a newline after the text, which fputs does not. */
int puts(const char *Text) LIBC_SYMBOL(puts);
void perror(const char *Text) LIBC_SYMBOL(perror);
int remove(const char *Path) LIBC_SYMBOL(remove);
int rename(const char *From, const char *To) LIBC_SYMBOL(rename);

LIBC_END

#endif
