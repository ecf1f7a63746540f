#include "image/doubled.h"

#include <string.h>

#include "fileio/derived.h"
#include "fileio/input.h"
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

int
BanksDoubled(void)
{
	return SuspCount >= DoubledThreshold;
}

long long
ScanBanks(InFile *in, const RomHeader *h, const char *name,
    unsigned char banks[2 * RomBankSize], OutFile *sect, OutFile *cut)
{
	long long n = ReadFull(in, banks, 2 * RomBankSize);
	long long second = n - RomBankSize;
	RomHeader half = *h;
	unsigned char *start = banks + RomBankSize - HeaderSize;

	WriteOut(sect, banks, n);
	if (second <= 0)
		return n;
	/* Partners missing from a short second bank count as unequal. */
	SuspCount = (int16_t)CountEqual(banks, banks + RomBankSize,
	    (long)second);
	if (!BanksDoubled() || (h->Flags & FlagTrainer))
		return n;
	/*
	 * Bank one is done with, so its tail takes the cut image's header:
	 * the header and bank two then go out in one write.
	 */
	half.ROMBanks /= 2;
	memcpy(start, &half, HeaderSize);
	CreateDerived(cut, name, ".cut", in);
	WriteOut(cut, start, HeaderSize + second);
	return n;
}
