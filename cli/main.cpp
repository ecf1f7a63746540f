#include <stdio.h>

#include "cli/listing.h"
#include "common/signals.h"

int
main(int argc, char *argv[])
{
	CatchWriteSignals();
	return Listing(argc, argv, stdout, stderr);
}
