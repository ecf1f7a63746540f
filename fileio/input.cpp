#include "fileio/input.h"

#include <errno.h>
#include <string.h>

#include "fileio/sys.h"

int
OpenInput(InFile *in, FileRun *run, const char *name)
{
	memset(in, 0, sizeof *in);
	in->Name = name;
	in->Run = run;
	in->Fd = open(name, O_RDONLY | O_BINARY | O_CLOEXEC);
	return in->Fd < 0 ? -1 : 0;
}

void
CloseInput(InFile *in)
{
	/* Nothing is written to an input: a failed close loses nothing. */
	if (in->Fd >= 0)
		(void)close(in->Fd);
	in->Fd = -1;
}

void
LookAtInput(InFile *in)
{
	if (in->Looked)
		return;
	in->Looked = 1;
	if (LookAt(in->Fd, &in->Facts) != 0)
		return;
	/*
	 * Some regular files (those of /proc, for one) claim a length that
	 * their data does not have; a size below what was already read
	 * gives them away, and they are read like a pipe.
	 */
	if (in->Facts.Regular && in->Facts.Size >= in->Pos)
		in->Sized = in->ByOffset = 1;
}

int
InputIdKnown(const InFile *in)
{
	return in->Facts.Known;
}

int
IsInput(const InFile *in, const FileId *id)
{
	return in->Facts.Known && SameFile(&in->Facts.Id, id);
}

long long
InputPos(const InFile *in)
{
	return in->Pos;
}

int
InputByOffset(const InFile *in)
{
	return in->ByOffset;
}

long long
WithinSize(const InFile *in, long long n)
{
	long long left = in->Facts.Size - in->Pos;

	if (!in->Sized)
		return n;
	return n < left ? n : left > 0 ? left : 0;
}

/* Puts the descriptor at offset at for a read in order.  Returns 0, or -1
 * where it stands elsewhere and cannot be moved. */
static int
SeekInputTo(InFile *in, long long at)
{
	if (in->At == at)
		return 0;
	if (SeekTo(in->Fd, at) != 0)
		return -1;
	in->At = at;
	return 0;
}

/* One read of up to n bytes at offset at.  Returns what read(2) returns,
 * with 0 too where the descriptor cannot be put at at. */
static long long
ReadOnce(InFile *in, long long at, void *buf, size_t n)
{
	long long r;

#ifndef _WIN32
	if (in->ByOffset) {
		r = pread(in->Fd, buf, n, (off_t)at);
		if (r >= 0 || errno != ESPIPE)
			return r;
		/* A regular file that cannot be read by offset: some FUSE
		 * files and virtual files.  Nothing was read: go on in order
		 * from here. */
		in->ByOffset = 0;
	}
#endif
	/* Windows' C runtime has no pread (Windows itself reads at an offset
	 * only through its own handles): a regular file is put at the offset
	 * for each read, and can be read again all the same. */
	if (SeekInputTo(in, at) != 0)
		return 0;
	r = ReadSome(in->Fd, buf, n);
	if (r > 0)
		in->At += r;
	return r;
}

long long
ReadAt(InFile *in, long long at, void *buf, long long n)
{
	long long got = 0;

	while (got < n) {
		long long r = ReadOnce(in, at + got, (char *)buf + got, OneCall(n - got));
		if (r < 0 && errno == EINTR)
			continue;
		/* A read error ends the data, as the end of the file does. */
		if (r <= 0)
			break;
		got += r;
	}
	return got;
}

int
ReadAgainFrom(InFile *in, long long at)
{
	return in->ByOffset ? 0 : SeekInputTo(in, at);
}

void
Advance(InFile *in, long long n)
{
	in->Pos += n;
}

long long
ReadUpTo(InFile *in, void *buf, long long n)
{
	long long got = ReadAt(in, in->Pos, buf, WithinSize(in, n));

	Advance(in, got);
	return got;
}

int
ReadOneMore(InFile *in)
{
	unsigned char c;

	/* A stale size, a bad sector or a file cut meanwhile: only a byte
	 * that comes makes the file longer than its sections. */
	return ReadUpTo(in, &c, 1) == 1;
}
