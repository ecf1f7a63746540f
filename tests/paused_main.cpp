// The tool as it is, but for a pause right after it first sets the
// console's colour, until a Ctrl+C ends it: the console tests' way to the
// instant between a colour set and anything after it.
#include <windows.h>

#include "cli/console.h"
#include "cli/listing.h"
#include "tests/harness.h"

namespace {

void
PauseOnce()
{
	static bool paused;
	if (paused)
		return;
	paused = true;
	/* Tell the test that the colour is set, then wait for its Ctrl+C. */
	HANDLE h = CreateFileW(L"coloured", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
	    FILE_ATTRIBUTE_NORMAL, nullptr);
	if (h != INVALID_HANDLE_VALUE)
		CloseHandle(h);
	Sleep(RunTimeLimit * 1000);
}

}  // namespace

int
main(int argc, char *argv[])
{
	ColourSetHook = PauseOnce;
	return ToolMain(argc, argv);
}
