#include "image/doubled.h"

#include "common/options.h"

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
}

long
ScanBanks(InFile *in, const RomHeader *h, const char *name,
    unsigned char window[2 * RomBankSize], OutFile *sect, OutFile *cut)
{
	long n = ReadFull(in, window, 2 * RomBankSize);
	long second = n - RomBankSize;

	WriteOut(sect, window, n);
	if (second <= 0)
		return n;
	/* Partners missing from a short second bank count as unequal. */
	SuspCount = (int16_t)CountEqual(window, window + RomBankSize, second);
	if (SuspCount >= DoubledThreshold && !(h->Flags & FlagTrainer)) {
		OpenCutImage(cut, name, h, in);
		WriteOut(cut, window + RomBankSize, second);
	}
	return n;
}
