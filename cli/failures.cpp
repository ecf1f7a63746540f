/*
 * Keeps a stream's first write failure and its reason; later ones are dropped, and the stream's
 * own error flag still reveals failures that were not noted.
 */
#include "cli/failures.h"

#include <errno.h>

#ifdef _WIN32
#include <windows.h>
#endif

Stream
StreamOf(FILE *f)
{
	Stream s = { f, 0, 0 };
	return s;
}

int
WriteErrno(int err)
{
#ifdef _WIN32
	// Read first, before another call can replace the thread's last error.
	DWORD e = GetLastError();

	/* Windows says ERROR_NO_DATA of such a pipe, wine the other two. */
	if (err == EINVAL && (e == ERROR_NO_DATA || e == ERROR_BROKEN_PIPE ||
	    e == ERROR_PIPE_NOT_CONNECTED))
		return EPIPE;
#endif
	return err;
}

void
NoteWriteError(Stream *out, int err)
{
	if (out->Failed)
		return;
	out->Failed = 1;
	out->Errno = WriteErrno(err);
}

int
WriteFailed(const Stream *out, int *reason)
{
	*reason = out->Failed ? out->Errno : 0;
	return out->Failed || ferror(out->File);
}
