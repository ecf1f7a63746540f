// An output stream of the run and the first of its writes that failed, and
// why: what the run's end reports, on every system.
#pragma once

#include <stdio.h>

// A stream that the run writes to, with its first failure.
struct Stream {
	FILE *File;
	int Failed;	// a write to it was noted as failed
	int Errno;	// why, as the user should read it, or 0
};

// A stream of the run's over f, with nothing failed yet.
Stream StreamOf(FILE *f);

// Notes that a write to out failed with errno err, unless an earlier one
// already did: the first reason is the one to give.
void NoteWriteError(Stream *out, int err);

// Tells whether any write to out failed, as noted or as the stream says;
// *reason is then the first failure's errno, as the user should read it,
// or 0 where nothing said why.
int WriteFailed(const Stream *out, int *reason);

// The errno that a failed write leaves, as the user should read it: on
// Windows a pipe whose reader left fails with EINVAL, which is EPIPE.
int WriteErrno(int err);
