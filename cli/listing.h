// The command line and the per-file loop.
#pragma once

#include <stdio.h>

#include "cli/failures.h"
#include "fileio/run.h"

// One run of the tool over its command line: the table's stream and the
// messages', each with its first failure, and what the file layer holds.
struct Run {
	Stream Out;	// the table
	Stream Err;	// the usage text and the messages
	FileRun Files;
};

// Begins a run that lists to out and says what goes wrong on err.
void BeginRun(Run *run, FILE *out, FILE *err);

// Ends a run: gives back what the file layer holds.
void EndRun(Run *run);

// Writes the usage text to err; prog is the program's name as invoked.
void Usage(Stream *err, const char *prog);

// Sets the option flags from every argument that begins with '-', each
// off unless its letter is there, reporting unknown letters to err.
void ParseOptions(int argc, char *const argv[], Stream *err);

// The whole run over argv: usage on the run's err when there are no
// arguments at all (out is then left alone), else the option pass, then
// the table of every file argument on out, which no derived file may be,
// and which it flushes and closes.  Returns the exit status: 1 as well
// when a write to out or to err failed, which err is told of where it can
// be.
int ListArguments(Run *run, int argc, char *argv[]);

// A run over argv on out and err, begun, listed and ended.
int Listing(int argc, char *argv[], FILE *out, FILE *err);

// The whole process, as main runs it: the standard descriptors guarded and
// the write signals caught, then a run over argv on stdout and stderr.  A
// process whose standard output or error cannot be guarded lists nothing,
// since the table or a derived file might go where a closed one was: it
// says so on standard error where it can, and returns 1.
int ToolMain(int argc, char *argv[]);
