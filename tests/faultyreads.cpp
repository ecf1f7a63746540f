// Loaded into the tool with LD_PRELOAD: reads of an input named like
// "E5016-anything" fail with EIO from byte 5016 on, as at a bad sector.
// A read that reaches the bad byte gets what lies before it; one that
// starts there or later gets the error.  Every other file reads as usual.
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The offset of the bad byte of fd's file, or -1 when it has none.
long long
BadByte(int fd)
{
	char link[64], path[4096];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	ssize_t n = readlink(link, path, sizeof path - 1);
	if (n <= 0)
		return -1;
	path[n] = '\0';
	const char *base = strrchr(path, '/');
	base = base ? base + 1 : path;
	char *end;
	if (base[0] != 'E' || base[1] < '0' || base[1] > '9')
		return -1;
	long long at = strtoll(base + 1, &end, 10);
	return *end == '-' ? at : -1;
}

// How many of n bytes at off may be read from fd; -1 when none, with errno
// set to EIO.
long long
Allowed(int fd, long long off, size_t n)
{
	long long bad = off < 0 ? -1 : BadByte(fd);
	if (bad < 0 || off + (long long)n <= bad)
		return (long long)n;
	if (off >= bad) {
		errno = EIO;
		return -1;
	}
	return bad - off;
}

template <typename F>
F
Next(const char *name)
{
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t
read(int fd, void *buf, size_t n)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t)>("read");
	long long ok = Allowed(fd, (long long)lseek(fd, 0, SEEK_CUR), n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok);
}

ssize_t
pread64(int fd, void *buf, size_t n, off64_t off)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
	long long ok = Allowed(fd, (long long)off, n);
	return ok < 0 ? -1 : real(fd, buf, (size_t)ok, off);
}

ssize_t
pread(int fd, void *buf, size_t n, off_t off)
{
	return pread64(fd, buf, n, (off64_t)off);
}

ssize_t
copy_file_range(int in, off64_t *inoff, int out, off64_t *outoff, size_t n,
    unsigned flags)
{
	static auto real = Next<ssize_t (*)(int, off64_t *, int, off64_t *, size_t,
	    unsigned)>("copy_file_range");
	long long at = inoff ? (long long)*inoff : (long long)lseek(in, 0, SEEK_CUR);
	long long ok = Allowed(in, at, n);
	return ok < 0 ? -1 : real(in, inoff, out, outoff, (size_t)ok, flags);
}

ssize_t
sendfile64(int out, int in, off64_t *inoff, size_t n)
{
	static auto real = Next<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64");
	long long at = inoff ? (long long)*inoff : (long long)lseek(in, 0, SEEK_CUR);
	long long ok = Allowed(in, at, n);
	return ok < 0 ? -1 : real(out, in, inoff, (size_t)ok);
}

ssize_t
sendfile(int out, int in, off_t *inoff, size_t n)
{
	return sendfile64(out, in, (off64_t *)inoff, n);
}

}  // extern "C"
