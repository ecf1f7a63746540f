#include "export/pasofami.h"

#include <string.h>

#include "common/options.h"

/* Three code letters per mapper; only mappers 2 and 4 have any. */
static const char MapperCodes[3][17] = {
	"  T N           ",
	"  T T           ",
	"  C N           ",
};

static const char PrmLine2[] = "1234567890123456789012345678901234";

void
FormatPrm(const RomHeader *h, unsigned char prm[PrmSize])
{
	unsigned m = Mapper(h);
	char *p = (char *)prm;

	memset(p, ' ', 32);
	p[0] = h->Flags & FlagVertical ? 'V' : 'H';
	p[1] = MapperCodes[0][m];
	p[2] = MapperCodes[1][m];
	p[4] = MapperCodes[2][m];
	memcpy(p + 10, "SLR", 3);
	if (h->Flags & FlagBattery)
		p[14] = 'E';
	p[16] = 'S';
	if (m != 0)
		p[17] = 'M';
	memcpy(p + 27, "X022A", 5);
	memcpy(p + 32, "\r\n", 2);
	memcpy(p + 34, PrmLine2, 34);
	memcpy(p + 68, "\r\n\x1a", 3);
}

int
WritePrm(const char *name, const RomHeader *h, InFile *in)
{
	unsigned char prm[PrmSize];
	OutFile out;

	FormatPrm(h, prm);
	CreateDerived(&out, name, ".prm", in);
	WriteOut(&out, prm, PrmSize);
	return CloseOut(&out);
}

void
OpenSection(OutFile *sect, const char *name, const char *ext, InFile *in)
{
	*sect = NoOutput();
	if (WritePRM)
		CreateDerived(sect, name, ext, in);
}
