// The files the tool touches: the image being read, by offset where it is
// a regular file and in order where it is a pipe, the files derived from
// it, and the signals that a write to either may raise.
#pragma once

// Room for any path the system will open plus the longest extension added.
enum { NameMax = 4096 + 16 };

// Size of the scratch block that skipping and copying work through.
enum { BlockSize = 32768 };

// Which file an open descriptor refers to, whatever name reached it.
struct FileId {
	unsigned long long Dev;
	unsigned long long Ino;
};

// An image open for reading, and what is known of its length.
struct InFile {
	int Fd;
	int HaveStat;	// HaveId, Id, Regular and Size have been filled in
	int HaveId;	// Id is valid: derived files can be told apart from it
	int Regular;	// a regular file whose size can be trusted
	long long Size;	// its length in bytes, when Regular
	long long Pos;	// bytes consumed from the start: the offset of
			// the next read
	FileId Id;
};

// A derived file open for writing; Failed once anything went wrong.
struct OutFile {
	int Fd;
	int Failed;
};

// Lets only the table's reader end the run by going away: a write to a
// derived file that raises SIGPIPE or SIGXFSZ just fails, like any other
// failed write, while SIGPIPE from standard output still ends the process
// unless the caller ignores it.  Called once, before anything is written.
void CatchWriteSignals(void);

// Opens name for binary reading.  Returns 0, or -1 when it cannot be opened.
int OpenInput(InFile *in, const char *name);

// Closes the input opened by OpenInput.
void CloseInput(InFile *in);

// Reads up to n bytes at Pos; fewer only at end of data (read errors count
// as that).
long ReadFull(InFile *in, void *buf, long n);

// Passes over up to n bytes: on a regular input by moving Pos as far as
// its size allows, elsewhere by reading through block (BlockSize bytes).
// Returns how many there were.
long long SkipBytes(InFile *in, long long n, unsigned char *block);

// Tells whether at least one more byte follows the current position.
int MoreData(InFile *in);

// Creates or truncates the file named like image but with extension ext,
// for binary writing, unless it is the input itself.  Leaves out->Fd at -1
// and out->Failed at 1 when it cannot, or when the name does not fit.
void CreateDerived(OutFile *out, const char *image, const char *ext, InFile *in);

// An output that was never opened: writes to it are dropped.
OutFile NoOutput(void);

// Writes n bytes to out if it is open and has not failed.
void WriteOut(OutFile *out, const void *buf, long n);

// Closes out if open.  Returns 0 when everything reached the file.
int CloseOut(OutFile *out);

// Moves up to n input bytes to whichever of a and b are open: from a
// regular input a kernel copy to each from the same offset, falling back
// to block (BlockSize bytes) where the kernel refuses; from a pipe, in
// order through block.  Returns how many the input had.
long long CopyBytes(InFile *in, long long n, OutFile *a, OutFile *b,
    unsigned char *block);
