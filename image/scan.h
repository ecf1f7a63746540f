// The one pass over a whole image: length verdict, doubled banks and the
// derived files that are written on the way.
#pragma once

#include "image/romheader.h"

struct InFile;

// Bits of the scan result.
enum {
	ScanTooLong = 1,	// at least one byte follows the VROM section
	ScanTooShort = 2,	// the data ended early; never with ScanTooLong or
				// ScanDoubled, though with either failure bit
	ScanDoubled = 4,	// the two ROM banks agree in half their bytes or more
	ScanCutFailed = 8,	// a due cut image could not be written
	ScanPasofamiFailed = 16,	// a .prm, .prg or .chr could not be written
};

// Walks the image in, whose header h the caller has just read and which it
// has looked at (LookAtInput), writing the derived files that the options
// ask for beside it.  Returns the scan result, and leaves in SuspCount
// the banks' count of equal positions for the row: 0 unless they were
// compared.
int Scan(InFile *in, const RomHeader *h);
