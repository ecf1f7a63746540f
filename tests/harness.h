// Running the real binary in a scratch directory and looking at what it left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/files.h"

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;
	const std::string &Path() const { return path_; }
	std::string operator/(const std::string &name) const;
private:
	std::string path_;
};

// Where the tool's standard output goes.
enum StdoutKind {
	StdoutFile,	// a file, read back after the run
	StdoutFull,	// /dev/full
	StdoutHead,	// a pipe read up to its first line end, then closed
	StdoutStalled,	// a non-blocking pipe that nobody reads until the end
	StdoutNoReader,	// a pipe whose read end is closed before the run
	StdoutNamed,	// the file StdoutPath, truncated first, as by "> name"
};

struct RunOptions {
	std::string Argv0 = "cartlog";	// the name the tool is run by
	bool NoStdin = false;		// start with standard input closed
	std::string StdinPath;		// or open on this file for reading and
					// writing, as by "0<> name"
	bool NoStdout = false;		// and standard output; Out is then ""
	bool NoStderr = false;		// and standard error; Err is then ""
	bool StderrFull = false;	// standard error to /dev/full; Err ""
	int Umask = 022;		// the umask the tool starts with
	long FileSizeLimit = -1;	// RLIMIT_FSIZE in bytes, below RunFileLimit
	long OpenFileLimit = -1;	// RLIMIT_NOFILE
	bool IgnorePipeSignal = false;	// start with SIGPIPE ignored
	int User = -1;			// run as this user and group id, from
					// a test that runs as root
	std::string Tool;		// the tool to run, where not the one
					// built: a copy of it that another
					// user can reach (native runs only)
	StdoutKind Stdout = StdoutFile;
	std::string StdoutPath;		// with StdoutNamed; Out is read back from it
	// With StdoutStalled: called while the tool runs, with the pipe's
	// read end; what it reads from there it returns, to begin Out.
	std::function<std::string(int)> WhileRunning;
	// Called while the tool runs, with its process id; the run is waited
	// for when it returns.
	std::function<void(int)> Meanwhile;
	std::vector<std::string> Env;	// the environment, "NAME=value" each
	// A command that runs the tool, given as its first words ("strace",
	// options): argv[0] is then the tool's path.  Native builds only.
	std::vector<std::string> Under;
};

struct RunResult {
	int Status = -1;		// exit status, or -1 when killed
	int Signal = 0;			// the signal that ended it, if one did
	std::string Out;
	std::string Err;
};

// Seconds a run may take before it is killed with SIGALRM.
enum { RunTimeLimit = 30 };

// The most a run may write to one file, far above what any test's image
// gives: a run that writes without end fails instead of filling the disk.
enum { RunFileLimit = 64 << 20 };

// Runs cartlog with args in directory dir, as a shell would start it:
// default signal dispositions, nothing blocked, no descriptors but the
// three standard ones (standard input from the null device), and no
// environment but opt.Env.  On Windows the C runtime spawns it with text-mode
// descriptors, as a console would, and only Argv0 of the options can be
// had there: asking for another is a test failure.
RunResult RunCartlog(const std::string &dir, const std::vector<std::string> &args,
    const RunOptions &opt = RunOptions());

#ifndef _WIN32
// Copies the tool under test to path, for RunOptions::Tool, runnable by
// anyone who can reach it.  Returns whether it could.
bool CopyTool(const std::string &path);

// Where strace is, or "" when it is not installed or cannot follow the
// tool here (under an emulator).
std::string Strace();

// The options that make strace fail, with errno err, the first call to
// call on descriptor fd that the tool makes with args in dir: found by a
// first run under strace, which counts the calls before it.  Empty when
// the tool makes no such call.
std::vector<std::string> InjectAt(const std::string &dir,
    const std::vector<std::string> &args, const std::string &call, int fd,
    const std::string &err);
#endif

// Waits up to seconds, by the clock, for cond to hold, looking every few
// milliseconds.  Returns whether it held.
bool WaitFor(const std::function<bool()> &cond, double seconds = 5);

