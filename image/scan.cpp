#include "image/scan.h"

#include <stddef.h>

#include "common/options.h"
#include "export/pasofami.h"
#include "image/doubled.h"

/* Both ROM banks of a 32 kB image, and the block everything else moves in. */
static unsigned char Window[2 * RomBankSize];

static_assert(sizeof Window >= BlockSize, "Window doubles as the copy block");

static void
OpenSection(OutFile *out, const char *name, const char *ext, InFile *in)
{
	*out = NoOutput();
	if (WritePRM)
		CreateDerived(out, name, ext, in);
}

static void
Close(OutFile *out, int failbit, int *fails)
{
	if (CloseOut(out) != 0)
		*fails |= failbit;
}

/*
 * The ROM section of a two-bank image under -d: both banks are compared
 * in memory, and a cut image is begun once the second bank has started
 * and the banks were found doubled.  Returns the ROM bytes there were.
 */
static long
ScanBanks(InFile *in, const RomHeader *h, const char *name, OutFile *sect,
    OutFile *cut)
{
	long n = ReadFull(in, Window, sizeof Window);
	long second = n - RomBankSize;

	WriteOut(sect, Window, n);
	if (second <= 0)
		return n;
	/* Partners missing from a short second bank count as unequal. */
	SuspCount = (int16_t)CountEqual(Window, Window + RomBankSize, second);
	if (SuspCount >= DoubledThreshold && !(h->Flags & FlagTrainer)) {
		OpenCutImage(cut, name, h, in);
		WriteOut(cut, Window + RomBankSize, second);
	}
	return n;
}

int
Scan(InFile *in, const RomHeader *h, const char *name)
{
	long long rom = (long long)h->ROMBanks * RomBankSize;
	long long vrom = (long long)h->VROMBanks * VromBankSize;
	OutFile sect = NoOutput(), cut = NoOutput();
	long long got;
	int fails = 0, result = 0;

	SuspCount = 0;
	if (WritePRM && WritePrm(name, h, in) != 0)
		fails |= ScanPrmFailed;
	if ((h->Flags & FlagTrainer) &&
	    SkipBytes(in, TrainerSize, Window) < TrainerSize)
		return ScanTooShort | fails;

	if (rom > 0) {
		OpenSection(&sect, name, ".prg", in);
		if (CheckDouble && h->ROMBanks == 2)
			got = ScanBanks(in, h, name, &sect, &cut);
		else
			got = CopyBytes(in, rom, &sect, NULL, Window);
		Close(&sect, ScanPrmFailed, &fails);
		if (got < rom) {
			Close(&cut, ScanCutFailed, &fails);
			return ScanTooShort | fails;
		}
	}
	if (vrom > 0) {
		OpenSection(&sect, name, ".chr", in);
		got = CopyBytes(in, vrom, &sect, &cut, Window);
		Close(&sect, ScanPrmFailed, &fails);
		if (got < vrom) {
			Close(&cut, ScanCutFailed, &fails);
			return ScanTooShort | fails;
		}
	}
	Close(&cut, ScanCutFailed, &fails);

	if (MoreData(in))
		result |= ScanTooLong;
	if (SuspCount >= DoubledThreshold)
		result |= ScanDoubled;
	return result | fails;
}
