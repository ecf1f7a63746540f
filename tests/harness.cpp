#include "tests/harness.h"

#include <algorithm>
#include <chrono>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <ctype.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

#ifndef CARTLOG_BIN
#error "CARTLOG_BIN must name the binary under test"
#endif

#ifndef _WIN32
/* The test program itself writes no more to a file than a run of the tool
 * may, in every test: a write without end fails with EFBIG, and its test
 * with it, rather than filling the disk. */
static const struct CapWrites {
	CapWrites()
	{
		struct rlimit fsize;
		fsize.rlim_cur = fsize.rlim_max = (rlim_t)RunFileLimit;
		signal(SIGXFSZ, SIG_IGN);
		if (setrlimit(RLIMIT_FSIZE, &fsize) != 0)
			abort();
	}
} kCapWrites;
#endif

TempDir::TempDir() : path_(NewScratchDir("cartlog-test-"))
{
}

std::string
TempDir::operator/(const std::string &name) const
{
	return path_ + "/" + name;
}

#ifdef _WIN32
static void
RemoveTree(const std::string &dir)
{
	WIN32_FIND_DATAA fd;
	HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
	if (h != INVALID_HANDLE_VALUE) {
		do {
			std::string n = fd.cFileName;
			if (n == "." || n == "..")
				continue;
			std::string p = dir + "\\" + n;
			if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
				RemoveTree(p);
			else {
				SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
				DeleteFileA(p.c_str());
			}
		} while (FindNextFileA(h, &fd));
		FindClose(h);
	}
	RemoveDirectoryA(dir.c_str());
}

TempDir::~TempDir()
{
	RemoveTree(path_);
}

/* The C runtime joins arguments with spaces; quote them back apart. */
static std::string
Quote(const std::string &arg)
{
	if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
		return arg;
	std::string q = "\"";
	size_t slashes = 0;
	for (char c : arg) {
		if (c == '\\') {
			slashes++;
			continue;
		}
		q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
		slashes = 0;
		q += c;
	}
	q.append(slashes * 2, '\\');
	return q + "\"";
}

