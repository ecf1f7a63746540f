#include <stdio.h>

#include "cli/listing.h"
#include "common/signals.h"
#include "common/stdfds.h"

int
main(int argc, char *argv[])
{
	GuardStandardDescriptors();
	CatchWriteSignals();
	return Listing(argc, argv, stdout, stderr);
}
