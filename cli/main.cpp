#include <stdio.h>

#include "cli/listing.h"
#include "cli/table.h"
#include "common/fileio.h"

int
main(int argc, char *argv[])
{
	if (argc < 2) {
		Usage(stderr, argc > 0 ? argv[0] : "cartlog");
		return 1;
	}
	CatchWriteSignals();
	ParseOptions(argc, argv, stderr);
	PrintHead(stdout);
	for (int i = 1; i < argc; i++)
		if (IsFileArgument(argv[i]))
			ListFile(stdout, argv[i]);
	PrintFoot(stdout);
	return FinishOutput(stdout, stderr, argv[0]);
}
