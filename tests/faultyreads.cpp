// The suite's failure library, loaded with LD_PRELOAD into the tool (or
// into the test program itself): a disk and a file system that misbehave
// on cue.  Two ways to ask:
//
// By the input's name:
//   "E5016-anything"  reads fail with EIO from byte 5016 on, as at a bad
//                     sector: a read that reaches the bad byte gets what
//                     lies before it, one that starts there or later the
//                     error.
//   "S-anything"      cannot be read by offset, nor seek, as a FUSE file
//                     opened non-seekable: pread, lseek and the kernel's
//                     copies with an offset fail with ESPIPE; read works.
//   "Z300-anything"   its fstat says 300 bytes more than it holds, as a
//                     stale size from a network file system's cache.
//
// By rules in the environment variable FAULTS, read at every call, so a
// test program may change it between cases; rules are apart by spaces:
//   CALL@WHO:EFFECT[#FROM[+COUNT]]
// CALL is read, pread, write, copy_file_range, sendfile, close, ftruncate,
// fstat, lseek, fcntl or open.  WHO is a descriptor number, or the start of
// the name of the file at the descriptor (either end of a copy), or for
// open the start of the last part of the path opened.  The matching calls are
// counted from 1: the FROMth (1 unless given) and the COUNT after it (all
// unless given) misbehave.  EFFECT is one of
//   EIO, EINTR, ENOSPC, EPERM, ESPIPE, EINVAL, EMFILE
//                                      fail with that errno, doing nothing
//   short=N                            move at most N bytes
//   zero                               move nothing and say 0
//   sigpipe                            raise SIGPIPE first, then go on
//   otherdev                           (fstat) say another device
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

