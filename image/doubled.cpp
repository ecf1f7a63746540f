#include "image/doubled.h"

#include <string.h>

#include "fileio/derived.h"
#include "fileio/input.h"

/* The banks of the image being walked: one image at a time needs them. */
static Banks TheBanks;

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
IsDoubled(int count)
{
	return count >= DoubledThreshold;
}

Banks *
ReadAndCopyBanks(InFile *in, OutFile *prg)
{
	TheBanks.Got = ReadUpTo(in, TheBanks.Bytes, sizeof TheBanks.Bytes);
	WriteOut(prg, TheBanks.Bytes, TheBanks.Got);
	return &TheBanks;
}

int
CompareBanks(const Banks *banks)
{
	long long second = banks->Got - RomBankSize;

	return second > 0 ? CountEqual(banks->Bytes, banks->Bytes + RomBankSize,
	    (long)second) : 0;
}

void
StartCut(OutFile *cut, Banks *banks, int doubled, const RomHeader *h,
    const char *name, InFile *in)
{
	long long second = banks->Got - RomBankSize;
	unsigned char *start = banks->Bytes + RomBankSize - HeaderSize;
	RomHeader half = *h;

	*cut = NoOutput();
	if (second <= 0 || !doubled || (h->Flags & FlagTrainer))
		return;
	half.ROMBanks /= 2;
	memcpy(start, &half, HeaderSize);
	CreateDerived(cut, name, ".cut", in);
	WriteOut(cut, start, HeaderSize + second);
}

int
FinishCut(OutFile *cut)
{
	return CloseOut(cut);
}
