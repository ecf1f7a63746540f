/*
 * The byte path: how the bytes of one stretch of an input go where they
 * are due, in the order they go.  Any of the ways below may stop short;
 * the next takes over from where it stopped.
 *
 *  1. In the kernel: copy_file_range(2) to the output, or sendfile(2) to
 *     the null device where no file takes the bytes.  Only by offset, from
 *     a regular input; nothing passes through the process.
 *  2. Through the run's block: read, then written to every output.  Reads
 *     and writes apart, so a read that fails ends the data, and says for
 *     certain where the input ends, while a write that fails only fails
 *     its output.  The only way for an input read in order, and for two
 *     outputs where the kernel copies none of the bytes: one read serves
 *     both.
 *  3. For two outputs of an input read by offset, once the kernel has
 *     copied some of the bytes to the first, the second gets a copy of its
 *     own, asked only for what the first got; where it gets less (the file
 *     was cut between the two), the first gives back the rest, so that
 *     both hold the same bytes.
 */
#include "fileio/move.h"

#include <errno.h>
#include <stddef.h>

#include "fileio/derived.h"
#include "fileio/input.h"
#include "fileio/run.h"
#include "fileio/sys.h"

#ifdef CARTLOG_KERNEL_MOVES
#include <sys/sendfile.h>

/* The null device, where bytes that no file takes are sent: opened at the
 * run's first need and kept to its end, a descriptor of its own all
 * along.  Returns it, or -1 when it could not be opened. */
static int
NullOf(FileRun *run)
{
	if (run->Null == NullNotYet)
		run->Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
	return run->Null;
}

/* Passes over up to n bytes at offset at in the kernel, which reads them
 * into the page cache and sends them to the null device.  Returns how many
 * it passed, in one call; 0 where it cannot say, which leaves the bytes to
 * the block. */
static long long
PassOver(InFile *in, long long at, long long n)
{
	int null = NullOf(in->Run);

	if (null < 0)
		return 0;
	for (;;) {
		off_t from = (off_t)at;
		long long r = sendfile(null, in->Fd, &from, OneCall(n));
		if (r < 0 && errno == EINTR)
			continue;
		return r > 0 ? r : 0;
	}
}
#endif

/* 1. Moves up to n bytes at offset at in the kernel: copied to out, or
 * passed over where out is NULL.  Returns how many moved; stops at the
 * first call that moves none, whatever the reason, and leaves the rest to
 * the block, which can tell the reasons apart.  None where the input is
 * read in order, or the system has no such calls. */
static long long
InKernel(InFile *in, long long at, long long n, OutFile *out)
{
	long long done = 0;

#ifdef CARTLOG_KERNEL_MOVES
	if (!InputByOffset(in))
		return 0;
	while (done < n) {
		long long r = out != NULL ? CopyInKernel(out, in, at + done, n - done) :
		    PassOver(in, at + done, n - done);
		if (r <= 0)
			break;
		done += r;
	}
#else
	(void)in;
	(void)at;
	(void)n;
	(void)out;
#endif
	return done;
}

/* 2. Reads up to n bytes at offset at through the run's block, writing
 * them to a and to b, where each is given.  Returns how many came. */
static long long
ThroughBlock(InFile *in, long long at, long long n, OutFile *a, OutFile *b)
{
	unsigned char *block = in->Run->Block;
	long long all = 0;

	while (all < n) {
		long long want = n - all < (long long)BlockSize ? n - all :
		    (long long)BlockSize;
		long long got = ReadAt(in, at + all, block, want);
		WriteOut(a, block, got);
		WriteOut(b, block, got);
		all += got;
		if (got < want)
			break;
	}
	return all;
}

/* Moves up to n bytes at offset at to out, or passes over them where out
 * is NULL: in the kernel first, then through the block from where it
 * stopped.  Returns how many came. */
static long long
CopyOrPass(InFile *in, long long at, long long n, OutFile *out)
{
	long long done = InKernel(in, at, n, out);

	if (done < n)
		done += ThroughBlock(in, at + done, n - done, out, NULL);
	return done;
}

/* Copies up to n bytes at offset at to first and to second.  Returns how
 * many came. */
static long long
TwoCopies(InFile *in, long long at, long long n, OutFile *first,
    OutFile *second)
{
	long long done = InKernel(in, at, n, first);

	/* Nothing moved in the kernel: one pass through the block. */
	if (done == 0)
		return ThroughBlock(in, at, n, first, second);
	/* 3. */
	long long one = done + ThroughBlock(in, at + done, n - done, first, NULL);
	if (ReadAgainFrom(in, at) != 0) {
		/* The file refused reads by offset during the first copy,
		 * its bytes went on in order, and it cannot be put back: they
		 * cannot be had again. */
		FailOut(second);
		return one;
	}
	long long two = CopyOrPass(in, at, one, second);
	/* The file was cut between the two copies: both keep only the
	 * bytes that the second got. */
	TakeBack(first, one - two);
	return two;
}

long long
SkipBytes(InFile *in, long long n)
{
	return CopyBytes(in, n, NULL, NULL);
}

long long
CopyBytes(InFile *in, long long n, OutFile *a, OutFile *b)
{
	long long at = InputPos(in), k;

	n = WithinSize(in, n);
	if (n <= 0)
		return 0;
	/* Only the outputs that can still take bytes: a first, if any. */
	if (!Writable(a))
		a = NULL;
	if (!Writable(b))
		b = NULL;
	if (a == NULL) {
		a = b;
		b = NULL;
	}
	if (b != NULL)
		k = TwoCopies(in, at, n, a, b);
	else
		/* One output, or none, in which case the bytes are passed
		 * over: they must still be there. */
		k = CopyOrPass(in, at, n, a);
	Advance(in, k);
	return k;
}
