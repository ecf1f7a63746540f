#include "common/fileio.h"

#include "common/changeext.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif
#ifndef _MSC_VER
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

#ifdef _WIN32
/* The C runtime's st_ino is always 0 here; ask the file system instead. */
static int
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
static int
IdOf(int, const struct stat *st, FileId *id)
{
	id->Dev = (unsigned long long)st->st_dev;
	id->Ino = (unsigned long long)st->st_ino;
	return 0;
}
#endif

/* Set while a derived file is being written. */
static volatile sig_atomic_t WritingDerived;

#ifndef _WIN32
static void
OnPipe(int sig)
{
	/* A derived file's write then fails with EPIPE and becomes a note. */
	if (WritingDerived)
		return;
	/* The table's reader is gone: end as the default action would. */
	signal(sig, SIG_DFL);
	raise(sig);
}
#endif

void
CatchWriteSignals(void)
{
#ifndef _WIN32
	struct sigaction sa, old;

	/* Past the size limit a write fails with EFBIG instead. */
	signal(SIGXFSZ, SIG_IGN);

	/* A caller that ignores SIGPIPE gets EPIPE from the table as well. */
	if (sigaction(SIGPIPE, NULL, &old) != 0 || old.sa_handler != SIG_DFL)
		return;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = OnPipe;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGPIPE, &sa, NULL);
#endif
}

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
	if (in->Fd >= 0)
		close(in->Fd);
	in->Fd = -1;
}

/* Learns the input's identity and length, once; later calls are free. */
static void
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
		in->Regular = 1;
		in->Size = st.st_size;
	}
}

/*
 * One read at pos: by offset once the input is known to be regular, in
 * order otherwise.  Until it is known, every read has been in order, so
 * the descriptor stands at pos then.
 */
static long
ReadSome(InFile *in, long long pos, void *buf, long n)
{
	if (in->Regular) {
#ifdef _WIN32
		/* No read by offset here: place the descriptor first. */
		if (_lseeki64(in->Fd, pos, SEEK_SET) < 0)
			return -1;
#else
		return (long)pread(in->Fd, buf, (size_t)n, (off_t)pos);
#endif
	}
	return (long)read(in->Fd, buf, (unsigned)n);
}

/* Reads up to n bytes at pos; fewer only where the data ends. */
static long
ReadAt(InFile *in, long long pos, void *buf, long n)
{
	long got = 0;

	while (got < n) {
		long r = ReadSome(in, pos + got, (char *)buf + got, n - got);
		if (r < 0 && errno == EINTR)
			continue;
		if (r <= 0)
			break;
		got += r;
	}
	return got;
}

long
ReadFull(InFile *in, void *buf, long n)
{
	long got = ReadAt(in, in->Pos, buf, n);

	in->Pos += got;
	return got;
}

static int
Writable(const OutFile *out)
{
	return out != NULL && out->Fd >= 0 && !out->Failed;
}

/* Of the next n bytes of a regular input, how many its size says there are. */
static long long
Span(const InFile *in, long long n)
{
	long long left = in->Size - in->Pos;

	return n < left ? n : left > 0 ? left : 0;
}

/*
 * Moves up to n bytes from pos on through block to whichever of a and b
 * are open; returns how many the input had.  A regular input is left
 * alone once neither is open, since its size already tells the rest.
 */
static long long
Relay(InFile *in, long long pos, long long n, OutFile *a, OutFile *b,
    unsigned char *block)
{
	long long done = 0;

	while (done < n && (!in->Regular || Writable(a) || Writable(b))) {
		long want = n - done < (long long)BlockSize ? (long)(n - done) : (long)BlockSize;
		long got = ReadAt(in, pos + done, block, want);
		WriteOut(a, block, got);
		WriteOut(b, block, got);
		done += got;
		if (got < want)
			break;
	}
	return done;
}

long long
SkipBytes(InFile *in, long long n, unsigned char *block)
{
	long long k;

	StatInput(in);
	/* A regular input's size says how many there are: none need reading. */
	k = in->Regular ? Span(in, n) : Relay(in, in->Pos, n, NULL, NULL, block);
	in->Pos += k;
	return k;
}

