// The files derived from an image: created beside it, never over the image
// itself nor over the table's own file, then written and closed.
#pragma once

struct InFile;

// Room for any path the system will open plus the longest extension added.
enum { NameMax = 4096 + 16 };

// A derived file open for writing; Failed once anything went wrong.
struct OutFile {
	int Fd;
	int Failed;
	long long Size;	// bytes it holds: it starts empty
};

// Names the descriptor that the table goes to, or -1 for none, so that no
// derived file is ever that file; learns which file it is now, once.
// Where that cannot be learnt, no existing file is taken for a derived one.
void SetTableOutput(int fd);

// Creates or truncates the file named like image but with extension ext,
// for binary writing, unless it is the input or the table's file.  Leaves
// out->Fd at -1 and out->Failed at 1 when it cannot, or when the name does
// not fit.
void CreateDerived(OutFile *out, const char *image, const char *ext, InFile *in);

// An output that was never opened: writes to it are dropped.
OutFile NoOutput(void);

// Tells whether out is open and nothing has failed on it yet.
int Writable(const OutFile *out);

// Writes n bytes to out if it is writable.
void WriteOut(OutFile *out, const void *buf, long n);

// Marks out failed: it cannot have the bytes it was due.
void FailOut(OutFile *out);

// Takes the last n bytes back off out, where the input turned out to have
// fewer than out was given; out fails where that cannot be done.
void TakeBack(OutFile *out, long long n);

// Closes out if open.  Returns 0 when everything reached the file.
int CloseOut(OutFile *out);
