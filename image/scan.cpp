#include "image/scan.h"

#include <stddef.h>

#include "common/options.h"
#include "export/pasofami.h"
#include "image/doubled.h"

/* Both ROM banks of a 32 kB image, and the block everything else moves in. */
static unsigned char Window[2 * RomBankSize];

static_assert(sizeof Window >= BlockSize, "Window doubles as the copy block");

static void
Close(OutFile *out, int failbit, int *fails)
{
	if (CloseOut(out) != 0)
		*fails |= failbit;
}

/*
 * Ends a section: closes its file and, when the section came short, the
 * cut image too.  Returns whether all want bytes were there.
 */
static int
EndSection(OutFile *sect, OutFile *cut, long long got, long long want,
    int *fails)
{
	Close(sect, ScanPasofamiFailed, fails);
	if (got >= want)
		return 1;
	Close(cut, ScanCutFailed, fails);
	return 0;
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
	if (WritePRM && WritePrmFile(name, h, in) != 0)
		fails |= ScanPasofamiFailed;
	if ((h->Flags & FlagTrainer) &&
	    SkipBytes(in, TrainerSize, Window) < TrainerSize)
		return ScanTooShort | fails;

	if (rom > 0) {
		OpenSection(&sect, name, ".prg", in);
		if (CheckDouble && h->ROMBanks == 2)
			got = ScanBanks(in, h, name, Window, &sect, &cut);
		else
			got = CopyBytes(in, rom, &sect, NULL, Window);
		if (!EndSection(&sect, &cut, got, rom, &fails))
			return ScanTooShort | fails;
	}
	if (vrom > 0) {
		OpenSection(&sect, name, ".chr", in);
		got = CopyBytes(in, vrom, &sect, &cut, Window);
		if (!EndSection(&sect, &cut, got, vrom, &fails))
			return ScanTooShort | fails;
	}
	Close(&cut, ScanCutFailed, &fails);

	if (MoreData(in))
		result |= ScanTooLong;
	if (BanksDoubled())
		result |= ScanDoubled;
	return result | fails;
}
