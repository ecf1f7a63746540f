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
// test program may change it between cases; rules are apart by spaces, and
// each names what fails, never the how-manyth call:
//   KIND@WHO:EFFECT[@WHERE]
// KIND is the kind of operation:
//   read        read(2) and pread(2): bytes through the process
//   write       write(2)
//   copy        the kernel's copies: copy_file_range(2) and sendfile(2)
//   open, seek, close, ftruncate, fstat
//   getfl, setfl  fcntl(2) asking for a descriptor's flags, or setting them
// WHO is the start of the last part of the file's name (for a copy, either
// end's; for open, the path's), or a descriptor number.  WHERE says where
// in that file the fault strikes:
//   N     for read, write and copy, the call that would move byte N of the
//         file, counted from its start (for a pipe or a fifo, from the
//         first byte through the descriptor); for seek, the seek to byte N
//   r, w  for open, the open for reading, or for writing
// Without WHERE every such call misbehaves.  With it, an effect that
// passes (EINTR, short=N, sigpipe) strikes the first such call alone, and
// one that lasts every one.  EFFECT is one of
//   EIO, EINTR, ENOSPC, EPERM, EINVAL, EMFILE
//                                      fail with that errno, doing nothing
//   ESPIPE                             the same, but only for a call that
//                                      names an offset (pread, a copy),
//                                      as a file that cannot be read by
//                                      offset refuses those alone
//   short=N                            move at most N bytes
//   zero                               move nothing and say 0
//   sigpipe                            raise SIGPIPE first, then go on
//   otherdev                           (fstat) say another device
//   newino                             (fstat) say an inode number never
//                                      said before, as a file system that
//                                      numbers a file anew at every look
// Where FAULTS_STRUCK names a file, each rule that strikes a call is added
// to it, one line each, the first time it does: a test can tell a rule
// that struck nothing from one that struck and changed nothing.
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
	bool NewIno = false;	// fstat: an inode number never said before
};

// One call, as the rules see it: its kind, the descriptor it is made on
// and the other end of a copy (or -1), the bytes it would move there
// ([From, To) of each end's file), and for open its path and flags.
struct Call {
	const char *Kind;
	int Fd = -1, Other = -1;
	long long From = -1, To = -1, OtherFrom = -1, OtherTo = -1;
	bool ByOffset = false;	// it names an offset
	const char *Path = nullptr;
	int Flags = 0;
};

// The rules that have struck once and pass, and those that have struck at
// all, by their place in FAULTS; all are new again whenever FAULTS changes.
enum { RulesMax = 16 };
bool Spent[RulesMax], Told[RulesMax];
char SpentFor[1024];

// Adds rule, which struck a call, to the file FAULTS_STRUCK names.  errno
// is left as it was.
void
Tell(const char *rule)
{
	static auto open_ = Next<int (*)(const char *, int, ...)>("open64");
	static auto write_ = Next<ssize_t (*)(int, const void *, size_t)>("write");
	static auto close_ = Next<int (*)(int)>("close");
	const char *path = getenv("FAULTS_STRUCK");
	if (path == nullptr || *path == '\0')
		return;
	int saved = errno;
	int fd = open_(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd >= 0) {
		char line[160];
		int n = snprintf(line, sizeof line, "%s\n", rule);
		(void)write_(fd, line, (size_t)n);
		(void)close_(fd);
	}
	errno = saved;
}

// Tells whether who names the file of fd: its descriptor number, or the
// start of its name.
bool
Names(const char *who, int fd)
{
	if (fd < 0)
		return false;
	if (*who >= '0' && *who <= '9')
		return atoi(who) == fd;
	char path[4096];
	return strncmp(BaseOf(fd, path, sizeof path), who, strlen(who)) == 0;
}

// Tells whether the rule for who, with WHERE where ("" for none), strikes c.
bool
Strikes(const Call &c, const char *who, const char *where)
{
	if (c.Path != nullptr) {
		const char *base = strrchr(c.Path, '/');
		if (strncmp(base ? base + 1 : c.Path, who, strlen(who)) != 0)
			return false;
		if (*where == '\0')
			return true;
		bool writes = (c.Flags & O_ACCMODE) != O_RDONLY;
		return strcmp(where, writes ? "w" : "r") == 0;
	}
	long long from, to;
	if (Names(who, c.Fd)) {
		from = c.From;
		to = c.To;
	} else if (Names(who, c.Other)) {
		from = c.OtherFrom;
		to = c.OtherTo;
	} else {
		return false;
	}
	if (*where == '\0')
		return true;
	long long byte = atoll(where);
	return from >= 0 && from <= byte && byte < to;
}

