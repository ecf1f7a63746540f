#include "cli/failures.h"

#include <errno.h>

#ifdef _WIN32
#include <windows.h>
#endif

/* The first failed write of each stream written to, and its errno. */
enum { StreamsMax = 4 };
static struct {
	FILE *Stream;
	int Errno;
} Failures[StreamsMax];

int
WriteErrno(int err)
{
#ifdef _WIN32
	DWORD e = GetLastError();

	/* Windows says ERROR_NO_DATA of such a pipe, wine the other two. */
	if (err == EINVAL && (e == ERROR_NO_DATA || e == ERROR_BROKEN_PIPE ||
	    e == ERROR_PIPE_NOT_CONNECTED))
		return EPIPE;
#endif
	return err;
}

/* Where out's failure is noted, or NULL. */
static int *
FailureOf(FILE *out)
{
	for (int i = 0; i < StreamsMax; i++)
		if (Failures[i].Stream == out)
			return &Failures[i].Errno;
	return NULL;
}

void
NoteWriteError(FILE *out, int err)
{
	if (FailureOf(out) != NULL)
		return;
	for (int i = 0; i < StreamsMax; i++) {
		if (Failures[i].Stream == NULL) {
			Failures[i].Stream = out;
			Failures[i].Errno = WriteErrno(err);
			return;
		}
	}
	/* No room: the stream's own error flag still tells. */
}

int
FailureNoted(FILE *out)
{
	return FailureOf(out) != NULL;
}

int
WriteFailed(FILE *out, int *reason)
{
	const int *noted = FailureOf(out);

	*reason = noted != NULL ? *noted : 0;
	return noted != NULL || ferror(out);
}

void
ForgetStream(FILE *out)
{
	for (int i = 0; i < StreamsMax; i++)
		if (Failures[i].Stream == out)
			Failures[i].Stream = NULL;
}
