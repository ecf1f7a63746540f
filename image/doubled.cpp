/*
 * Compares the two banks before the cut image's header overwrites the last 16 bytes of bank one;
 * the caller then appends any VROM to the open cut and calls FinishCut.
 */
#include "image/doubled.h"

#include <string.h>

#include "fileio/derived.h"
#include "fileio/input.h"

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
	// Truncation puts 8191 matches at 49 and 8192, the threshold, at 50.
	return (long)count * 100 / RomBankSize;
}

int
IsDoubled(int count)
{
	return count >= DoubledThreshold;
}

Banks
ReadBanks(InFile *in, OutFile *prg)
{
	Banks banks;
	long long second;

	banks.Got = ReadUpTo(in, banks.Bytes, sizeof banks.Bytes);
	WriteOut(prg, banks.Bytes, banks.Got);
	second = banks.Got - RomBankSize;
	banks.Equal = second > 0 ? CountEqual(banks.Bytes,
	    banks.Bytes + RomBankSize, (long)second) : 0;
	return banks;
}

void
StartCut(OutFile *cut, Banks *banks, const RomHeader *h, InFile *in)
{
	long long second = banks->Got - RomBankSize;
	unsigned char *start = banks->Bytes + RomBankSize - HeaderSize;
	RomHeader half = *h;

	*cut = NoOutput();
	// A bank two cut short still qualifies once 8192 of its bytes match.
	if (second <= 0 || !IsDoubled(banks->Equal) || (h->Flags & FlagTrainer))
		return;
	half.ROMBanks /= 2;
	memcpy(start, &half, HeaderSize);
	CreateDerived(cut, ".cut", in);
	WriteOut(cut, start, HeaderSize + second);
}

int
FinishCut(OutFile *cut)
{
	return CloseOut(cut);
}
