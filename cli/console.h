// Where the table and the messages go: a stream, which on Windows may be a
// console that takes characters rather than bytes.
#pragma once

#include <stdio.h>

#if defined(__GNUC__)
#define CARTLOG_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define CARTLOG_PRINTF(f, a)
#endif

// Writes text formatted as printf formats it to out.  Where out is a
// Windows console, the UTF-8 text goes to it as UTF-16 through
// WriteConsoleW, lines ending in CR LF as in a file, and the colour
// sequences of the table become the console's own text colours, so that
// no escape code reaches it; everywhere else the bytes are vfprintf's.
void Print(FILE *out, const char *fmt, ...) CARTLOG_PRINTF(2, 3);

// The errno that a failed write to a stream leaves, as the user should
// read it: on Windows a pipe whose reader left fails with EINVAL, which
// is given as EPIPE.
int WriteErrno(int err);

// On Windows, the errno of the first write to out that failed, as
// WriteErrno gives it; 0 when none failed, and always 0 elsewhere.
int EarlierWriteErrno(FILE *out);
