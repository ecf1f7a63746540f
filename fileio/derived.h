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

// A derived file open for writing.  Its fields are the file layer's: the
// byte path's kernel copy uses them too, and the rest of the tool, and the
// tests, go through the calls below.
struct OutFile {
	int Fd;
	int Failed;	// something went wrong: it cannot hold what it was due
	long long Size;	// bytes it holds: it starts empty
};

// Names the descriptor that the table goes to, or -1 for none, so that no
// derived file is ever that file; looks at which file it is now, once.
// Where that cannot be learnt, no existing file is taken for a derived one.
void SetTableOutput(int fd);

// Creates or truncates the file named like image but with extension ext,
// for binary writing, unless it is the input or the table's file.  out is
// then failed and never opened when it cannot be, or when the name does
// not fit.
void CreateDerived(OutFile *out, const char *image, const char *ext, InFile *in);

// An output that was never opened: writes to it are dropped.
OutFile NoOutput(void);

// Tells whether out is open and nothing has failed on it yet.
int Writable(const OutFile *out);

// The bytes out holds.
long long OutputSize(const OutFile *out);

// Writes n bytes to out if it is writable; marks it failed at the first
// write that fails or makes no progress, which Writable then tells.
void WriteOut(OutFile *out, const void *buf, long long n);

// Marks out failed: it cannot have the bytes it was due.
void FailOut(OutFile *out);

// Takes the last n bytes back off out, where the input turned out to have
// fewer than out was given; out fails where that cannot be done.
void TakeBack(OutFile *out, long long n);

// Closes out if open.  Returns 0 when everything reached the file.
int CloseOut(OutFile *out);
