#include "fileio/move.h"

#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/sendfile.h>
#endif

#include "fileio/derived.h"
#include "fileio/input.h"
#include "fileio/sys.h"
#include "fileio/signals.h"

/* Where bytes go through the process: a pipe's data, and whatever the
 * kernel will not copy or pass over. */
static unsigned char CopyBlock[BlockSize];

/*
 * Reads up to n bytes that lie ahead bytes past the input's position
 * through the block, writing them to whichever of a and b are writable.
 * Returns how many came; a failed write stops that output, never the
 * reading.
 */
static long long
Relay(InFile *in, long long ahead, long long n, OutFile *a, OutFile *b)
{
	long long done = 0;

	while (done < n) {
		long long want = n - done < (long long)BlockSize ? n - done :
		    (long long)BlockSize;
		long long got = ReadAhead(in, ahead + done, CopyBlock, want);
		WriteOut(a, CopyBlock, got);
		WriteOut(b, CopyBlock, got);
		done += got;
		if (got < want)
			break;
	}
	return done;
}

#ifdef __linux__
/* The null device, where bytes that no file takes are sent: opened once,
 * at the first need, and kept for the run. */
static int
NullDevice(void)
{
	static int fd = -2;	/* not opened yet */

	if (fd == -2)
		fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
	return fd;
}

/*
 * Moves up to n bytes from the input's offset pos inside the kernel: to
 * out as cp does, or, where out is NULL, to the null device, which reads
 * them into the page cache without copying them to the process.  A read
 * error or the input's end shows in the count, as from a read.  Returns
 * the bytes moved; stops early, leaving the rest to the caller, at
 * anything but a whole move: the input's end, a read error, a write error
 * or a kernel that will not copy between these two files.
 */
static long long
KernelMove(InFile *in, long long pos, long long n, OutFile *out)
{
	long long done = 0;

	while (done < n) {
		long long at = pos + done;
		off_t from = (off_t)at;
		size_t ask = CallSize(n - done);
		long long r;
		if (out != NULL)
			r = KernelCopyTo(out, in->Fd, &at, ask);
		else if (NullDevice() >= 0)
			r = sendfile(NullDevice(), in->Fd, &from, ask);
		else
			break;	/* the block reads them instead */
		if (r < 0 && errno == EINTR)
			continue;
		if (r <= 0)
			break;
		done += r;
	}
	return done;
}
#endif

/*
 * Copies up to n bytes of a regular input at its position to out, or when
 * out is NULL reads and drops them.  Where the kernel stops short, the
 * block takes over: its reads and writes are apart, so a read error
 * shortens the count, and says for certain where the input ends, while a
 * write error only fails out.  Returns how many came.
 */
static long long
MoveAt(InFile *in, long long n, OutFile *out)
{
	long long done = 0;

#ifdef __linux__
	done = KernelMove(in, in->Pos, n, out);
#endif
	if (done == n)
		return n;
	return done + Relay(in, done, n - done, out, NULL);
}

long long
SkipBytes(InFile *in, long long n)
{
	return CopyBytes(in, n, NULL, NULL);
}

long long
CopyBytes(InFile *in, long long n, OutFile *a, OutFile *b)
{
	long long k, kb;

	if (n <= 0)
		return 0;
	StatInput(in);
	n = Span(in, n);
	if (!in->ByOffset) {
		k = Relay(in, 0, n, a, b);
	} else if (!Writable(a) && !Writable(b)) {
		/* Nothing takes these bytes, but they must be there. */
		k = MoveAt(in, n, NULL);
	} else {
		/* By offset each output takes the same bytes in a copy of its
		 * own; the second is asked only for what the first got. */
		k = n;
		if (Writable(a))
			k = MoveAt(in, k, a);
		if (Writable(b) && !in->ByOffset) {
			/* The file refused the first copy's reads by offset,
			 * and its bytes went on in order: they cannot be read
			 * a second time. */
			FailOut(b);
		} else if (Writable(b)) {
			kb = MoveAt(in, k, b);
			/* The file shrank between the two: the less holds. */
			TakeBack(a, k - kb);
			k = kb;
		}
	}
	Advance(in, k);
	return k;
}