int
MoreData(InFile *in)
{
	unsigned char c;

	StatInput(in);
	if (in->Regular)
		return in->Size > in->Pos;
	return ReadFull(in, &c, 1) == 1;
}

OutFile
NoOutput(void)
{
	OutFile out = { -1, 0 };
	return out;
}

void
CreateDerived(OutFile *out, const char *image, const char *ext, InFile *in)
{
	char name[NameMax];
	FileId id;
	struct stat st;
	int fd;

	*out = NoOutput();
	out->Failed = 1;
	if (DeriveName(name, sizeof name, image, ext) == NULL)
		return;

	/* A name that is new cannot be the input: the common case, one call. */
	fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, 0666);
	if (fd < 0 && errno == EEXIST) {
		StatInput(in);
		if (!in->HaveId)
			return;
		/*
		 * Open without truncating, so that a name leading back to the
		 * input (a link, another spelling) is found out before a byte
		 * of the input is lost.  O_NONBLOCK keeps a fifo without a
		 * reader from hanging the run.
		 */
		fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_BINARY |
		    O_CLOEXEC, 0666);
		if (fd < 0)
			return;
		if (fstat(fd, &st) != 0 || IdOf(fd, &st, &id) != 0 ||
		    (id.Dev == in->Id.Dev && id.Ino == in->Id.Ino)) {
			close(fd);
			return;
		}
		if (S_ISREG(st.st_mode)) {
			if (ftruncate(fd, 0) != 0) {
				close(fd);
				return;
			}
		} else {
#ifndef _WIN32
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
		}
	}
	if (fd < 0)
		return;
	out->Fd = fd;
	out->Failed = 0;
}

void
WriteOut(OutFile *out, const void *buf, long n)
{
	const char *p = (const char *)buf;

	if (!Writable(out))
		return;
	while (n > 0) {
		WritingDerived = 1;
		long w = (long)write(out->Fd, p, (unsigned)n);
		WritingDerived = 0;
		if (w < 0 && errno == EINTR)
			continue;
		if (w <= 0) {
			out->Failed = 1;
			return;
		}
		p += w;
		n -= w;
	}
}

int
CloseOut(OutFile *out)
{
	if (out->Fd >= 0 && close(out->Fd) != 0)
		out->Failed = 1;
	out->Fd = -1;
	return out->Failed ? -1 : 0;
}

#ifdef __linux__
/*
 * Copies inside the kernel, as cp does, from the input's offset pos.
 * Returns the bytes copied; stops early, leaving the rest to the caller,
 * when the kernel refuses or the input ends.
 */
static long long
KernelCopy(InFile *in, long long pos, long long n, OutFile *out)
{
	long long done = 0;

	while (done < n) {
		off_t from = (off_t)(pos + done);
		WritingDerived = 1;
		ssize_t r = copy_file_range(in->Fd, &from, out->Fd, NULL,
		    (size_t)(n - done), 0);
		WritingDerived = 0;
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
 * Copies the n bytes of a regular input that follow its offset to out, if
 * it is open, leaving the offset where it is: in the kernel where it can,
 * through block where it cannot.
 */
static void
CopyAt(InFile *in, long long n, OutFile *out, unsigned char *block)
{
	long long done = 0;

	if (!Writable(out))
		return;
#ifdef __linux__
	done = KernelCopy(in, in->Pos, n, out);
#endif
	Relay(in, in->Pos + done, n - done, out, NULL, block);
}

long long
CopyBytes(InFile *in, long long n, OutFile *a, OutFile *b, unsigned char *block)
{
	long long k;

	StatInput(in);
	if (in->Regular) {
		/* By offset, each output takes the same bytes in a copy of its own. */
		k = Span(in, n);
		CopyAt(in, k, a, block);
		CopyAt(in, k, b, block);
	} else {
		k = Relay(in, in->Pos, n, a, b, block);
	}
	in->Pos += k;
	return k;
}
