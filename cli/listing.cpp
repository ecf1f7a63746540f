#include "cli/listing.h"

#include <errno.h>
#include <string.h>

#include "cli/console.h"
#include "cli/failures.h"
#include "cli/table.h"
#include "common/options.h"
#include "fileio/input.h"
#include "fileio/signals.h"
#include "fileio/stdfds.h"
#include "image/doubled.h"
#include "image/romheader.h"
#include "image/scan.h"

/* Room for every note of a row: all of them together are far shorter. */
enum { NotesMax = 1024 };

void
BeginRun(Run *run, FILE *out, FILE *err)
{
	run->Out = StreamOf(out);
	run->Err = StreamOf(err);
	BeginFileRun(&run->Files);
}

void
EndRun(Run *run)
{
	EndFileRun(&run->Files);
}

void
Usage(Stream *err, const char *prog)
{
	Print(err,
	    "CARTLOG .NES File Processor\n"
	    "Usage: %s [-ahcp] files...\n"
	    "    -a - Use ANSI escape sequences for colors\n"
	    "    -h - Write out separate headers for files\n"
	    "    -c - Check file sizes\n"
	    "    -p - Generate PASOFAMI files: .PRM,.PRG,.CHR\n"
	    "    -d - Check 32kB ROMs for doubling\n", prog);
}

/* Tells whether an argument names a file rather than options. */
static int
IsFileArgument(const char *arg)
{
	return arg[0] != '-';
}

void
ParseOptions(int argc, char *const argv[], Stream *err)
{
	UseANSI = CheckSize = CheckDouble = WriteHeader = WritePRM = 0;
	for (int i = 1; i < argc; i++) {
		if (IsFileArgument(argv[i]))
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
				Print(err, "%s: Unknown option -%c\n",
				    argv[0], *p);
				break;
			}
		}
	}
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
	if (result & ScanPasofamiFailed)
		AddNote(notes, "[Failed writing PASOFAMI files]");
}

/* Lists one image as a row of the run's table, after whatever scan,
 * derived files and header copy the options ask for. */
static void
ListFile(Run *run, const char *name)
{
	Stream *out = &run->Out;
	InFile in;
	RomHeader h;
	char notes[NotesMax] = "";

	if (OpenInput(&in, &run->Files, name) != 0) {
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
		if (CheckSize || CheckDouble || WritePRM) {
			/* One length for the whole walk, taken before anything
			 * is written, whatever then happens to the file. */
			LookAtInput(&in);
			AddScanNotes(notes, Scan(&in, &h));
		}
		if (WriteHeader && WriteHeaderCopy(&h, &in) != 0)
			AddNote(notes, "[Failed writing header]");
		PrintRow(out, name, &h, notes);
	}
	CloseInput(&in);
}

/* Flushes and closes out; on failure says so on err, naming the first
 * failure's reason, and returns 1. */
static int
FinishOutput(Stream *out, Stream *err, const char *prog)
{
	int failed, reason;

	/* What is still buffered goes out now. */
	errno = 0;
	if (fflush(out->File) != 0)
		NoteWriteError(out, errno);
	failed = WriteFailed(out, &reason);
	errno = 0;
	if (fclose(out->File) != 0 && !failed) {
		failed = 1;
		reason = WriteErrno(errno);
	}
	if (!failed)
		return 0;
	Print(err, "%s: stdout: %s\n", prog,
	    reason != 0 ? strerror(reason) : "write error");
	return 1;
}

/* Tells whether everything written to err reached it. */
static int
ErrorsWritten(Stream *err)
{
	int reason;

	if (fflush(err->File) != 0)
		NoteWriteError(err, errno);
	return !WriteFailed(err, &reason);
}

/* The name to give in messages: the one the program was run by. */
static const char *
ProgramName(int argc, char *argv[])
{
	return argc > 0 ? argv[0] : "cartlog";
}

int
ListArguments(Run *run, int argc, char *argv[])
{
	int status;

	if (argc < 2) {
		Usage(&run->Err, ProgramName(argc, argv));
		(void)ErrorsWritten(&run->Err);
		return 1;
	}
	ParseOptions(argc, argv, &run->Err);
	NameTable(&run->Files, fileno(run->Out.File));
	PrintHead(&run->Out);
	for (int i = 1; i < argc; i++)
		if (IsFileArgument(argv[i]))
			ListFile(run, argv[i]);
	PrintFoot(&run->Out);
	status = FinishOutput(&run->Out, &run->Err, argv[0]);
	/* A message that did not reach its reader fails the run as well,
	 * though nothing is left to say so. */
	if (!ErrorsWritten(&run->Err))
		status = 1;
	return status;
}

int
Listing(int argc, char *argv[], FILE *out, FILE *err)
{
	Run run;
	int status;

	BeginRun(&run, out, err);
	status = ListArguments(&run, argc, argv);
	EndRun(&run);
	return status;
}

int
ToolMain(int argc, char *argv[])
{
	/* The process's one run, in static storage, so that the pages of its
	 * block are the process's only where bytes pass through it. */
	static Run run;

	BeginRun(&run, stdout, stderr);
	/* Standard input may stay closed: nothing reads it, and an image
	 * opened in its place is read like any other.  The table and the
	 * messages must not go where no standard stream was. */
	if (GuardStandardDescriptors() & (LostStdout | LostStderr)) {
		Print(&run.Err, "%s: /dev/null: %s\n", ProgramName(argc, argv),
		    strerror(errno));
		(void)ErrorsWritten(&run.Err);
		return 1;
	}
	CatchWriteSignals();
	/* The process ends with the run, and its end gives back what the
	 * run holds: a close of the null device would be a call for
	 * nothing. */
	return ListArguments(&run, argc, argv);
}