#ifndef _WIN32
// A process at a new fifo, there before the tool starts: it makes the fifo,
// opens it with flags, runs prepare on the descriptor, tells the test that
// it is ready, then runs body, whose result is its exit status.  A writer
// (O_WRONLY without O_NONBLOCK), whose open waits for a reader, is ready
// before it opens.  Killed at the end of the scope if still there.
class FifoChild {
public:
	FifoChild(const std::string &path, int flags,
	    const std::function<bool(int)> &prepare, const std::function<int(int)> &body);
	~FifoChild();
	FifoChild(const FifoChild &) = delete;
	FifoChild &operator=(const FifoChild &) = delete;
	// Waits a few seconds for it to leave; true when it exited with 0.
	bool Join();
private:
	int pid_ = -1;
};

// How a FifoReader reads what the tool writes into its fifo.
struct ReaderPlan {
	size_t Want = (size_t)-1;	// leave once this many bytes came
	bool LetFill = false;		// wait for the pipe to be full first,
					// so that the writer has to wait for
					// the reader (PipeSize must be set)
	int PipeSize = 0;		// the pipe's size, 0 for the system's
	size_t CutAfter = 0;		// once this many came, cut Victim
	std::string Victim;		// to CutTo bytes (none when empty)
	long CutTo = 0;
};

// The plan of a reader that keeps the pipe at one page, so that a writer of
// more has to wait for it, and once after bytes came cuts victim to cut_to
// bytes, as another program might while the tool copies.
ReaderPlan CutWhileCopied(const std::string &victim, long cut_to, size_t after);

// Tells whether a pipe can be given a size of its own (Linux's
// F_SETPIPE_SZ), which PipeSize and LetFill need.
bool CanSizePipes();

// Why a test that needs that is not run.
extern const char kNoPipeSize[];

// Sets the pipe of fd to size bytes; false where that cannot be done.
bool SetPipeSize(int fd, int size);

// Tells whether there is a /dev/full, whose writes fail for want of space
// (Linux's; macOS and the BSDs have none).
bool HasFullDevice();

// Why the cases that need the suite's failure library are not run where it
// is not built: it stands in for the C library through LD_PRELOAD, as
// only Linux's loader takes it.
extern const char kNoFailureLibrary[];

// A reader at a new fifo that the tool writes to: it reads as plan says
// until the writer is done or Want came, and saves what came to save.
// Join tells whether it did all that plan asked.
class FifoReader : public FifoChild {
public:
	FifoReader(const std::string &fifo, const std::string &save,
	    const ReaderPlan &plan = ReaderPlan());
};

// A writer at a new fifo that the tool reads from, as a shell's process
// substitution would be: it writes bytes and leaves.
class Feeder : public FifoChild {
public:
	Feeder(const std::string &fifo, const std::string &bytes);
};

// Makes a fifo at path, held open both ways by the test and its pipe
// filled, so that a writer waits until the test reads it; *full is what
// the filling took.  Returns the descriptor, or -1.
int FullFifo(const std::string &path, size_t *full);

// Reads a fifo that the test holds open both ways, so that it never ends,
// until want bytes came or the tool pid has stopped writing to it.
std::string ReadHeldFifo(int fifo, size_t want, int pid);

// Tells whether /proc/PID/syscall shows the tool's own system calls: not
// under an emulator, whose calls it shows instead.
bool CanWatchTheToolsCalls();

// Waits up to a few seconds for process pid to be blocked in a write with
// no SIGPIPE waiting for it.
bool WaitBlockedInWrite(int pid);
#endif

// Says in the test's output that this build leaves out the case what, and
// why: the test goes on with the rest of its cases, and passes on those.
void LeftOut(const std::string &what, const std::string &why);

// Compares file contents, reporting lengths and the first difference
// rather than pages of bytes.
::testing::AssertionResult SameBytes(const std::string &got, const std::string &want);

// Text as the tool's text streams write it on this platform: on Windows
// every line end CR LF.
std::string AsText(const std::string &text);
