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

// Reads the ROM section of a two-bank image into banks, copies it to sect,
// compares the banks into SuspCount and, when they are doubled and no
// trainer precedes them, begins the cut image in cut with its header and
// the second bank.  Overwrites the end of the first bank in banks.
// Returns the ROM bytes that came.
long long ScanBanks(InFile *in, const RomHeader *h, const char *name,
    unsigned char banks[2 * RomBankSize], OutFile *sect, OutFile *cut);
