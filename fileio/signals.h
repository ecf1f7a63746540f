// The signals that a write may raise, and which of them may end the run.
#pragma once

#include <signal.h>

// Set while a derived file is being written, by the one call of
// derived.cpp that writes one: SIGPIPE then fails only that write.
extern volatile sig_atomic_t WritingDerived;

// Lets only the table's reader end the run by going away: a write to a
// derived file that raises SIGPIPE or SIGXFSZ just fails, like any other
// failed write, while SIGPIPE from standard output still ends the process
// unless the caller ignores it.  Called once, before anything is written.
void CatchWriteSignals(void);