// One rule of FAULTS, taken apart.
struct Parsed {
	char Rule[128];	// as FAULTS gives it
	char Text[128];
	const char *Kind, *Who, *Effect, *Where;
	bool Passes;	// an effect that strikes once where WHERE is given
};

// Takes rule apart into p.  Returns false when it is no rule.
bool
Parse(const char *rule, Parsed *p)
{
	snprintf(p->Rule, sizeof p->Rule, "%s", rule);
	snprintf(p->Text, sizeof p->Text, "%s", rule);
	char *at = strchr(p->Text, '@'), *colon = at ? strchr(at, ':') : nullptr;
	if (at == nullptr || colon == nullptr)
		return false;
	*at = *colon = '\0';
	char *where = strchr(colon + 1, '@');
	if (where != nullptr)
		*where++ = '\0';
	p->Kind = p->Text;
	p->Who = at + 1;
	p->Effect = colon + 1;
	p->Where = where != nullptr ? where : "";
	p->Passes = strcmp(p->Effect, "EINTR") == 0 || strncmp(p->Effect, "short=", 6) == 0 ||
	    strcmp(p->Effect, "sigpipe") == 0;
	return true;
}

// Adds what rule p does to a call to e.
void
Apply(const Parsed &p, Effect *e)
{
	static const struct { const char *name; int err; } errs[] = {
		{ "EIO", EIO }, { "EINTR", EINTR }, { "ENOSPC", ENOSPC },
		{ "EPERM", EPERM }, { "ESPIPE", ESPIPE }, { "EINVAL", EINVAL },
		{ "EMFILE", EMFILE },
	};
	for (const auto &x : errs)
		if (strcmp(p.Effect, x.name) == 0)
			e->Err = x.err;
	if (strncmp(p.Effect, "short=", 6) == 0) {
		long long n = atoll(p.Effect + 6);
		if (e->Short < 0 || n < e->Short)
			e->Short = n;
	}
	e->Zero = e->Zero || strcmp(p.Effect, "zero") == 0;
	e->Pipe = e->Pipe || strcmp(p.Effect, "sigpipe") == 0;
	e->OtherDev = e->OtherDev || strcmp(p.Effect, "otherdev") == 0;
	e->NewIno = e->NewIno || strcmp(p.Effect, "newino") == 0;
}

