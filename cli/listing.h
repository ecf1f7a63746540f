// The command line and the per-file loop.
#pragma once

#include <stdio.h>

// Writes the usage text to err; prog is the program's name as invoked.
void Usage(FILE *err, const char *prog);

// Sets the option flags from every argument that begins with '-',
// reporting unknown letters to err.
void ParseOptions(int argc, char *const argv[], FILE *err);

// Lists one image as a row of the table on out, after whatever scan,
// derived files and header copy the options ask for.
void ListFile(FILE *out, const char *name);

// The whole run over argv: usage on err when there are no arguments at all
// (out is then left alone), else the option pass, then the table of every
// file argument on out, which no derived file may be, and which it flushes
// and closes.  Returns the exit status: 1 as well when a write to out or
// to err failed, which err is told of where it can be.
int Listing(int argc, char *argv[], FILE *out, FILE *err);

// The whole process, as main runs it: the standard descriptors guarded and
// the write signals caught, then Listing on stdout and stderr.  A run whose
// standard output or error cannot be guarded lists nothing, since the
// table or a derived file might go where a closed one was: it says so on
// standard error where it can, and returns 1.
int ToolMain(int argc, char *argv[]);
