// The PASOFAMI file set: a .prm description, .prg ROM and .chr VROM.
#pragma once

#include "common/fileio.h"
#include "image/romheader.h"

// Bytes of a .prm file: two CR LF lines and an end-of-file mark.
enum { PrmSize = 71 };

// Lays out the .prm file for h.
void FormatPrm(const RomHeader *h, unsigned char prm[PrmSize]);

// Writes the .prm file for name, never over the input itself.
// Returns 0 when all of it reached the file.
int WritePrmFile(const char *name, const RomHeader *h, InFile *in);

// Opens sect as the section file of name with extension ext (.prg or .chr)
// when -p asks for the set; otherwise leaves it a dropped output.
void OpenSection(OutFile *sect, const char *name, const char *ext, InFile *in);
