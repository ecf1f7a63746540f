// The files derived from an image: created beside it, never over the image
// itself nor over the table's own file, then written and closed.
#pragma once

#include <stddef.h>

struct InFile;

// Room for a derived name: any path that Linux opens (4096 bytes) and the
// longest extension.  Windows opens longer paths, up to 32767 characters;
// an image there whose derived name does not fit gets no derived file,
// and its failure note.
enum { NameMax = 4096 + 16 };

// A derived file open for writing.  Its fields are this file's own: the
// rest of the tool, and the tests, go through the calls below.
struct OutFile {
	int Fd;
	int Failed;	// something went wrong: it cannot hold what it was due
	long long Size;	// bytes it holds: it starts empty
};

// Creates or truncates the file named like the input but with extension
// ext, for binary writing, unless it is the input or the run's table: a
// name that is the input's own, character for character, or one that
// leads to the same file.  out is then failed and never opened when it
// cannot be, or when the name does not fit.
void CreateDerived(OutFile *out, const char *ext, InFile *in);

// An output that was never opened: writes to it are dropped.
OutFile NoOutput(void);

// Tells whether out is open and nothing has failed on it yet.
int Writable(const OutFile *out);

// Writes n bytes to out if it is writable; marks it failed at the first
// write that fails or makes no progress, which Writable then tells.
void WriteOut(OutFile *out, const void *buf, long long n);

// Copies up to n bytes of the input at offset at to the end of out, which
// is writable, in the kernel, with one call.  Returns how many it copied;
// 0 where it cannot say why none were, which leaves the bytes to the
// block, and out as it was.  Only where the kernel copies between files
// (CARTLOG_KERNEL_MOVES).
long long CopyInKernel(OutFile *out, InFile *in, long long at, long long n);

// Marks out failed: it cannot have the bytes it was due.
void FailOut(OutFile *out);

// Takes the last n bytes back off out, where the input turned out to have
// fewer than out was given; out fails where that cannot be done.
void TakeBack(OutFile *out, long long n);

// Closes out if open.  Returns 0 when everything reached the file.
int CloseOut(OutFile *out);
