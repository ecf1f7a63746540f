#include "fileio/run.h"

#include "fileio/sys.h"

void
BeginFileRun(FileRun *run)
{
	run->Table = TableNone;
	run->TableId = FileId();
	run->Null = NullNotYet;
}

void
NameTable(FileRun *run, int fd)
{
	FileFacts facts;

	if (fd < 0)
		run->Table = TableNone;
	else if (LookAt(fd, &facts) != 0)
		run->Table = TableUnknown;
	else if (facts.Known) {
		run->Table = TableKnown;
		run->TableId = facts.Id;
	} else
		/* Windows tells no identity of a console or a pipe, and no
		 * derived name leads to either. */
		run->Table = facts.Regular ? TableUnknown : TableNone;
}

void
EndFileRun(FileRun *run)
{
	if (run->Null >= 0)
		(void)close(run->Null);
	run->Null = NullNotYet;
}
