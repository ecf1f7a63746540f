// What the file layer holds for one run of the tool, from its first image
// to its last: which file the table goes to, the block that bytes pass
// through where the kernel does not move them, and the null device where
// it sends the bytes that no file takes.
#pragma once

#include "fileio/fileid.h"

// Bytes moved at a time where the kernel does not move them: one read's
// worth.
enum { BlockSize = 32768 };

// What is known of the file that the table goes to.
enum TableKind {
	TableNone,	// no table, or none that a name can lead to
	TableKnown,	// TableId is its identity
	TableUnknown,	// there is one, but which file it is cannot be had
};

// The null device before its first need.
enum { NullNotYet = -2 };

struct FileRun {
	TableKind Table;
	FileId TableId;
	int Null;	// the null device: NullNotYet, then its descriptor,
			// or -1 where it could not be opened
	unsigned char Block[BlockSize];
};

// Begins a run that has no table yet and has opened nothing.
void BeginFileRun(FileRun *run);

// Names the descriptor that the table goes to, or -1 for none, so that no
// derived file is ever that file; looks at which file it is now, once.
// Where that cannot be learnt, no existing file is taken for a derived one.
void NameTable(FileRun *run, int fd);

// Ends the run: gives back the null device, if it was opened.
void EndFileRun(FileRun *run);
