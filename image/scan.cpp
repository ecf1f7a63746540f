#include "image/scan.h"

#include <stddef.h>

#include "fileio/move.h"
#include "fileio/derived.h"
#include "fileio/input.h"
#include "common/options.h"
#include "export/pasofami.h"
#include "image/doubled.h"

/* Both ROM banks of a 32 kB image, side by side for the comparison. */
static unsigned char Banks[2 * RomBankSize];

static void
Close(OutFile *out, int failbit, int *fails)
{
	if (CloseOut(out) != 0)
		*fails |= failbit;
}

/* Opens the section file with extension ext when the set is being split. */
static void
OpenSection(OutFile *sect, int split, const char *name, const char *ext,
    InFile *in)
{
	*sect = NoOutput();
	if (split)
		CreateDerived(sect, name, ext, in);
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
	long long trainer = (h->Flags & FlagTrainer) ? TrainerSize : 0;
	long long rom = (long long)h->ROMBanks * RomBankSize;
	long long vrom = (long long)h->VROMBanks * VromBankSize;
	int split = WritePRM;
	int compare = CheckDouble && h->ROMBanks == 2;
	OutFile sect = NoOutput(), cut = NoOutput();
	long long got;
	int fails = 0, result = 0;

	SuspCount = 0;
	/* One length for the whole walk, whatever happens to the file. */
	StatInput(in);
	if (split && WritePrmFile(name, h, in) != 0)
		fails |= ScanPasofamiFailed;
	if (!split && !compare) {
		/* No file takes a byte of this image: one pass reads it all. */
		if (SkipBytes(in, trainer + rom + vrom) < trainer + rom + vrom)
			return ScanTooShort;
	} else {
		if (SkipBytes(in, trainer) < trainer)
			return ScanTooShort | fails;
		if (rom > 0) {
			OpenSection(&sect, split, name, ".prg", in);
			if (compare)
				got = ScanBanks(in, h, name, Banks, &sect, &cut);
			else
				got = CopyBytes(in, rom, &sect, NULL);
			if (!EndSection(&sect, &cut, got, rom, &fails))
				return ScanTooShort | fails;
		}
		if (vrom > 0) {
			OpenSection(&sect, split, name, ".chr", in);
			got = CopyBytes(in, vrom, &sect, &cut);
			if (!EndSection(&sect, &cut, got, vrom, &fails))
				return ScanTooShort | fails;
		}
		Close(&cut, ScanCutFailed, &fails);
	}

	if (MoreData(in))
		result |= ScanTooLong;
	if (BanksDoubled())
		result |= ScanDoubled;
	return result | fails;
}
