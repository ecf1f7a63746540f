#include "image/doubled.h"

#include <string.h>

#include "common/options.h"
#include "fileio/derived.h"
#include "fileio/input.h"

/*
 * Both ROM banks of a 32 kB image, side by side for the comparison.  Once
 * they are compared, the tail of bank one takes the cut image's header,
 * so that the header and bank two go out in one write.
 */
static unsigned char Banks[2 * RomBankSize];
static unsigned char *const BankTwo = Banks + RomBankSize;
static unsigned char *const CutStart = Banks + RomBankSize - HeaderSize;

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
ReadBanks(InFile *in, OutFile *sect)
{
	long long got = ReadUpTo(in, Banks, sizeof Banks);

	WriteOut(sect, Banks, got);
	return got;
}

void
CompareBanks(long long got)
{
	long long second = got - RomBankSize;

	SuspCount = second > 0 ? (int16_t)CountEqual(Banks, BankTwo, (long)second) : 0;
}

void
StartCut(OutFile *cut, const RomHeader *h, const char *name, InFile *in,
    long long got)
{
	long long second = got - RomBankSize;
	RomHeader half = *h;

	*cut = NoOutput();
	if (second <= 0 || !BanksDoubled() || (h->Flags & FlagTrainer))
		return;
	half.ROMBanks /= 2;
	memcpy(CutStart, &half, HeaderSize);
	CreateDerived(cut, name, ".cut", in);
	WriteOut(cut, CutStart, HeaderSize + second);
}

int
FinishCut(OutFile *cut)
{
	return CloseOut(cut);
}
