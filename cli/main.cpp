/*
 * Sets up descriptors and signals before Listing opens or writes anything.
 */
#include <stdio.h>

#include "cli/listing.h"
#include "fileio/signals.h"
#include "fileio/stdfds.h"

int
main(int argc, char *argv[])
{
	GuardStandardDescriptors();
	CatchWriteSignals();
	return Listing(argc, argv, stdout, stderr);
}
