// The three standard descriptors, which no file of the tool's may take.
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that is closed,
// the wrong way round for its use, so that reading standard input or
// writing standard output or error there fails as on a closed descriptor.
// Then no image and no derived file can be opened as one of them, and be
// taken for the table.  Called first, before anything is opened.
void GuardStandardDescriptors(void);
