// Images whose two ROM banks largely repeat, and their one-bank cut image.
#pragma once

#include "image/romheader.h"

struct InFile;
struct OutFile;

// Equal positions from which two banks count as doubled: half of a bank.
enum { DoubledThreshold = RomBankSize / 2 };

// Counts the positions i < n at which a[i] equals b[i].
int CountEqual(const unsigned char *a, const unsigned char *b, long n);

// The share of equal positions in percent, truncated, for the note.
long DoubledPercent(int count);

// Tells whether the banks last compared count as doubled: SuspCount at
// the threshold or above.
int BanksDoubled(void);

// Reads the ROM section of a two-bank image into memory and copies it to
// sect.  Returns the ROM bytes that came.
long long ReadBanks(InFile *in, OutFile *sect);

// Compares the two banks that ReadBanks read, got bytes of them, into
// SuspCount: partners missing from a short second bank count as unequal.
void CompareBanks(long long got);

// Begins the cut image for name in cut, when the banks just compared are
// doubled and no trainer precedes them: its header, h with one ROM bank,
// and the second bank, as far as it came.  cut is left unopened otherwise.
void StartCut(OutFile *cut, const RomHeader *h, const char *name, InFile *in,
    long long got);

// Finishes the cut image, whatever it holds by then.  Returns 0, or -1
// when one was due and not all of what it was given reached it.
int FinishCut(OutFile *cut);
