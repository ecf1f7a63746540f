// Where the table and the messages go: a stream, which on Windows may be a
// console that takes characters rather than bytes.
#pragma once

#include "cli/failures.h"

#if defined(__GNUC__)
#define CARTLOG_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define CARTLOG_PRINTF(f, a)
#endif

// Writes text formatted as printf formats it to the stream out.  Where
// out is a Windows console, the UTF-8 text goes to it as UTF-16 through
// WriteConsoleW, lines ending in CR LF as in a file, and the colour
// sequences of the table become the console's own text colours, so that
// no escape code reaches it; everywhere else the bytes are vfprintf's.
// The first write to out that fails is noted there, with its reason; a
// console that failed once is written no more.
void Print(Stream *out, const char *fmt, ...) CARTLOG_PRINTF(2, 3);

#ifdef _WIN32
// Called, where set, right after the console's text colour is changed:
// a test's way in at that instant.  Unset in the tool.
extern void (*ColourSetHook)(void);
#endif
