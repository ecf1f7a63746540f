// The PASOFAMI file set: a .prm description, .prg ROM and .chr VROM.
#pragma once

#include "image/romheader.h"

struct InFile;

// Bytes of a .prm file: two CR LF lines and an end-of-file mark.
enum { PrmSize = 71 };

// Lays out the .prm file for h.
void FormatPrm(const RomHeader *h, unsigned char prm[PrmSize]);

// Writes the .prm file beside the input, never over the input itself.
// Returns 0 when all of it reached the file.
int WritePrmFile(const RomHeader *h, InFile *in);
