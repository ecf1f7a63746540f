/*
 * Formats the listing's borders, rows and error lines and sends them through Print, which notes
 * write failures on the stream. A colour is opened and closed within one Print call, because a
 * Windows console gets its own colours back when that call ends.
 */
#include "cli/table.h"

#include "cli/console.h"

#include "common/options.h"

static const char Border[] =
    "+------------------------------+---+----+------+------+\n";
static const char HeaderRow[] =
    "| File                         |Map|Type| ROM  | VROM |\n";

static const char *
ErrorColour(void)
{
	return UseANSI ? "\x1b[31m" : "";
}

static const char *
NoteColour(void)
{
	return UseANSI ? "\x1b[35m" : "";
}

static const char *
ColourOff(void)
{
	return UseANSI ? "\x1b[0m" : "";
}

void
PrintHead(Stream *out)
{
	Print(out, "%s%s%s", Border, HeaderRow, Border);
}

void
PrintFoot(Stream *out)
{
	Print(out, "%s", Border);
}

void
PrintRow(Stream *out, const char *name, const RomHeader *h, const char *notes)
{
	char map[16] = "   ";
	char vrom[16] = "      ";
	unsigned m = Mapper(h);

	if (m != 0)
		snprintf(map, sizeof map, "%3u", m);
	// At 8 kB a bank, 2 banks give "  16kB", six characters like the blank default.
	if (h->VROMBanks != 0)
		snprintf(vrom, sizeof vrom, "%4dkB", h->VROMBanks * 8);
	// The name is padded to 28 characters but not cut, so a longer one shifts the columns right.
	Print(out, "| %-28s |%s|%c%c%c.|%4dkB|%s|", name, map,
	    h->Flags & FlagVertical ? 'V' : 'H',
	    h->Flags & FlagBattery ? 'B' : '.',
	    h->Flags & FlagTrainer ? 'T' : '.',
	    h->ROMBanks * 16, vrom);
	if (notes[0] == '\0')
		Print(out, "\n");
	else
		Print(out, "%s %s%s\n", NoteColour(), notes, ColourOff());
}

void
Error(Stream *out, const char *name, const char *text)
{
	Print(out, "| %-28s |%s %-20s %s|\n", name, ErrorColour(), text,
	    ColourOff());
}