RunResult
RunCartlog(const std::string &dir, const std::vector<std::string> &args,
    const RunOptions &opt)
{
	/* Limits, signals and pipes are set up only for the POSIX runs. */
	if (opt.NoStdin || !opt.StdinPath.empty() || opt.NoStdout || opt.NoStderr ||
	    opt.StderrFull || opt.FileSizeLimit >= 0 || opt.OpenFileLimit >= 0 ||
	    opt.IgnorePipeSignal || opt.Stdout != StdoutFile || opt.Meanwhile ||
	    !opt.Env.empty() || opt.User >= 0 || !opt.Tool.empty()) {
		ADD_FAILURE() << "run option not available on Windows";
		return RunResult();
	}
	TempDir cap;
	std::string outp = cap / "out", errp = cap / "err";
	std::vector<std::string> quoted = { Quote(opt.Argv0) };
	for (const auto &a : args)
		quoted.push_back(Quote(a));
	std::vector<const char *> argv;
	for (const auto &q : quoted)
		argv.push_back(q.c_str());
	argv.push_back(nullptr);

	fflush(stdout);
	fflush(stderr);
	int saved_out = _dup(1), saved_err = _dup(2);
	/* The C runtime hands each descriptor's mode to the child: text
	 * mode here, as from a console or a shell's redirection. */
	int fo = _open(outp.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0666);
	int fe = _open(errp.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0666);
	_dup2(fo, 1);
	_dup2(fe, 2);
	_close(fo);
	_close(fe);
	char cwd[MAX_PATH];
	_getcwd(cwd, sizeof cwd);
	_chdir(dir.c_str());
	/* A Unix path from the build lies on wine's Z: drive, whatever the
	 * current drive is after the chdir. */
	std::string bin = CARTLOG_BIN[0] == '/' ? std::string("Z:") + CARTLOG_BIN : CARTLOG_BIN;
	intptr_t st = _spawnv(_P_WAIT, bin.c_str(), argv.data());
	_chdir(cwd);
	_dup2(saved_out, 1);
	_dup2(saved_err, 2);
	_close(saved_out);
	_close(saved_err);

	RunResult r;
	r.Status = (int)st;
	r.Out = ReadFile(outp);
	r.Err = ReadFile(errp);
	return r;
}
#else
static int
RemoveOne(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

TempDir::~TempDir()
{
	nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

/* In the child: the process state a shell would give the tool. */
static void
ResetChild(const RunOptions &opt)
{
	sigset_t none;

	for (int s = 1; s < NSIG; s++)
		signal(s, SIG_DFL);
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	if (opt.IgnorePipeSignal)
		signal(SIGPIPE, SIG_IGN);
	umask((mode_t)opt.Umask);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
	if (close_range(3, ~0U, 0) != 0)
#endif
		for (int fd = 3; fd < 1024; fd++)
			close(fd);
	struct rlimit fsize;
	fsize.rlim_cur = fsize.rlim_max =
	    (rlim_t)(opt.FileSizeLimit >= 0 ? opt.FileSizeLimit : (long)RunFileLimit);
	setrlimit(RLIMIT_FSIZE, &fsize);
	if (opt.OpenFileLimit >= 0) {
		struct rlimit rl;
		rl.rlim_cur = rl.rlim_max = (rlim_t)opt.OpenFileLimit;
		setrlimit(RLIMIT_NOFILE, &rl);
	}
	/* Carried across exec: a run that hangs is ended by SIGALRM. */
	alarm(RunTimeLimit);
	if (opt.User >= 0 && (setgroups(0, nullptr) != 0 || setgid((gid_t)opt.User) != 0 ||
	    setuid((uid_t)opt.User) != 0))
		_exit(126);
}

FifoChild::FifoChild(const std::string &path, int flags,
    const std::function<bool(int)> &prepare, const std::function<int(int)> &body)
{
	int ready[2];
	if (mkfifo(path.c_str(), 0666) != 0 || pipe(ready) != 0) {
		ADD_FAILURE() << path << ": " << strerror(errno);
		return;
	}
	const bool writer = (flags & O_ACCMODE) == O_WRONLY && !(flags & O_NONBLOCK);
	pid_ = fork();
	if (pid_ == 0) {
		alarm(RunTimeLimit);
		signal(SIGPIPE, SIG_IGN);
		if (writer && write(ready[1], "", 1) != 1)
			_exit(126);
		int fd = open(path.c_str(), flags);
		if (fd < 0 || !prepare(fd) || (!writer && write(ready[1], "", 1) != 1))
			_exit(126);
		_exit(body(fd));
	}
	close(ready[1]);
	char c;
	if (pid_ < 0 || read(ready[0], &c, 1) != 1)
		ADD_FAILURE() << "the process at " << path << " did not start";
	close(ready[0]);
}

FifoChild::~FifoChild()
{
	if (pid_ > 0) {
		kill(pid_, SIGKILL);
		waitpid(pid_, nullptr, 0);
	}
}

bool
FifoChild::Join()
{
	int status = 0;
	if (pid_ <= 0 || !WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
		return false;
	pid_ = -1;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static int
ReadAsPlanned(int fd, const std::string &save, const ReaderPlan &plan)
{
	/* Until the writer has come and written something. */
	int n = 0;
	if (!WaitFor([&] { return ioctl(fd, FIONREAD, &n) == 0 && n > 0; }, RunTimeLimit))
		return 2;
	/* And with LetFill, until the pipe is full: the writer waits. */
#ifdef F_GETPIPE_SZ
	const int size = fcntl(fd, F_GETPIPE_SZ);
#else
	const int size = -1;
#endif
	if (plan.LetFill && (size <= 0 || !WaitFor([&] {
		    return ioctl(fd, FIONREAD, &n) == 0 && n >= size;
	    }, RunTimeLimit)))
		return 2;
	fcntl(fd, F_SETFL, 0);
	std::string got;
	char buf[4096];
	bool cut = plan.Victim.empty();
	while (got.size() < plan.Want) {
		size_t ask = std::min(sizeof buf, plan.Want - got.size());
		ssize_t r = read(fd, buf, ask);
		if (r < 0 && errno == EINTR)
			continue;
		if (r <= 0)
			break;
		got.append(buf, (size_t)r);
		if (!cut && got.size() >= plan.CutAfter) {
			if (truncate(plan.Victim.c_str(), plan.CutTo) != 0)
				return 3;
			cut = true;
		}
	}
	WriteFile(save, got);
	return cut ? 0 : 4;
}

ReaderPlan
CutWhileCopied(const std::string &victim, long cut_to, size_t after)
{
	ReaderPlan plan;
	plan.PipeSize = 4096;
	plan.CutAfter = after;
	plan.Victim = victim;
	plan.CutTo = cut_to;
	return plan;
}

bool
SetPipeSize(int fd, int size)
{
#ifdef F_SETPIPE_SZ
	return fcntl(fd, F_SETPIPE_SZ, size) >= 0;
#else
	(void)fd;
	(void)size;
	return false;
#endif
}

bool
HasFullDevice()
{
	return access("/dev/full", W_OK) == 0;
}

const char kNoFailureLibrary[] =
    "the failure library stands in for the C library through LD_PRELOAD, "
    "which only the Linux build has";

const char kNoPipeSize[] =
    "no pipe can be given a size of its own here (F_SETPIPE_SZ), to make "
    "the tool wait for its reader";

bool
CanSizePipes()
{
#ifdef F_SETPIPE_SZ
	return true;
#else
	return false;
#endif
}

FifoReader::FifoReader(const std::string &fifo, const std::string &save,
    const ReaderPlan &plan)
    : FifoChild(fifo, O_RDONLY | O_NONBLOCK,
	  [plan](int fd) { return plan.PipeSize == 0 || SetPipeSize(fd, plan.PipeSize); },
	  [save, plan](int fd) { return ReadAsPlanned(fd, save, plan); })
{
}

Feeder::Feeder(const std::string &fifo, const std::string &bytes)
    : FifoChild(fifo, O_WRONLY, [](int) { return true; },
	  [bytes](int fd) {
		  size_t off = 0;
		  while (off < bytes.size()) {
			  ssize_t w = write(fd, bytes.data() + off, bytes.size() - off);
			  if (w <= 0)
				  return 1;
			  off += (size_t)w;
		  }
		  return 0;
	  })
{
}

int
FullFifo(const std::string &path, size_t *full)
{
	if (mkfifo(path.c_str(), 0666) != 0)
		return -1;
	int fifo = open(path.c_str(), O_RDWR | O_NONBLOCK);
	const std::string page(4096, 'f');
	*full = 0;
	for (ssize_t w; fifo >= 0 && (w = write(fifo, page.data(), page.size())) > 0;)
		*full += (size_t)w;
	return fifo;
}

bool
CanWatchTheToolsCalls()
{
#ifdef CARTLOG_EMULATED
	return false;
#else
	return ReadFile("/proc/self/syscall") != kMissing;
#endif
}

#ifdef __linux__
static const long kWriteCall = SYS_write;
#else
static const long kWriteCall = -2;	/* no /proc/PID/syscall to show it */
#endif

/* The system call that process pid is blocked in, or -1 when it runs. */
static long
BlockedIn(int pid)
{
	std::string s = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
	return s.empty() || !isdigit((unsigned char)s[0]) ? -1 : atol(s.c_str());
}

/* Tells whether signal sig is still waiting to reach process pid. */
static bool
Pending(int pid, int sig)
{
	std::string s = ReadFile("/proc/" + std::to_string(pid) + "/status");
	for (const char *field : { "SigPnd:", "ShdPnd:" }) {
		size_t at = s.find(field);
		if (at == std::string::npos)
			return true;
		unsigned long long mask = strtoull(s.c_str() + at + strlen(field), nullptr, 16);
		if (mask & (1ULL << (sig - 1)))
			return true;
	}
	return false;
}

bool
WaitBlockedInWrite(int pid)
{
	return WaitFor([&] { return BlockedIn(pid) == kWriteCall && !Pending(pid, SIGPIPE); });
}

std::string
ReadHeldFifo(int fifo, size_t want, int pid)
{
	std::string got;
	char buf[4096];
	struct pollfd pfd = { fifo, POLLIN, 0 };
	while (got.size() < want) {
		if (poll(&pfd, 1, 200) == 0) {
			if (BlockedIn(pid) != kWriteCall)
				break;
			continue;
		}
		ssize_t r = read(fifo, buf, sizeof buf);
		if (r <= 0)
			break;
		got.append(buf, (size_t)r);
	}
	return got;
}

/* Reads fd to its end. */
static std::string
ReadToEnd(int fd)
{
	std::string s;
	char buf[4096];
	for (;;) {
		ssize_t n = read(fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		s.append(buf, (size_t)n);
	}
	return s;
}

/* Reads fd up to its first line end, a byte at a time, and no further. */
static std::string
ReadFirstLine(int fd)
{
	std::string s;
	char c;
	for (;;) {
		ssize_t n = read(fd, &c, 1);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		s += c;
		if (c == '\n')
			break;
	}
	return s;
}

#ifndef _WIN32
bool
CopyTool(const std::string &path)
{
	const std::string bin = ReadFile(CARTLOG_BIN);
	if (bin == kMissing)
		return false;
	WriteFile(path, bin);
	return chmod(path.c_str(), 0755) == 0 && ReadFile(path) == bin;
}
#endif

/* The tool's binary that a run starts. */
static const char *
ToolOf(const RunOptions &opt)
{
	return opt.Tool.empty() ? CARTLOG_BIN : opt.Tool.c_str();
}

/* The words that start the tool, argv[0] first, as execve takes them:
 * under qemu-user for another machine, which gives it argv[0] and whatever
 * of the environment is for it alone (a library to preload is the tool's,
 * not qemu's). */
static std::vector<std::string>
Words(const std::vector<std::string> &args, const RunOptions &opt)
{
	std::vector<std::string> words;
#ifdef CARTLOG_EMULATOR
	words = { CARTLOG_EMULATOR, "-L", CARTLOG_EMULATOR_ROOT, "-E",
		"LD_LIBRARY_PATH=" CARTLOG_EMULATOR_ROOT "/lib", "-0", opt.Argv0 };
#ifdef CARTLOG_EMULATOR_CPU
	words.insert(words.begin() + 1, { "-cpu", CARTLOG_EMULATOR_CPU });
#endif
	for (const auto &e : opt.Env)
		if (e.compare(0, 11, "LD_PRELOAD=") == 0)
			words.insert(words.end(), { "-E", e });
	words.push_back(ToolOf(opt));
#else
	words = opt.Under;
	words.push_back(opt.Under.empty() ? opt.Argv0 : ToolOf(opt));
#endif
	words.insert(words.end(), args.begin(), args.end());
	return words;
}

/* The environment the tool starts with: opt.Env alone, less what the
 * emulator is given instead. */
static std::vector<std::string>
Environment(const RunOptions &opt)
{
	std::vector<std::string> env;
	for (const auto &e : opt.Env)
#ifdef CARTLOG_EMULATOR
		if (e.compare(0, 11, "LD_PRELOAD=") != 0)
#endif
			env.push_back(e);
	return env;
}

/* Pointers to strings, ended by a null one, as execve takes them. */
static std::vector<char *>
Pointers(std::vector<std::string> &strings)
{
	std::vector<char *> p;
	for (auto &s : strings)
		p.push_back(&s[0]);
	p.push_back(nullptr);
	return p;
}

/* The three descriptors that become the tool's standard ones, and the read
 * end of its standard output's pipe, where it has one. */
struct Streams {
	int In = -1, Out = -1, Err = -1;
	int Pipe = -1;
	bool Open() const { return In >= 0 && Out >= 0 && Err >= 0; }
	void Close()
	{
		for (int *fd : { &In, &Out, &Err })
			if (*fd >= 0)
				close(*fd);
		In = Out = Err = -1;
	}
};

/* Opens what opt asks for, the tool's standard output and error going to
 * outp and errp where nothing else is asked. */
static Streams
OpenStreams(const RunOptions &opt, const std::string &outp, const std::string &errp)
{
	Streams s;
	if (opt.Stdout == StdoutHead || opt.Stdout == StdoutStalled ||
	    opt.Stdout == StdoutNoReader) {
		int p[2];
		if (pipe(p) != 0)
			return s;
		/* Neither end may reach the tool but as its standard output. */
		fcntl(p[0], F_SETFD, FD_CLOEXEC);
		fcntl(p[1], F_SETFD, FD_CLOEXEC);
		if (opt.Stdout == StdoutStalled)
			fcntl(p[1], F_SETFL, O_NONBLOCK);
		if (opt.Stdout == StdoutNoReader)
			close(p[0]);
		else
			s.Pipe = p[0];
		s.Out = p[1];
	} else {
		const char *path = opt.Stdout == StdoutFull ? "/dev/full" :
		    opt.Stdout == StdoutNamed ? opt.StdoutPath.c_str() : outp.c_str();
		s.Out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	}
	s.Err = open(opt.StderrFull ? "/dev/full" : errp.c_str(),
	    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	s.In = opt.StdinPath.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC) :
	    open(opt.StdinPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
	return s;
}

/* Starts the tool in dir on the streams s.  Returns its process id, or -1. */
static pid_t
Start(const std::string &dir, std::vector<std::string> words,
    std::vector<std::string> env, const Streams &s, const RunOptions &opt)
{
	std::vector<char *> argv = Pointers(words), envp = Pointers(env);
	pid_t pid = fork();
	if (pid == 0) {
		if (dup2(s.In, 0) < 0 || dup2(s.Out, 1) < 0 || dup2(s.Err, 2) < 0 ||
		    chdir(dir.c_str()) != 0 || (opt.NoStdin && close(0) != 0) ||
		    (opt.NoStdout && close(1) != 0) || (opt.NoStderr && close(2) != 0))
			_exit(126);
		ResetChild(opt);
#ifdef CARTLOG_EMULATOR
		execve(CARTLOG_EMULATOR, argv.data(), envp.data());
#else
		execve(opt.Under.empty() ? ToolOf(opt) : opt.Under[0].c_str(), argv.data(),
		    envp.data());
#endif
		_exit(127);
	}
	return pid;
}

RunResult
RunCartlog(const std::string &dir, const std::vector<std::string> &args,
    const RunOptions &opt)
{
	TempDir cap;
	const std::string outp = cap / "out", errp = cap / "err";
	RunResult r;

	Streams s = OpenStreams(opt, outp, errp);
	if (!s.Open()) {
		ADD_FAILURE() << "cannot set up the run's files: " << strerror(errno);
		s.Close();
		if (s.Pipe >= 0)
			close(s.Pipe);
		return r;
	}
	pid_t pid = Start(dir, Words(args, opt), Environment(opt), s, opt);
	int forkerr = errno;
	s.Close();
	if (pid < 0) {
		if (s.Pipe >= 0)
			close(s.Pipe);
		ADD_FAILURE() << "fork: " << strerror(forkerr);
		return r;
	}

	if (opt.Meanwhile)
		opt.Meanwhile((int)pid);
	/* Head reads at once; a stalled pipe once the tool is done. */
	if (opt.Stdout == StdoutHead) {
		r.Out = ReadFirstLine(s.Pipe);
		close(s.Pipe);
	} else if (opt.Stdout == StdoutStalled && opt.WhileRunning) {
		r.Out = opt.WhileRunning(s.Pipe);
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
		;
	if (opt.Stdout == StdoutStalled) {
		r.Out += ReadToEnd(s.Pipe);
		close(s.Pipe);
	} else if (opt.Stdout == StdoutNamed) {
		r.Out = ReadFile(opt.StdoutPath);
	} else if (s.Pipe < 0 && opt.Stdout != StdoutNoReader) {
		r.Out = ReadFile(outp);
	}
	r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	r.Err = opt.StderrFull ? "" : ReadFile(errp);
	return r;
}
#endif

#ifndef _WIN32
std::string
Strace()
{
#ifdef CARTLOG_EMULATED
	return "";
#else
	for (const char *p : { "/usr/bin/strace", "/bin/strace" })
		if (access(p, X_OK) == 0)
			return p;
	return "";
#endif
}

std::vector<std::string>
InjectAt(const std::string &dir, const std::vector<std::string> &args,
    const std::string &call, int fd, const std::string &err)
{
	TempDir t;
	RunOptions count;
	count.Env = { "ASAN_OPTIONS=detect_leaks=0" };
	count.Under = { Strace(), "-qq", "-e", "trace=" + call, "-o", t / "calls" };
	RunCartlog(dir, args, count);
	std::string calls = ReadFile(t / "calls"), mine = call + "(" + std::to_string(fd) + ",";
	std::string line1 = call + "(" + std::to_string(fd) + ")";
	int n = 0;
	for (size_t at = 0; at < calls.size();) {
		size_t end = calls.find('\n', at);
		std::string line = calls.substr(at, end - at);
		n++;
		if (line.compare(0, mine.size(), mine) == 0 || line.compare(0, line1.size(), line1) == 0)
			return { Strace(), "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
				"inject=" + call + ":error=" + err + ":when=" + std::to_string(n) };
		if (end == std::string::npos)
			break;
		at = end + 1;
	}
	return {};
}
#endif

bool
WaitFor(const std::function<bool()> &cond, double seconds)
{
	const auto until = std::chrono::steady_clock::now() +
	    std::chrono::duration<double>(seconds);
	while (std::chrono::steady_clock::now() < until) {
		if (cond())
			return true;
#ifdef _WIN32
		Sleep(2);
#else
		usleep(2000);
#endif
	}
	return cond();
}

void
LeftOut(const std::string &what, const std::string &why)
{
	const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
	printf("[ LEFT OUT ] %s.%s: %s: %s\n", t ? t->test_suite_name() : "", t ? t->name() : "",
	    what.c_str(), why.c_str());
	fflush(stdout);
}

::testing::AssertionResult
SameBytes(const std::string &got, const std::string &want)
{
	if (got == want)
		return ::testing::AssertionSuccess();
	if (got == kMissing)
		return ::testing::AssertionFailure() << "file missing, want " <<
		    want.size() << " bytes";
	size_t i = 0;
	while (i < got.size() && i < want.size() && got[i] == want[i])
		i++;
	return ::testing::AssertionFailure() << "got " << got.size() <<
	    " bytes, want " << want.size() << ", first difference at " << i;
}

std::string
AsText(const std::string &text)
{
#ifdef _WIN32
	std::string out;
	for (char c : text) {
		if (c == '\n')
			out += '\r';
		out += c;
	}
	return out;
#else
	return text;
#endif
}
