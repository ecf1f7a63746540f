// Images whose two ROM banks largely repeat, and their one-bank cut image.
#pragma once

#include "image/romheader.h"

struct InFile;
struct OutFile;

// Equal positions from which two banks count as doubled: half of a bank.
enum { DoubledThreshold = RomBankSize / 2 };

// Both ROM banks of a two-bank image as they were read, side by side; the
// tail of bank one is room for the cut image's header, once the two are
// compared, so that the header and bank two go out in one write.
struct Banks {
	unsigned char Bytes[2 * RomBankSize];
	long long Got;	// bytes that came, both banks' together
};

// Counts the positions i < n at which a[i] equals b[i].
int CountEqual(const unsigned char *a, const unsigned char *b, long n);

// The share of equal positions in percent, truncated, for the note.
long DoubledPercent(int count);

// Tells whether banks that agree at count positions are doubled.
int IsDoubled(int count);

// Reads the ROM section of a two-bank image into memory, copying it to prg
// on the way.  Returns the banks, whose Got tells how much came; they are
// one buffer for the run, the next call's to fill.
Banks *ReadAndCopyBanks(InFile *in, OutFile *prg);

// The positions at which the two banks agree: partners missing from a
// short second bank count as unequal.
int CompareBanks(const Banks *banks);

// Begins the cut image for name in cut, when doubled says that the banks
// are and no trainer precedes them: its header, h with one ROM bank, and
// the second bank, as far as it came.  cut is left unopened otherwise.
// The header is put in bank one's tail: the banks are spent.
void StartCut(OutFile *cut, Banks *banks, int doubled, const RomHeader *h,
    const char *name, InFile *in);

// Finishes the cut image, whatever it holds by then.  Returns 0, or -1
// when one was due and not all of what it was given reached it.
int FinishCut(OutFile *cut);