template <typename F>
F
Next(const char *name)
{
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The last part of the name of fd's file, into buf; "" when it has none.
// errno is left as it was.
const char *
BaseOf(int fd, char *buf, size_t size)
{
	char link[64];
	int saved = errno;
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	ssize_t n = readlink(link, buf, size - 1);
	errno = saved;
	if (n <= 0)
		return "";
	buf[n] = '\0';
	const char *base = strrchr(buf, '/');
	return base ? base + 1 : buf;
}

// The number that follows letter at the start of fd's file name and ends
// with '-' ("E5016-x" gives 5016 for 'E', "S-x" 0 for 'S'), or -1 when the
// name does not begin so.
long long
Tagged(int fd, char letter)
{
	char path[4096];
	const char *base = BaseOf(fd, path, sizeof path);
	if (base[0] != letter)
		return -1;
	char *end;
	long long at = base[1] == '-' ? 0 : strtoll(base + 1, &end, 10);
	if (base[1] != '-' && (base[1] < '0' || base[1] > '9' || *end != '-'))
		return -1;
	return at;
}

// What a rule does to a call.
struct Effect {
	int Err = 0;		// fail with this errno
	long long Short = -1;	// move at most this many bytes
	bool Zero = false;	// move nothing, say 0
	bool Pipe = false;	// raise SIGPIPE first
	bool OtherDev = false;	// fstat: another device
	bool Any() const { return Err || Short >= 0 || Zero || Pipe || OtherDev; }
};

// Calls that matched each rule so far, by the rule's place in FAULTS; the
// counts start again whenever FAULTS changes.
enum { RulesMax = 16 };
long long Seen[RulesMax];
char SeenFor[1024];

// A path, for a rule on the file that open is about to open.
const char *Opening;

bool
Matches(const char *who, int fd)
{
	if (Opening != nullptr) {
		const char *base = strrchr(Opening, '/');
		return strncmp(base ? base + 1 : Opening, who, strlen(who)) == 0;
	}
	if (*who >= '0' && *who <= '9')
		return atoi(who) == fd;
	char path[4096];
	return strncmp(BaseOf(fd, path, sizeof path), who, strlen(who)) == 0;
}

// What FAULTS asks of this call to call on descriptor fd (and other, the
// other end of a copy, or -1).
Effect
Rule(const char *call, int fd, int other = -1)
{
	Effect e;
	const char *rules = getenv("FAULTS");
	if (rules == nullptr || *rules == '\0')
		return e;
	if (strncmp(rules, SeenFor, sizeof SeenFor) != 0) {
		snprintf(SeenFor, sizeof SeenFor, "%s", rules);
		memset(Seen, 0, sizeof Seen);
	}
	char copy[1024];
	snprintf(copy, sizeof copy, "%s", rules);
	int place = 0;
	for (char *save = nullptr, *r = strtok_r(copy, " ", &save);
	    r != nullptr && place < RulesMax; r = strtok_r(nullptr, " ", &save), place++) {
		char *at = strchr(r, '@'), *colon = at ? strchr(at, ':') : nullptr;
		if (at == nullptr || colon == nullptr)
			continue;
		*at = *colon = '\0';
		char *effect = colon + 1, *hash = strchr(effect, '#');
		long long from = 1, count = -1;
		if (hash != nullptr) {
			*hash = '\0';
			char *plus = strchr(hash + 1, '+');
			from = atoll(hash + 1);
			if (plus != nullptr)
				count = atoll(plus + 1);
		}
		if (strcmp(r, call) != 0 ||
		    !(Matches(at + 1, fd) || (other >= 0 && Matches(at + 1, other))))
			continue;
		long long n = ++Seen[place];
		if (n < from || (count >= 0 && n >= from + count))
			continue;
		static const struct { const char *name; int err; } errs[] = {
			{ "EIO", EIO }, { "EINTR", EINTR }, { "ENOSPC", ENOSPC },
			{ "EPERM", EPERM }, { "ESPIPE", ESPIPE }, { "EINVAL", EINVAL },
			{ "EMFILE", EMFILE },
		};
		for (const auto &x : errs)
			if (strcmp(effect, x.name) == 0)
				e.Err = x.err;
		if (strncmp(effect, "short=", 6) == 0)
			e.Short = atoll(effect + 6);
		e.Zero = e.Zero || strcmp(effect, "zero") == 0;
		e.Pipe = e.Pipe || strcmp(effect, "sigpipe") == 0;
		e.OtherDev = e.OtherDev || strcmp(effect, "otherdev") == 0;
	}
	return e;
}

// Applies e before a call that moves up to n bytes: returns false with
// the call's result in *result when the call is not to be made, else
// cuts n as asked.
bool
Before(const Effect &e, size_t *n, ssize_t *result)
{
	if (e.Pipe)
		raise(SIGPIPE);
	if (e.Err) {
		errno = e.Err;
		*result = -1;
		return false;
	}
	if (e.Zero) {
		*result = 0;
		return false;
	}
	if (e.Short >= 0 && (long long)*n > e.Short)
		*n = (size_t)e.Short;
	return true;
}

// Fails with ESPIPE where fd's file cannot be read by offset.
bool
NoOffsets(int fd)
{
	if (Tagged(fd, 'S') < 0)
		return false;
	errno = ESPIPE;
	return true;
}

// Where fd stands, or -1 for a pipe; errno is left as it was, which the
// caller may still be about to read.
off64_t
RealOffset(int fd)
{
	static auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
	int saved = errno;
	off64_t at = real(fd, 0, SEEK_CUR);
	errno = saved;
	return at;
}

// How many of n bytes at off may be read from fd; -1 when none, with errno
// set to EIO.
long long
Allowed(int fd, long long off, size_t n)
{
	long long bad = off < 0 ? -1 : Tagged(fd, 'E');
	if (bad < 0 || off + (long long)n <= bad)
		return (long long)n;
	if (off >= bad) {
		errno = EIO;
		return -1;
	}
	return bad - off;
}

// What fstat says of fd: the truth, less whatever the name or a rule asks.
template <typename Stat>
int
Pretend(int fd, int got, Stat *st)
{
	Effect e = Rule("fstat", fd);
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	if (got == 0 && e.OtherDev)
		st->st_dev ^= 0x5a5a;
	long long more = got == 0 && S_ISREG(st->st_mode) ? Tagged(fd, 'Z') : -1;
	if (more > 0)
		st->st_size += (decltype(st->st_size))more;
	return got;
}

// fcntl(2) for the commands that take an int or nothing, as the tool's do.
int
Fcntl(int fd, int cmd, va_list ap)
{
	static auto real = Next<int (*)(int, int, ...)>("fcntl64");
	static auto older = Next<int (*)(int, int, ...)>("fcntl");
	long arg = va_arg(ap, long);
	Effect e = Rule("fcntl", fd);
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	return real ? real(fd, cmd, arg) : older(fd, cmd, arg);
}

// open(2), failed where a rule names the last part of its path.
int
Open(const char *path, int flags, va_list ap)
{
	static auto real = Next<int (*)(const char *, int, ...)>("open64");
	mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
	Opening = path;
	Effect e = Rule("open", -1);
	Opening = nullptr;
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	return real(path, flags, mode);
}

}  // namespace

extern "C" {

// Marks the library as loaded, for a test program that needs it.
int FaultyLibraryLoaded = 1;

ssize_t
read(int fd, void *buf, size_t n)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t)>("read");
	ssize_t result;
	if (!Before(Rule("read", fd), &n, &result))
		return result;
	long long ok = Allowed(fd, (long long)RealOffset(fd), n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok);
}

