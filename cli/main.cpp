/*
 * Passes the command line to ToolMain and returns its exit status.
 */
#include "cli/listing.h"

int
main(int argc, char *argv[])
{
	return ToolMain(argc, argv);
}
