#include "export/pasofami.h"

#include <stdio.h>
#include <string.h>

#include "fileio/derived.h"

/*
 * The code letters of the .prm line: one row for each of its three letter
 * positions, one column per mapper 0 to 15.  Only mappers 2 and 4 have any.
 */
static const char MapperCodes[3][17] = {
	"  T N           ",
	"  T T           ",
	"  C N           ",
};

void
FormatPrm(const RomHeader *h, unsigned char prm[PrmSize])
{
	unsigned m = Mapper(h);
	char line[PrmSize + 1];	/* and snprintf's NUL */

	/* Every conversion is one character: the text is PrmSize long. */
	(void)snprintf(line, sizeof line,
	    "%c%c%c %c     SLR %c S%c         X022A\r\n"
	    "1234567890123456789012345678901234\r\n\x1a",
	    h->Flags & FlagVertical ? 'V' : 'H',
	    MapperCodes[0][m], MapperCodes[1][m], MapperCodes[2][m],
	    h->Flags & FlagBattery ? 'E' : ' ',
	    m != 0 ? 'M' : ' ');
	memcpy(prm, line, PrmSize);
}

int
WritePrmFile(const RomHeader *h, InFile *in)
{
	unsigned char prm[PrmSize];
	OutFile out;

	FormatPrm(h, prm);
	CreateDerived(&out, ".prm", in);
	WriteOut(&out, prm, PrmSize);
	return CloseOut(&out);
}