// What FAULTS asks of the call c.  The rules whose effect passes come
// first: a call that they cut short moves fewer bytes, and a rule for a
// byte past those does not strike it.
Effect
Rule(Call c)
{
	Effect e;
	const char *rules = getenv("FAULTS");
	if (rules == nullptr || *rules == '\0')
		return e;
	if (strncmp(rules, SpentFor, sizeof SpentFor) != 0) {
		snprintf(SpentFor, sizeof SpentFor, "%s", rules);
		memset(Spent, 0, sizeof Spent);
		memset(Told, 0, sizeof Told);
	}
	Parsed parsed[RulesMax];
	int n = 0;
	char copy[1024];
	snprintf(copy, sizeof copy, "%s", rules);
	for (char *save = nullptr, *r = strtok_r(copy, " ", &save);
	    r != nullptr && n < RulesMax; r = strtok_r(nullptr, " ", &save))
		if (Parse(r, &parsed[n]))
			n++;
	for (int pass = 0; pass < 2; pass++) {
		bool passing = pass == 0;
		for (int i = 0; i < n; i++) {
			const Parsed &p = parsed[i];
			if (p.Passes != passing || Spent[i] || strcmp(p.Kind, c.Kind) != 0 ||
			    !Strikes(c, p.Who, p.Where))
				continue;
			/* Only a call that names an offset can be refused one. */
			if (strcmp(p.Effect, "ESPIPE") == 0 && !c.ByOffset)
				continue;
			Apply(p, &e);
			if (p.Passes && *p.Where != '\0')
				Spent[i] = true;
			if (!Told[i])
				Tell(p.Rule);
			Told[i] = true;
		}
		if (e.Short >= 0) {
			if (c.To > c.From + e.Short)
				c.To = c.From + e.Short;
			if (c.OtherTo > c.OtherFrom + e.Short)
				c.OtherTo = c.OtherFrom + e.Short;
		}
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

// Bytes read from and written to each descriptor since it was opened: where
// a pipe or a fifo stands.
enum { DescriptorsMax = 1024 };
long long Through[DescriptorsMax];

// Where fd stands: its offset, or for a pipe the bytes through it so far.
long long
Position(int fd)
{
	long long at = (long long)RealOffset(fd);
	if (at >= 0 || fd < 0 || fd >= DescriptorsMax)
		return at;
	return Through[fd];
}

// Counts r bytes through fd, where a call moved them.
void
Moved(int fd, long long r)
{
	if (r > 0 && fd >= 0 && fd < DescriptorsMax)
		Through[fd] += r;
}

// A descriptor that starts anew: just opened, or closed.
void
Fresh(int fd)
{
	if (fd >= 0 && fd < DescriptorsMax)
		Through[fd] = 0;
}

// A call of kind on fd that moves up to n bytes from where fd stands, or
// from off where off is not -1.
Call
Moving(const char *kind, int fd, size_t n, long long off = -1)
{
	Call c;
	c.Kind = kind;
	c.Fd = fd;
	c.ByOffset = off >= 0;
	c.From = off >= 0 ? off : Position(fd);
	c.To = c.From + (long long)n;
	return c;
}

// A call of kind on fd alone, that moves no bytes.
Call
On(const char *kind, int fd)
{
	Call c;
	c.Kind = kind;
	c.Fd = fd;
	return c;
}

// A kernel copy of up to n bytes from in, at *inoff or where it stands, to
// out, at *outoff or where it stands.
Call
Copying(int in, const off64_t *inoff, int out, const off64_t *outoff, size_t n)
{
	Call c = Moving("copy", in, n, inoff ? (long long)*inoff : -1);
	c.Other = out;
	c.OtherFrom = outoff ? (long long)*outoff : Position(out);
	c.OtherTo = c.OtherFrom + (long long)n;
	return c;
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
	Effect e = Rule(On("fstat", fd));
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	if (got == 0 && e.OtherDev)
		st->st_dev ^= 0x5a5a;
	static unsigned long long looks;
	if (got == 0 && e.NewIno)
		st->st_ino = (decltype(st->st_ino))(0x7a000000ULL + ++looks);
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
	Effect e = Rule(On(cmd == F_GETFL ? "getfl" : cmd == F_SETFL ? "setfl" : "fcntl", fd));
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
	Call c;
	c.Kind = "open";
	c.Path = path;
	c.Flags = flags;
	Effect e = Rule(c);
	if (e.Err) {
		errno = e.Err;
		return -1;
	}
	int fd = real(path, flags, mode);
	Fresh(fd);
	return fd;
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
	if (!Before(Rule(Moving("read", fd, n)), &n, &result))
		return result;
	long long ok = Allowed(fd, (long long)RealOffset(fd), n);
	ssize_t r = ok < 0 ? -1 : real(fd, buf, (size_t)ok);
	Moved(fd, r);
	return r;
}

ssize_t
pread64(int fd, void *buf, size_t n, off64_t off)
{
	static auto real = Next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
	ssize_t result;
	if (NoOffsets(fd))
		return -1;
	if (!Before(Rule(Moving("read", fd, n, (long long)off)), &n, &result))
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
	if (!Before(Rule(Moving("write", fd, n)), &n, &result))
		return result;
	ssize_t r = real(fd, buf, n);
	Moved(fd, r);
	return r;
}

off64_t
lseek64(int fd, off64_t off, int whence)
{
	static auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
	long long to = whence == SEEK_SET ? (long long)off :
	    whence == SEEK_CUR ? (long long)RealOffset(fd) + (long long)off : -1;
	Call c = Moving("seek", fd, 1, to);
	c.ByOffset = true;
	Effect e = Rule(c);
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
	if (!Before(Rule(Copying(in, inoff, out, outoff, n)), &n, &result))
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
	if (!Before(Rule(Copying(in, inoff, out, nullptr, n)), &n, &result))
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
	Effect e = Rule(On("close", fd));
	int r = real(fd);
	Fresh(fd);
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
	Effect e = Rule(On("ftruncate", fd));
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
