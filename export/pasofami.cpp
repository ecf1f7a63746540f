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

int
FormatPrm(const RomHeader *h, unsigned char prm[PrmSize])
{
	unsigned m = Mapper(h);
	char line[PrmSize + 1];	/* and snprintf's NUL */
	int len;

	len = snprintf(line, sizeof line,
	    "%c%c%c %c     SLR %c S%c         X022A\r\n"
	    "1234567890123456789012345678901234\r\n\x1a",
	    h->Flags & FlagVertical ? 'V' : 'H',
	    MapperCodes[0][m], MapperCodes[1][m], MapperCodes[2][m],
	    h->Flags & FlagBattery ? 'E' : ' ',
	    m != 0 ? 'M' : ' ');
	if (len != PrmSize)
		return -1;
	memcpy(prm, line, PrmSize);
	return 0;
}

int
WritePrmFile(const char *name, const RomHeader *h, InFile *in)
{
	unsigned char prm[PrmSize];
	OutFile out;

	if (FormatPrm(h, prm) != 0)
		return -1;
	CreateDerived(&out, name, ".prm", in);
	WriteOut(&out, prm, PrmSize);
	return CloseOut(&out);
}
