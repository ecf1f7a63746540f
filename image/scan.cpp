#include "image/scan.h"

#include "common/options.h"
#include "export/pasofami.h"
#include "fileio/derived.h"
#include "fileio/input.h"
#include "fileio/move.h"
#include "image/doubled.h"

/* Closes out, adding failbit to *fails when not everything reached it. */
static void
CloseNoting(OutFile *out, int failbit, int *fails)
{
	if (CloseOut(out) != 0)
		*fails |= failbit;
}

/* Opens the section file with extension ext when the set is being split;
 * leaves sect unopened otherwise. */
static void
OpenSection(OutFile *sect, int split, const char *ext, InFile *in)
{
	*sect = NoOutput();
	if (split)
		CreateDerived(sect, ext, in);
}

/* Reads the two ROM banks of h's image to sect and compares them, leaving
 * their count of equal positions in *equal, and begins the cut image in
 * cut where it is due.  Returns how many bytes of the banks came.  A
 * function of its own, so that only a walk that compares has the banks on
 * its stack. */
static long long __attribute__((noinline))
CompareBanks(InFile *in, const RomHeader *h, OutFile *sect, OutFile *cut, int *equal)
{
	Banks banks = ReadBanks(in, sect);

	*equal = banks.Equal;
	StartCut(cut, &banks, h, in);
	return banks.Got;
}

/* The result of a walk that the data ended early: the cut image finished
 * with what it holds, and the failures so far. */
static int
EndedEarly(OutFile *cut, int fails)
{
	if (FinishCut(cut) != 0)
		fails |= ScanCutFailed;
	return ScanTooShort | fails;
}

/* The walk itself, as Scan describes it; *equal is the banks' count of
 * equal positions, where they were compared. */
static int
Walk(InFile *in, const RomHeader *h, int *equal)
{
	long long trainer = (h->Flags & FlagTrainer) ? TrainerSize : 0;
	long long rom = (long long)h->ROMBanks * RomBankSize;
	long long vrom = (long long)h->VROMBanks * VromBankSize;
	int split = WritePRM;
	int compare = CheckDouble && h->ROMBanks == 2;
	OutFile sect, cut = NoOutput();
	long long got;
	int fails = 0, result = 0;

	if (split && WritePrmFile(h, in) != 0)
		fails |= ScanPasofamiFailed;
	if (!split && !compare) {
		/* No file takes a byte of this image: one pass reads it all. */
		if (SkipBytes(in, trainer + rom + vrom) < trainer + rom + vrom)
			return ScanTooShort;
	} else {
		if (SkipBytes(in, trainer) < trainer)
			return ScanTooShort | fails;
		if (rom > 0) {
			OpenSection(&sect, split, ".prg", in);
			if (compare) {
				got = CompareBanks(in, h, &sect, &cut, equal);
			} else {
				got = CopyBytes(in, rom, &sect, NULL);
			}
			CloseNoting(&sect, ScanPasofamiFailed, &fails);
			if (got < rom)
				return EndedEarly(&cut, fails);
		}
		if (vrom > 0) {
			OpenSection(&sect, split, ".chr", in);
			got = CopyBytes(in, vrom, &sect, &cut);
			CloseNoting(&sect, ScanPasofamiFailed, &fails);
			if (got < vrom)
				return EndedEarly(&cut, fails);
		}
		if (FinishCut(&cut) != 0)
			fails |= ScanCutFailed;
	}

	if (ReadOneMore(in))
		result |= ScanTooLong;
	if (IsDoubled(*equal))
		result |= ScanDoubled;
	return result | fails;
}

int
Scan(InFile *in, const RomHeader *h)
{
	int equal = 0;
	int result = Walk(in, h, &equal);

	SuspCount = (int16_t)equal;
	return result;
}
