#include "cli/listing.h"

#include <errno.h>
#include <string.h>

#include "cli/table.h"
#include "common/options.h"
#include "image/doubled.h"
#include "image/romheader.h"
#include "image/scan.h"

/* Room for every note of a row: all of them together are far shorter. */
enum { NotesMax = 1024 };

void
Usage(FILE *err, const char *prog)
{
	fprintf(err,
	    "CARTLOG .NES File Processor\n"
	    "Usage: %s [-ahcp] files...\n"
	    "    -a - Use ANSI escape sequences for colors\n"
	    "    -h - Write out separate headers for files\n"
	    "    -c - Check file sizes\n"
	    "    -p - Generate PASOFAMI files: .PRM,.PRG,.CHR\n"
	    "    -d - Check 32kB ROMs for doubling\n", prog);
}

void
ParseOptions(int argc, char *const argv[], FILE *err)
{
	for (int i = 1; i < argc; i++) {
		if (argv[i][0] != '-')
			continue;
		for (const char *p = argv[i] + 1; *p != '\0'; p++) {
			switch (*p) {
			case 'a':
				UseANSI = 1;
				break;
			case 'c':
				CheckSize = 1;
				break;
			case 'd':
				CheckDouble = 1;
				break;
			case 'h':
				WriteHeader = 1;
				break;
			case 'p':
				WritePRM = 1;
				break;
			default:
				fprintf(err, "%s: Unknown option -%c\n",
				    argv[0], *p);
				break;
			}
		}
	}
}

int
IsFileArgument(const char *arg)
{
	return arg[0] != '-';
}

static void
AddNote(char *notes, const char *text)
{
	size_t len = strlen(notes);

	snprintf(notes + len, NotesMax - len, "%s", text);
}

static void
AddScanNotes(char *notes, int result)
{
	char percent[64];

	if (result & ScanTooShort)
		AddNote(notes, "[File is too short]");
	if (result & ScanTooLong)
		AddNote(notes, "[File is too long]");
	if (result & ScanDoubled) {
		snprintf(percent, sizeof percent, "[%ld percent doubled]",
		    DoubledPercent(SuspCount));
		AddNote(notes, percent);
	}
	if (result & ScanCutFailed)
		AddNote(notes, "[Failed writing cut image]");
	if (result & ScanPrmFailed)
		AddNote(notes, "[Failed writing PASOFAMI files]");
}

void
ListFile(FILE *out, const char *name)
{
	InFile in;
	RomHeader h;
	char notes[NotesMax] = "";

	if (OpenInput(&in, name) != 0) {
		Error(out, name, "Couldn't open file");
		return;
	}
	if (ReadHeader(&in, &h) != 0) {
		Error(out, name, "Couldn't read header");
	} else if (!CheckMagic(&h)) {
		Error(out, name, "Invalid header");
	} else {
		if (h.ROMBanks == 0)
			AddNote(notes, "[Invalid ROM size]");
		if (CheckSize || CheckDouble || WritePRM)
			AddScanNotes(notes, Scan(&in, &h, name));
		if (WriteHeader && WriteHeaderCopy(name, &h, &in) != 0)
			AddNote(notes, "[Failed writing header]");
		PrintRow(out, name, &h, notes);
	}
	CloseInput(&in);
}

int
FinishOutput(FILE *out, FILE *err, const char *prog)
{
	/* A full disk shows only here, when the buffered table goes out. */
	int failed = fflush(out) != 0 || ferror(out);
	int saved = errno;

	if (fclose(out) != 0 && !failed) {
		failed = 1;
		saved = errno;
	}
	if (!failed)
		return 0;
	fprintf(err, "%s: stdout: %s\n", prog, strerror(saved ? saved : EIO));
	return 1;
}
