// Loaded into the tool with LD_PRELOAD: a disk and a file system that
// misbehave on cue, chosen by how an input is named.
//   "E5016-anything"  reads fail with EIO from byte 5016 on, as at a bad
//                     sector: a read that reaches the bad byte gets what
//                     lies before it, one that starts there or later the
//                     error.
//   "S-anything"      cannot be read by offset, nor seek, as a FUSE file
//                     opened non-seekable: pread, lseek and the kernel's
//                     copies with an offset fail with ESPIPE; read works.
//   "Z300-anything"   its fstat says 300 bytes more than it holds, as a
//                     stale size from a network file system's cache.
// And with FAULTY_FSTAT_FD=N in the environment, fstat of descriptor N
// fails with EIO.  Every other file behaves as usual.
#include <dlfcn.h>
#include <errno.h>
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

// The number that follows letter at the start of fd's file name and ends
// with '-' ("E5016-x" gives 5016 for 'E', "S-x" 0 for 'S'), or -1 when the
// name does not begin so.
long long
Tagged(int fd, char letter)
{
	char link[64], path[4096];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	ssize_t n = readlink(link, path, sizeof path - 1);
	if (n <= 0)
		return -1;
	path[n] = '\0';
	const char *base = strrchr(path, '/');
	base = base ? base + 1 : path;
	if (base[0] != letter)
		return -1;
	char *end;
	long long at = base[1] == '-' ? 0 : strtoll(base + 1, &end, 10);
	if (base[1] != '-' && (base[1] < '0' || base[1] > '9' || *end != '-'))
		return -1;
	return at;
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

off64_t
RealOffset(int fd)
{
	static auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
	return real(fd, 0, SEEK_CUR);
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

// What fstat says of fd: the truth, less whatever the name or the
// environment asks.
template <typename Stat>
int
Pretend(int fd, int got, Stat *st)
{
	const char *failing = getenv("FAULTY_FSTAT_FD");
	if (failing != nullptr && atoi(failing) == fd) {
		errno = EIO;
		return -1;
	}
	long long more = got == 0 && S_ISREG(st->st_mode) ? Tagged(fd, 'Z') : -1;
	if (more > 0)
		st->st_size += more;
	return got;
}

}  // namespace

extern "C" {

ssize_t
read(int fd, void *buf, size_t n)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t)>("read");
	long long ok = Allowed(fd, (long long)RealOffset(fd), n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok);
}

ssize_t
pread64(int fd, void *buf, size_t n, off64_t off)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
	if (NoOffsets(fd))
		return -1;
	long long ok = Allowed(fd, (long long)off, n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok, off);
}

ssize_t
pread(int fd, void *buf, size_t n, off_t off)
{
	return pread64(fd, buf, n, (off64_t)off);
}

off64_t
lseek64(int fd, off64_t off, int whence)
{
	static auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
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
	if (inoff != nullptr && NoOffsets(in))
		return -1;
	long long at = inoff ? (long long)*inoff : (long long)RealOffset(in);
	long long ok = Allowed(in, at, n);
	return ok < 0 ? -1 : real(in, inoff, out, outoff, (size_t)ok, flags);
}

ssize_t
sendfile64(int out, int in, off64_t *inoff, size_t n)
{
	static auto real = Next<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64");
	if (inoff != nullptr && NoOffsets(in))
		return -1;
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
