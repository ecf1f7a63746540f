// Images whose two ROM banks largely repeat, and their one-bank cut image.
#pragma once

#include "common/fileio.h"
#include "image/romheader.h"

// Equal positions from which two banks count as doubled: half of a bank.
enum { DoubledThreshold = RomBankSize / 2 };

// Counts the positions i < n at which a[i] equals b[i].
int CountEqual(const unsigned char *a, const unsigned char *b, long n);

// The share of equal positions in percent, truncated, for the note.
long DoubledPercent(int count);

// Creates the .cut image for name and writes h into it with its ROM banks
// halved.  out is left failed when either goes wrong.
void OpenCutImage(OutFile *out, const char *name, const RomHeader *h,
    InFile *in);

// Reads the ROM section of a two-bank image into window, copies it to sect,
// compares the banks into SuspCount and, when they are doubled and no
// trainer precedes them, begins the cut image in cut with the second bank.
// Returns the ROM bytes there were.
long ScanBanks(InFile *in, const RomHeader *h, const char *name,
    unsigned char window[2 * RomBankSize], OutFile *sect, OutFile *cut);
