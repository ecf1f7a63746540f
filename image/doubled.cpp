#include "image/doubled.h"

int
CountEqual(const unsigned char *a, const unsigned char *b, long n)
{
	int count = 0;

	for (long i = 0; i < n; i++)
		count += a[i] == b[i];
	return count;
}

long
DoubledPercent(int count)
{
	return (long)count * 100 / RomBankSize;
}

void
OpenCutImage(OutFile *out, const char *name, const RomHeader *h, InFile *in)
{
	RomHeader cut = *h;

	CreateDerived(out, name, ".cut", in);
	cut.ROMBanks /= 2;
	WriteOut(out, &cut, HeaderSize);
	if (out->Failed)
		CloseOut(out);
}
