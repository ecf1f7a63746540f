#include "fileio/input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include "fileio/sys.h"

#ifdef _WIN32
/* The C runtime's st_ino is always 0 here; ask the file system instead. */
int
IdOf(int fd, const struct stat *, FileId *id)
{
	BY_HANDLE_FILE_INFORMATION info;
	HANDLE h = (HANDLE)_get_osfhandle(fd);

	if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info))
		return -1;
	id->Dev = info.dwVolumeSerialNumber;
	id->Ino = ((unsigned long long)info.nFileIndexHigh << 32) |
	    info.nFileIndexLow;
	return 0;
}
#else
int
IdOf(int, const struct stat *st, FileId *id)
{
	id->Dev = (unsigned long long)st->st_dev;
	id->Ino = (unsigned long long)st->st_ino;
	return 0;
}
#endif

int
OpenInput(InFile *in, const char *name)
{
	memset(in, 0, sizeof *in);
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
StatInput(InFile *in)
{
	struct stat st;

	if (in->HaveStat)
		return;
	in->HaveStat = 1;
	if (fstat(in->Fd, &st) != 0)
		return;
	in->HaveId = IdOf(in->Fd, &st, &in->Id) == 0;
	/*
	 * Some regular files (those of /proc, for one) claim a length that
	 * their data does not have; a size below what was already read
	 * gives them away, and they are read like a pipe.
	 */
	if (S_ISREG(st.st_mode) && st.st_size >= in->Pos) {
		in->Regular = in->ByOffset = 1;
		in->Size = st.st_size;
	}
}

#ifndef _WIN32
/* From pos on, in reads in order. */
static void
ReadInOrder(InFile *in, long long pos)
{
	in->ByOffset = 0;
	/*
	 * Every read by offset was refused, so the descriptor stands where
	 * the reads in order before the fstat left it, which is pos.  One
	 * that can seek is put there all the same.
	 */
	(void)lseek(in->Fd, (off_t)pos, SEEK_SET);
}
#endif

/*
 * One read at pos: by offset once the input is known to be regular, in
 * order otherwise.  Until it is known, every read has been in order, so
 * the descriptor stands at pos then.
 */
static long long
ReadSome(InFile *in, long long pos, void *buf, size_t n)
{
	if (in->ByOffset) {
#ifdef _WIN32
		/* No read by offset here: place the descriptor first. */
		if (_lseeki64(in->Fd, pos, SEEK_SET) < 0)
			return -1;
#else
		long long r = pread(in->Fd, buf, n, (off_t)pos);
		if (r >= 0 || errno != ESPIPE)
			return r;
		/* A regular file that cannot be read by offset: some FUSE
		 * files and virtual files.  Nothing was read: go on in
		 * order. */
		ReadInOrder(in, pos);
#endif
	}
#ifdef _WIN32
	return read(in->Fd, buf, (unsigned)n);
#else
	return read(in->Fd, buf, n);
#endif
}

long long
ReadAhead(InFile *in, long long ahead, void *buf, long long n)
{
	long long got = 0;

	while (got < n) {
		long long r = ReadSome(in, in->Pos + ahead + got,
		    (char *)buf + got, CallSize(n - got));
		if (r < 0 && errno == EINTR)
			continue;
		/* A read error ends the data, as the end of the file does. */
		if (r <= 0)
			break;
		got += r;
	}
	return got;
}

size_t
CallSize(long long n)
{
	return n < (1LL << 30) ? (size_t)n : (size_t)1 << 30;
}

void
Advance(InFile *in, long long n)
{
	in->Pos += n;
}

long long
ReadFull(InFile *in, void *buf, long long n)
{
	long long got = ReadAhead(in, 0, buf, Span(in, n));

	Advance(in, got);
	return got;
}

long long
Span(const InFile *in, long long n)
{
	long long left = in->Size - in->Pos;

	if (!in->Regular)
		return n;
	return n < left ? n : left > 0 ? left : 0;
}

int
MoreData(InFile *in)
{
	unsigned char c;

	StatInput(in);
	/* A stale size, a bad sector or a file cut meanwhile: only a byte
	 * that comes makes the file longer than its sections. */
	return ReadFull(in, &c, 1) == 1;
}
