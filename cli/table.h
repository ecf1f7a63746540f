// The listing table: one fixed-width row per file argument.
#pragma once

#include <stdio.h>

#include "image/romheader.h"

// Writes the top border, the header row and the separator.
void PrintHead(FILE *out);

// Writes the bottom border.
void PrintFoot(FILE *out);

// Writes the row for name and h, then its notes (or a bare line end).
void PrintRow(FILE *out, const char *name, const RomHeader *h,
    const char *notes);

// Writes an error row: name and a message in place of the columns.
void Error(FILE *out, const char *name, const char *text);
