#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/listing.h"
#include "common/signals.h"
#include "common/stdfds.h"

int
main(int argc, char *argv[])
{
	int status;

	GuardStandardDescriptors();
#ifdef _WIN32
	/* Names come in UTF-8, as the manifest asks; a console shows them
	 * so only in its UTF-8 code page, which it gets back at the end. */
	UINT cp = GetConsoleOutputCP();
	if (cp != 0)
		(void)SetConsoleOutputCP(CP_UTF8);
#endif
	CatchWriteSignals();
	status = Listing(argc, argv, stdout, stderr);
#ifdef _WIN32
	if (cp != 0)
		(void)SetConsoleOutputCP(cp);
#endif
	return status;
}
