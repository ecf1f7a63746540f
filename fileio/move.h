// Moving an input's bytes: read and dropped, or copied to derived files, in
// the kernel where it can and through the run's block where it cannot.
// No byte is skipped unread, since only reading it tells that it is there;
// the count returned is of the bytes that came, whatever the outputs took.
#pragma once

struct InFile;
struct OutFile;

// Reads up to n bytes at the input's position and drops them.  Returns how
// many came: fewer only where the data ends or a read fails.
long long SkipBytes(InFile *in, long long n);

// Copies up to n bytes at the input's position to whichever of a and b
// are writable.  Returns how many came, as SkipBytes does; each writable
// output then holds exactly those bytes after what it held before, unless
// a write to it failed, which marks it failed and still leaves the count
// to the input alone.
long long CopyBytes(InFile *in, long long n, OutFile *a, OutFile *b);
