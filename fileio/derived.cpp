#include "fileio/derived.h"

#include <errno.h>
#include <string.h>

#include "common/changeext.h"
#include "fileio/fileid.h"
#include "fileio/input.h"
#include "fileio/run.h"
#include "fileio/signals.h"
#include "fileio/sys.h"

volatile sig_atomic_t WritingDerived;

/* Tells whether id may be the table's file: where the table's own
 * identity is not known, any file may. */
static int
IsTable(const FileRun *run, const FileId *id)
{
	if (run->Table == TableUnknown)
		return 1;
	return run->Table == TableKnown && SameFile(id, &run->TableId);
}

OutFile
NoOutput(void)
{
	OutFile out = { -1, 0, 0 };
	return out;
}

/* Opens a name that exists for writing without emptying it, so that a name
 * leading back to the input or to the table (a link, another spelling,
 * /dev/stdout) can be found out before a byte of either is lost; a link
 * that leads nowhere yet makes its file, as any open for writing would.
 * Returns the descriptor, or -1.  O_NONBLOCK keeps a fifo without a
 * reader from hanging the run. */
static int
OpenWithoutEmptying(const char *name)
{
	return open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_BINARY | O_CLOEXEC,
	    0666);
}

/* Tells whether the file open as fd, of which facts are the look, must
 * not be written: the input, the table, or one that cannot be told from
 * them. */
static int
Forbidden(const InFile *in, const FileFacts *facts)
{
	return !facts->Known || IsInput(in, &facts->Id) || IsTable(in->Run, &facts->Id);
}

/* Makes the existing file open as fd ready to be written from its start:
 * a regular file emptied, a fifo (which has a reader, or the open would
 * have failed) made to wait for it from here on.  Returns 0, or -1. */
static int
MakeReady(int fd, const FileFacts *facts)
{
	if (facts->Regular)
		return ftruncate(fd, 0) == 0 ? 0 : -1;
#ifndef _WIN32
	int flags = fcntl(fd, F_GETFL);
	if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
		return -1;
#endif
	return 0;
}

/* Takes an existing name for a derived file.  Returns its descriptor, or
 * -1 where it may not or cannot be written. */
static int
TakeExisting(const char *name, InFile *in)
{
	FileFacts facts;
	int fd;

	LookAtInput(in);
	if (!InputIdKnown(in))
		return -1;
	fd = OpenWithoutEmptying(name);
	if (fd < 0)
		return -1;
	if (LookAt(fd, &facts) != 0 || Forbidden(in, &facts) ||
	    MakeReady(fd, &facts) != 0) {
		(void)close(fd);
		return -1;
	}
	return fd;
}

void
CreateDerived(OutFile *out, const char *ext, InFile *in)
{
	char name[NameMax];
	int fd;

	*out = NoOutput();
	out->Failed = 1;
	if (DeriveName(name, sizeof name, in->Name, ext) == NULL)
		return;
	/* The image's own name (G.hdr under -h) is the image, whatever its
	 * file system's inode numbers say: some number a file anew at every
	 * look. */
	if (strcmp(name, in->Name) == 0)
		return;

	/* A name that is new is neither the input nor the table: one call. */
	fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, 0666);
	if (fd < 0 && errno == EEXIST)
		fd = TakeExisting(name, in);
	if (fd < 0)
		return;
	out->Fd = fd;
	out->Failed = 0;
}

int
Writable(const OutFile *out)
{
	return out != NULL && out->Fd >= 0 && !out->Failed;
}

/* One call that puts up to n bytes at the end of out: a write of buf, or
 * where buf is NULL the kernel's copy of the input's bytes at offset at.
 * The only place where a derived file is written: a SIGPIPE that it raises
 * fails this call alone.  Returns what the call returns. */
static long long
PutSome(OutFile *out, const void *buf, InFile *in, long long at, size_t n)
{
	long long r = -1;

	WritingDerived = 1;
	if (buf != NULL)
		r = WriteSome(out->Fd, buf, n);
#ifdef CARTLOG_KERNEL_MOVES
	else {
		off_t from = (off_t)at;
		r = copy_file_range(in->Fd, &from, out->Fd, NULL, n, 0);
	}
#else
	(void)in;
	(void)at;
#endif
	WritingDerived = 0;
	return r;
}

void
WriteOut(OutFile *out, const void *buf, long long n)
{
	const char *p = (const char *)buf;

	if (!Writable(out))
		return;
	while (n > 0) {
		long long w = PutSome(out, p, NULL, 0, OneCall(n));
		if (w < 0 && errno == EINTR)
			continue;
		/* Nothing written is no progress either: never wait on it. */
		if (w <= 0) {
			out->Failed = 1;
			return;
		}
		p += w;
		n -= w;
		out->Size += w;
	}
}

#ifdef CARTLOG_KERNEL_MOVES
long long
CopyInKernel(OutFile *out, InFile *in, long long at, long long n)
{
	for (;;) {
		long long r = PutSome(out, NULL, in, at, OneCall(n));
		if (r < 0 && errno == EINTR)
			continue;
		if (r <= 0)
			return 0;
		out->Size += r;
		return r;
	}
}
#endif

void
FailOut(OutFile *out)
{
	if (out != NULL)
		out->Failed = 1;
}

void
TakeBack(OutFile *out, long long n)
{
	if (!Writable(out) || n <= 0)
		return;
	/* A fifo's reader has the bytes already: that copy is spoilt. */
	if (n > out->Size || ftruncate(out->Fd, (off_t)(out->Size - n)) != 0) {
		out->Failed = 1;
		return;
	}
	out->Size -= n;
	/* The next write goes where the file now ends, not where it ended. */
	if (SeekTo(out->Fd, out->Size) != 0)
		out->Failed = 1;
}

int
CloseOut(OutFile *out)
{
	if (out->Fd >= 0 && close(out->Fd) != 0)
		out->Failed = 1;
	out->Fd = -1;
	return out->Failed ? -1 : 0;
}
