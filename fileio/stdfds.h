// The three standard descriptors, which no file of the tool's may take.
#pragma once

// Which of them a guard left closed: a bit for each descriptor.
enum { LostStdin = 1 << 0, LostStdout = 1 << 1, LostStderr = 1 << 2 };

// Opens the null device on each of descriptors 0, 1 and 2 that is closed,
// the wrong way round for its use, so that reading standard input or
// writing standard output or error there fails as on a closed descriptor.
// Then no image and no derived file can be opened as one of them, and be
// taken for the table.  Returns 0, or the Lost bits of those it could not
// open the null device on (errno then says why): those stay closed, and
// the promise does not hold for them.  Called first, before anything is
// opened.
int GuardStandardDescriptors(void);
