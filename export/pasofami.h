// The PASOFAMI file set: a .prm description, .prg ROM and .chr VROM.
#pragma once

#include "image/romheader.h"

struct InFile;

// Bytes of a .prm file: two CR LF lines and an end-of-file mark.
enum { PrmSize = 71 };

// Lays out the .prm file for h.  Returns 0, or -1 (prm untouched) should
// the text not come out at its fixed length.
int FormatPrm(const RomHeader *h, unsigned char prm[PrmSize]);

// Writes the .prm file for name, never over the input itself.
// Returns 0 when all of it reached the file.
int WritePrmFile(const char *name, const RomHeader *h, InFile *in);
