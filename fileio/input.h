// An image open for reading: by offset where it is a regular file, whose
// size is known, and in order where it is a pipe or anything else.
#pragma once

#include "fileio/fileid.h"

struct FileRun;

// An image open for reading, within the run that its bytes are moved
// through.  Its fields are the file layer's: the byte path's kernel calls
// use them too, and the rest of the tool, and the tests, go through the
// calls below.
struct InFile {
	int Fd;
	const char *Name;	// as it was opened by, which its derived
				// names are made from
	FileRun *Run;
	int Looked;	// LookAtInput has run, whether or not it learnt anything
	int Sized;	// the length at the look can be believed: read no further
	int ByOffset;	// read by offset, so that bytes can be had again;
			// cleared for good once the file refuses that, and it
			// is read in order from then on
	long long Pos;	// bytes taken from the start: the offset of the next
	long long At;	// where the descriptor stands, which reads in order
			// move and reads by offset leave alone
	FileFacts Facts;	// what the look found
};

// Opens name for binary reading, as an image of run; name must last as
// long as the input.  Returns 0, or -1 when it cannot be opened.
int OpenInput(InFile *in, FileRun *run, const char *name);

// Closes the input.
void CloseInput(InFile *in);

// Looks at the input, once: its identity, its kind and its length, which
// hold for the rest of its reading however the file changes.  Not at open:
// a listing reads the header alone and needs none of it, so the look waits
// for the first need, and costs an image one fstat at most.  The lister
// asks for it before a walk, which must know the length before it writes
// anything; a derived name that already exists asks for it before it is
// opened, since only the identity tells it from the input.
void LookAtInput(InFile *in);

// Tells whether the look learnt the input's identity: without it, any
// existing file may be the input.
int InputIdKnown(const InFile *in);

// Tells whether id is the input, whose identity is known.
int IsInput(const InFile *in, const FileId *id);

// The offset of the next byte of the input.
long long InputPos(const InFile *in);

// Tells whether the input is read by offset, so that the same bytes can
// be had more than once; otherwise every byte comes once, in order.
int InputByOffset(const InFile *in);

// Of the next n bytes, how many the input's length at the look leaves: a
// file that grows is read as it was then.  All n where it has no length.
long long WithinSize(const InFile *in, long long n);

// Reads up to n bytes at offset at, which is Pos or past it, leaving Pos
// alone.  An input read in order is read where its descriptor stands,
// which must be at; where it cannot be put there the data ends.  Returns
// how many came: fewer than asked only where the data ends or a read
// fails.  Whether they can be had again InputByOffset tells afterwards.
long long ReadAt(InFile *in, long long at, void *buf, long long n);

// Makes sure that the bytes from offset at on, which is Pos or before it,
// can be read again: always where the input is read by offset; in order
// where its descriptor can be put back there, which this does.  Returns
// 0, or -1 where they cannot be had again.
int ReadAgainFrom(InFile *in, long long at);

// Moves Pos past n bytes that the caller has taken.
void Advance(InFile *in, long long n);

// Reads up to n bytes at Pos, never past the input's length, and moves Pos
// past those that came.  Returns how many came.
long long ReadUpTo(InFile *in, void *buf, long long n);

// Reads one more byte at Pos, and moves Pos past it if it came.  Returns
// 1 when it came, 0 otherwise.  A byte that the length says is there must
// still come: where the length says none is, nothing is read.
int ReadOneMore(InFile *in);
