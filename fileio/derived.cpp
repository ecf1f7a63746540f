#include "fileio/derived.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

#include "common/changeext.h"
#include "fileio/input.h"
#include "fileio/sys.h"
#include "fileio/signals.h"

/* What is known of the file that the table goes to. */
static enum {
	TableNone,	/* no table, or none that a name can lead to */
	TableKnown,	/* TableId is its identity */
	TableUnknown,	/* there is one, but which file it is cannot be had */
} Table = TableNone;
static FileId TableId;

void
SetTableOutput(int fd)
{
	struct stat st;

	if (fd < 0)
		Table = TableNone;
	else if (fstat(fd, &st) != 0)
		Table = TableUnknown;
	else if (IdOf(fd, &st, &TableId) == 0)
		Table = TableKnown;
	else
		/* Windows tells no identity of a console or a pipe, and no
		 * derived name leads to either. */
		Table = S_ISREG(st.st_mode) ? TableUnknown : TableNone;
}

/* Tells whether id may be the table's file: where the table's own
 * identity is not known, any file may. */
static int
IsTable(const FileId *id)
{
	if (Table == TableUnknown)
		return 1;
	return Table == TableKnown && id->Dev == TableId.Dev &&
	    id->Ino == TableId.Ino;
}

OutFile
NoOutput(void)
{
	OutFile out = { -1, 0, 0 };
	return out;
}

/*
 * Opens an existing name for writing without truncating it, so that a
 * name leading back to the input or to the table (a link, another
 * spelling, /dev/stdout) is found out before a byte of either is lost.
 */
static int
OpenExisting(const char *name, InFile *in)
{
	FileId id;
	struct stat st;
	int fd;

	StatInput(in);
	if (!in->HaveId)
		return -1;
	/* O_NONBLOCK keeps a fifo without a reader from hanging the run. */
	fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_BINARY | O_CLOEXEC,
	    0666);
	if (fd < 0)
		return -1;
	if (fstat(fd, &st) != 0 || IdOf(fd, &st, &id) != 0 ||
	    (id.Dev == in->Id.Dev && id.Ino == in->Id.Ino) || IsTable(&id))
		goto refuse;
	if (S_ISREG(st.st_mode)) {
		if (ftruncate(fd, 0) != 0)
			goto refuse;
	} else {
#ifndef _WIN32
		/* A fifo with a reader: from here on, writes wait for it. */
		int flags = fcntl(fd, F_GETFL);
		if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
			goto refuse;
#endif
	}
	return fd;
refuse:
	(void)close(fd);
	return -1;
}

void
CreateDerived(OutFile *out, const char *image, const char *ext, InFile *in)
{
	char name[NameMax];
	int fd;

	*out = NoOutput();
	out->Failed = 1;
	if (DeriveName(name, sizeof name, image, ext) == NULL)
		return;

	/* A name that is new is neither the input nor the table: one call. */
	fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, 0666);
	if (fd < 0 && errno == EEXIST)
		fd = OpenExisting(name, in);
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

void
WriteOut(OutFile *out, const void *buf, long long n)
{
	const char *p = (const char *)buf;

	if (!Writable(out))
		return;
	while (n > 0) {
		size_t ask = CallSize(n);
		WritingDerived = 1;
#ifdef _WIN32
		long long w = write(out->Fd, p, (unsigned)ask);
#else
		long long w = write(out->Fd, p, ask);
#endif
		WritingDerived = 0;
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

#ifdef __linux__
long long
KernelCopyTo(OutFile *out, int from, long long *pos, size_t n)
{
	off_t off = (off_t)*pos;
	long long r;

	if (!Writable(out)) {
		errno = EBADF;
		return -1;
	}
	WritingDerived = 1;
	r = copy_file_range(from, &off, out->Fd, NULL, n, 0);
	WritingDerived = 0;
	if (r > 0) {
		out->Size += r;
		*pos += r;
	}
	return r;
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
#ifdef _WIN32
	if (_lseeki64(out->Fd, out->Size, SEEK_SET) < 0)
#else
	if (lseek(out->Fd, (off_t)out->Size, SEEK_SET) < 0)
#endif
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
