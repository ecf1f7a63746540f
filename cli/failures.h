// The first failed write of each output stream, and why it failed: what
// the run's end reports, on every system.
#pragma once

#include <stdio.h>

// Notes that a write to out failed with errno err, unless an earlier one
// already did: the first reason is the one to give.
void NoteWriteError(FILE *out, int err);

// Tells whether any write to out failed, as noted or as the stream says;
// *reason is then the first failure's errno, as the user should read it,
// or 0 where nothing said why.
int WriteFailed(FILE *out, int *reason);

// The errno that a failed write leaves, as the user should read it: on
// Windows a pipe whose reader left fails with EINVAL, which is EPIPE.
int WriteErrno(int err);

// Tells whether a failed write to out was noted.
int FailureNoted(FILE *out);

// Forgets what was noted of out, which is closed and gone.
void ForgetStream(FILE *out);
