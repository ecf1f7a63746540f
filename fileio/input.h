// How an image is read: by offset where it is a regular file, whose size
// is known, and in order where it is a pipe or anything else.
#pragma once

#include <stddef.h>

struct stat;

// Which file an open descriptor refers to, whatever name reached it.
struct FileId {
	unsigned long long Dev;
	unsigned long long Ino;
};

// An image open for reading, and what is known of its length.
struct InFile {
	int Fd;
	int HaveStat;	// StatInput has run, whether or not its fstat worked
	int HaveId;	// Id is valid: derived files can be told apart from it
	int Regular;	// a regular file: never read past Size
	int ByOffset;	// read by offset (pread and the kernel's copies); in
			// order once the file refuses that
	long long Size;	// its length at the fstat, when Regular
	long long Pos;	// bytes consumed from the start: the offset of
			// the next read
	FileId Id;
};

// Fills id for the descriptor fd, of which st is the fstat.  Returns 0, or
// -1 when the system cannot tell.
int IdOf(int fd, const struct stat *st, FileId *id);

// Opens name for binary reading.  Returns 0, or -1 when it cannot be opened.
int OpenInput(InFile *in, const char *name);

// Closes the input opened by OpenInput.
void CloseInput(InFile *in);

// Learns the input's identity, kind and length, once; later calls are free.
void StatInput(InFile *in);

// Of n bytes to move, how many one system call is asked for: all of them,
// up to a gigabyte, which every system takes at once.
size_t CallSize(long long n);

// Reads up to n bytes that lie ahead bytes past Pos, leaving Pos alone.
// ahead counts what the caller has taken since Pos last moved, so that an
// input read in order, which is read where it stands, stands there.
// Returns how many came: fewer only where the data ends or a read fails.
long long ReadAhead(InFile *in, long long ahead, void *buf, long long n);

// Moves Pos past n bytes that the caller has taken.
void Advance(InFile *in, long long n);

// Reads up to n bytes at Pos, never past the size of a regular input, and
// moves Pos past those that came.
long long ReadFull(InFile *in, void *buf, long long n);

// Of the next n bytes, how many a regular input's size at the fstat
// leaves: a file that grows is read as it was then.  All n elsewhere.
long long Span(const InFile *in, long long n);

// Tells whether at least one more byte follows Pos, and moves Pos past
// it.  A byte that the size says is there must still come: where the
// size says none is, nothing is read.
int MoreData(InFile *in);
