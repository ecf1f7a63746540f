// The listing table: one fixed-width row per file argument.
#pragma once

#include "cli/failures.h"
#include "image/romheader.h"

// Writes the top border, the header row and the separator.
void PrintHead(Stream *out);

// Writes the bottom border.
void PrintFoot(Stream *out);

// Writes the row for name and h, then its notes (or a bare line end).
void PrintRow(Stream *out, const char *name, const RomHeader *h,
    const char *notes);

// Writes an error row: name and a message in place of the columns.
void Error(Stream *out, const char *name, const char *text);
