// Images whose two ROM banks largely repeat, and their one-bank cut image.
#pragma once

#include "image/romheader.h"

struct InFile;
struct OutFile;

// Equal positions from which two banks count as doubled: half of a bank.
enum { DoubledThreshold = RomBankSize / 2 };

// Both ROM banks of a two-bank image as they were read, side by side, and
// what comparing them found.  The tail of bank one is room for the cut
// image's header, so that the header and bank two go out in one write.
struct Banks {
	unsigned char Bytes[2 * RomBankSize];
	long long Got;	// bytes that came, both banks' together
	int Equal;	// positions at which the two agree; partners missing
			// from a short second bank count as unequal
};

// Counts the positions i < n at which a[i] equals b[i].
int CountEqual(const unsigned char *a, const unsigned char *b, long n);

// The share of equal positions in percent, truncated, for the note.
long DoubledPercent(int count);

// Tells whether banks that agree at count positions are doubled.
int IsDoubled(int count);

// Reads the ROM section of a two-bank image into memory, copying it to prg
// on the way, and compares its banks.
Banks ReadBanks(InFile *in, OutFile *prg);

// Begins the cut image beside the input in cut, when the banks are doubled
// and no trainer precedes them: its header, h with one ROM bank, and the
// second bank, as far as it came.  cut is left unopened otherwise.  The
// header goes into bank one's tail, which nothing reads after this.
void StartCut(OutFile *cut, Banks *banks, const RomHeader *h, InFile *in);

// Finishes the cut image, whatever it holds by then.  Returns 0, or -1
// when one was due and not all of what it was given reached it.
int FinishCut(OutFile *cut);