ssize_t
pread64(int fd, void *buf, size_t n, off64_t off)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
	ssize_t result;
	if (NoOffsets(fd))
		return -1;
	if (!Before(Rule("pread", fd), &n, &result))
		return result;
	long long ok = Allowed(fd, (long long)off, n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok, off);
}

ssize_t
pread(int fd, void *buf, size_t n, off_t off)
{
	return pread64(fd, buf, n, (off64_t)off);
}

ssize_t
write(int fd, const void *buf, size_t n)
{
	static auto real = Next<ssize_t (*)(int, const void *, size_t)>("write");
	ssize_t result;
	if (!Before(Rule("write", fd), &n, &result))
		return result;
	return real(fd, buf, n);
}

off64_t
lseek64(int fd, off64_t off, int whence)
{
	static auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
	Effect e = Rule("lseek", fd);
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	return NoOffsets(fd) ? -1 : real(fd, off, whence);
}

off_t
lseek(int fd, off_t off, int whence)
{
	return (off_t)lseek64(fd, (off64_t)off, whence);
}

ssize_t
copy_file_range(int in, off64_t *inoff, int out, off64_t *outoff, size_t n,
    unsigned flags)
{
	static auto real = Next<ssize_t (*)(int, off64_t *, int, off64_t *, size_t,
	    unsigned)>("copy_file_range");
	ssize_t result;
	if (inoff != nullptr && NoOffsets(in))
		return -1;
	if (!Before(Rule("copy_file_range", in, out), &n, &result))
		return result;
	long long at = inoff ? (long long)*inoff : (long long)RealOffset(in);
	long long ok = Allowed(in, at, n);
	return ok < 0 ? -1 : real(in, inoff, out, outoff, (size_t)ok, flags);
}

ssize_t
sendfile64(int out, int in, off64_t *inoff, size_t n)
{
	static auto real = Next<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64");
	ssize_t result;
	if (inoff != nullptr && NoOffsets(in))
		return -1;
	if (!Before(Rule("sendfile", in, out), &n, &result))
		return result;
	long long at = inoff ? (long long)*inoff : (long long)RealOffset(in);
	long long ok = Allowed(in, at, n);
	return ok < 0 ? -1 : real(out, in, inoff, (size_t)ok);
}

ssize_t
sendfile(int out, int in, off_t *inoff, size_t n)
{
	return sendfile64(out, in, (off64_t *)inoff, n);
}

int
fcntl(int fd, int cmd, ...)
{
	va_list ap;
	va_start(ap, cmd);
	int r = Fcntl(fd, cmd, ap);
	va_end(ap);
	return r;
}

int fcntl64(int fd, int cmd, ...) __attribute__((alias("fcntl")));

int
open(const char *path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	int r = Open(path, flags, ap);
	va_end(ap);
	return r;
}

int open64(const char *path, int flags, ...) __attribute__((alias("open")));

// What a fortified build calls for an open(2) without a mode.
int __open_2(const char *path, int flags);
int
__open_2(const char *path, int flags)
{
	return open(path, flags);
}

int __open64_2(const char *path, int flags) __attribute__((alias("__open_2")));

int
close(int fd)
{
	static auto real = Next<int (*)(int)>("close");
	Effect e = Rule("close", fd);
	int r = real(fd);
	/* Closed all the same, as close(2) leaves it after an error. */
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	return r;
}

int
ftruncate64(int fd, off64_t len)
{
	static auto real = Next<int (*)(int, off64_t)>("ftruncate64");
	Effect e = Rule("ftruncate", fd);
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	return real(fd, len);
}

int
ftruncate(int fd, off_t len)
{
	return ftruncate64(fd, (off64_t)len);
}

int
fstat64(int fd, struct stat64 *st)
{
	static auto real = Next<int (*)(int, struct stat64 *)>("fstat64");
	return Pretend(fd, real(fd, st), st);
}

int
fstat(int fd, struct stat *st)
{
	static auto real = Next<int (*)(int, struct stat *)>("fstat");
	return Pretend(fd, real(fd, st), st);
}

#if defined(__GLIBC__) && (__GLIBC__ == 2 && __GLIBC_MINOR__ < 33)
// Before glibc 2.33, fstat was inline and called this.
int
__fxstat64(int ver, int fd, struct stat64 *st)
{
	static auto real = Next<int (*)(int, int, struct stat64 *)>("__fxstat64");
	return Pretend(fd, real(ver, fd, st), st);
}
#endif

}  // extern "C"
