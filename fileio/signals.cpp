#include "fileio/signals.h"

#include <stddef.h>

#ifndef _WIN32
static void
OnPipe(int sig)
{
	/* A derived file's write then fails with EPIPE and becomes a note. */
	if (WritingDerived)
		return;
	/* The table's reader is gone: end as the default action would. */
	(void)signal(sig, SIG_DFL);
	(void)raise(sig);
}
#endif

void
CatchWriteSignals(void)
{
#ifndef _WIN32
	/* Every field zero but those set below: no flag from the stack. */
	struct sigaction sa = {}, old;

	/* Past the size limit a write fails with EFBIG instead. */
	(void)signal(SIGXFSZ, SIG_IGN);

	/* A caller that ignores SIGPIPE gets EPIPE from the table as well. */
	if (sigaction(SIGPIPE, NULL, &old) != 0 || old.sa_handler != SIG_DFL)
		return;
	sa.sa_handler = OnPipe;
	(void)sigemptyset(&sa.sa_mask);
	/* No SA_RESTART: a write that a signal interrupts returns to the
	 * loop that made it, which goes on with what is left. */
	(void)sigaction(SIGPIPE, &sa, NULL);
#endif
}
