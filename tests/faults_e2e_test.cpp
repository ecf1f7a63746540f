// Failures around the tool rather than in the images: derived files that
// cannot take what is written to them, limits on the process, a standard
// output that goes away or fills up, and inputs that lie about their size.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

#ifndef _WIN32
const std::string kPrm0 = PrmFile("H         SLR   S          X022A");
const char kPas[] = "[Failed writing PASOFAMI files]";

// G.nes, whose .prg will fail part-way, and H.nes listed after it.
struct TwoImages {
	TempDir d;
	const ImageDesc g = Desc(16, 1), h = Desc(1, 1);
	const std::string gi = MakeImage(g), hi = MakeImage(h);
	TwoImages()
	{
		WriteFile(d / "G.nes", gi);
		WriteFile(d / "H.nes", hi);
	}
};

// Whatever stopped G.prg: a note on G's row, a run that goes on with the
// next section and the next image, and no signal.
void
ExpectTheNoteAndTheRest(const TwoImages &t, const RunResult &r)
{
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...| 256kB|   8kB|", kPas) +
	    Row("H.nes", "   |H...|  16kB|   8kB|")));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.prm"), kPrm0));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.chr"), VromOf(t.gi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.prm"), kPrm0));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.prg"), RomOf(t.hi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.chr"), VromOf(t.hi)));
}

TEST(Faults, AFifoWhoseReaderLeavesIsANote)
{
	TwoImages t;
	ReaderPlan ten;
	ten.Want = 10;
	FifoReader reader(t.d / "G.prg", t.d / "got", ten);

	RunResult r = RunCartlog(t.d.Path(), { "-cp", "G.nes", "H.nes" });
	ExpectTheNoteAndTheRest(t, r);
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "got"), RomOf(t.gi).substr(0, 10)));
}

TEST(Faults, AFileSizeLimitIsANote)
{
	TwoImages t;
	RunOptions limit;
	limit.FileSizeLimit = 100 * 1024;	/* ulimit -f 100 */

	RunResult r = RunCartlog(t.d.Path(), { "-cp", "G.nes", "H.nes" }, limit);
	ExpectTheNoteAndTheRest(t, r);
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.prg"),
	    RomOf(t.gi).substr(0, 100 * 1024)));
}

// 300 images, each named eight times: a table well beyond what a pipe
// holds, so that the tool still writes after its reader has gone.
std::vector<std::string>
ManyRows(const TempDir &d, const std::string &opts)
{
	std::vector<std::string> args = { opts };
	for (int i = 0; i < 300; i++) {
		std::string name = "G" + std::to_string(i) + ".nes";
		WriteFile(d / name, MakeImage(Desc(1, 1)).substr(0, 16));
	}
	for (int k = 0; k < 8; k++)
		for (int i = 0; i < 300; i++)
			args.push_back("G" + std::to_string(i) + ".nes");
	return args;
}

TEST(Faults, ATableReaderThatLeavesEndsTheRunBySigpipe)
{
	TempDir d;
	std::vector<std::string> args = ManyRows(d, "-h");
	RunOptions head;
	head.Stdout = StdoutHead;
	RunResult r = RunCartlog(d.Path(), args, head);
	EXPECT_EQ(r.Signal, SIGPIPE);
	EXPECT_EQ(r.Out, kBorder);
	EXPECT_EQ(r.Err, "");

	/* A caller that ignores SIGPIPE hears of it once, and a failure. */
	head.IgnorePipeSignal = true;
	r = RunCartlog(d.Path(), args, head);
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Status, 1);
	EXPECT_EQ(r.Err, "cartlog: stdout: Broken pipe\n");
}

TEST(Faults, RowsLostToAFullPipeFailTheRun)
{
	TempDir d;
	WriteFile(d / "G.nes", MakeImage(Desc(1, 1)));
	std::vector<std::string> args(2001, "G.nes");
	std::string rows;
	for (size_t i = 0; i < args.size(); i++)
		rows += Row("G.nes", "   |H...|  16kB|   8kB|");
	std::string table = Table(rows);
	RunOptions stalled;
	stalled.Stdout = StdoutStalled;
	RunResult r = RunCartlog(d.Path(), args, stalled);
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Status, 1);
	EXPECT_EQ(r.Err, "cartlog: stdout: Resource temporarily unavailable\n");
	EXPECT_LT(r.Out.size(), table.size());
	EXPECT_EQ(table.compare(0, r.Out.size(), r.Out), 0);
}

// Waits until the tool opens the fifo path for reading, then reads what
// the pipe fd holds, feeds bytes to the fifo and returns what it read.
std::string
EmptyPipeThenFeed(int fd, const std::string &path, const std::string &bytes)
{
	int w = -1;
	if (!WaitFor([&] { return (w = open(path.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
	    RunTimeLimit)) {
		ADD_FAILURE() << "the tool never opened " << path;
		return "";
	}
	std::string got;
	char buf[4096];
	int n = 0;
	while (ioctl(fd, FIONREAD, &n) == 0 && n > 0) {
		ssize_t r = read(fd, buf, sizeof buf);
		if (r <= 0)
			break;
		got.append(buf, (size_t)r);
	}
	fcntl(w, F_SETFL, 0);
	if (write(w, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
		ADD_FAILURE() << "could not feed " << path;
	close(w);
	return got;
}

TEST(Faults, RowsLostEarlierFailTheRunThoughTheEndGetsThrough)
{
	/* The tool fills the pipe and loses rows, then waits at a fifo input
	 * while the pipe is emptied: its last writes succeed. */
	TempDir d;
	std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "G.nes", img);
	ASSERT_EQ(mkfifo((d / "W.nes").c_str(), 0666), 0);
	std::vector<std::string> args(2001, "G.nes");
	args.push_back("W.nes");
	args.push_back("G.nes");
	RunOptions stalled;
	stalled.Stdout = StdoutStalled;
	stalled.WhileRunning = [&](int fd) {
		return EmptyPipeThenFeed(fd, d / "W.nes", img);
	};
	RunResult r = RunCartlog(d.Path(), args, stalled);
	EXPECT_EQ(r.Status, 1);
	/* The reason is the first failed write's, though later ones worked. */
	EXPECT_EQ(r.Err, "cartlog: stdout: Resource temporarily unavailable\n");
	std::string tail = Row("W.nes", "   |H...|  16kB|   8kB|") +
	    Row("G.nes", "   |H...|  16kB|   8kB|") + kBorder;
	ASSERT_GT(r.Out.size(), tail.size());
	EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
	EXPECT_LT(r.Out.size(), (2003 + 4) * tail.size() / 3);
}

TEST(Faults, EveryDescriptorIsGivenBackAfterItsUse)
{
#ifdef CARTLOG_EMULATED
	GTEST_SKIP() << "the emulator's own descriptors count against the limit";
#endif
	/* Under a limit with room for the standard three, an image and one
	 * or two files: a descriptor that one image leaks leaves none for the
	 * next ones, whose rows then carry notes. */
	const struct {
		const char *what;
		int limit, images;
		bool no_stdin;
		const char *opts;
		bool refused;	/* .prg and .chr linked to their image */
	} cases[] = {
		{ "each input, after its row", 8, 12, false, "-cdhp", false },
		{ "each input, standard input closed", 5, 2, true, "-h", false },
		{ "the null device, opened once", 8, 5, false, "-ch", false },
		{ "each derived file refused", 6, 4, false, "-p", true },
	};
	for (const auto &c : cases) {
		TempDir d;
		std::vector<std::string> args = { c.opts };
		std::string rows;
		for (int i = 0; i < c.images; i++) {
			const std::string stem = "G" + std::to_string(i);
			WriteFile(d / (stem + ".nes"), MakeImage(Desc(1, 1)));
			/* Every image but the last has its refusals. */
			const bool refused = c.refused && i + 1 < c.images;
			for (const char *ext : { ".prg", ".chr" }) {
				if (refused) {
					EXPECT_EQ(link((d / (stem + ".nes")).c_str(),
					    (d / (stem + ext)).c_str()), 0);
				}
			}
			args.push_back(stem + ".nes");
			rows += Row(stem + ".nes", "   |H...|  16kB|   8kB|",
			    refused ? kPas : "");
		}
		RunOptions few;
		few.NoStdin = c.no_stdin;
		few.OpenFileLimit = c.limit;
		RunResult r = RunCartlog(d.Path(), args, few);
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Out, Table(rows)) << c.what;
		const std::string last = d / ("G" + std::to_string(c.images - 1));
		EXPECT_EQ(DerivedOf(last), strchr(c.opts, 'p') ? (strchr(c.opts, 'h') ?
		    ".hdr .prm .prg .chr" : ".prm .prg .chr") : ".hdr") << c.what;
	}
}

TEST(Faults, AClosedStandardInputIsNoConcern)
{
	/* As from cron: standard input closed. */
	TwoImages t;
	RunOptions closed;
	closed.NoStdin = true;
	RunResult r = RunCartlog(t.d.Path(), { "-cdhp", "H.nes", "G.nes", "H.nes" }, closed);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	const std::string h = Row("H.nes", "   |H...|  16kB|   8kB|");
	EXPECT_EQ(r.Out, Table(h + Row("G.nes", "   |H...| 256kB|   8kB|") + h));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.hdr"), HeaderOf(t.hi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.prg"), RomOf(t.hi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.chr"), VromOf(t.gi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.nes"), t.gi));
}

TEST(Faults, AReaderGoneBeforeTheStartEndsTheRunBySigpipe)
{
	/* Whether or not derived files were written before the table. */
	TempDir d;
	WriteFile(d / "G.nes", MakeImage(Desc(2, 1)));
	RunOptions gone;
	gone.Stdout = StdoutNoReader;
	for (const char *opts : { "-a", "-p", "-cdhp" }) {
		RunResult r = RunCartlog(d.Path(), { opts, "G.nes" }, gone);
		EXPECT_EQ(r.Signal, SIGPIPE) << opts;
		EXPECT_EQ(r.Err, "") << opts;
	}
	EXPECT_EQ(ReadFile(d / "G.prg").size(), 32768u);
}

// Tells whether /proc/PID/syscall shows the tool's own system calls: not
// under an emulator, whose calls it shows instead.
bool
CanWatchTheToolsCalls()
{
#ifdef CARTLOG_EMULATED
	return false;
#else
	return ReadFile("/proc/self/syscall") != "<missing>";
#endif
}

// The system call that process pid is blocked in, or -1 when it runs.
long
BlockedIn(int pid)
{
	std::string s = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
	return s.empty() || !isdigit((unsigned char)s[0]) ? -1 : atol(s.c_str());
}

// Tells whether signal sig is still waiting to reach process pid.
bool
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

// Waits up to a few seconds for pid to be blocked in a write with no
// signal waiting for it.
bool
WaitBlockedInWrite(int pid, int sig)
{
	return WaitFor([&] { return BlockedIn(pid) == SYS_write && !Pending(pid, sig); });
}

// Reads a fifo that the test holds open both ways, so that it never ends,
// until want bytes came or the tool pid has stopped writing to it.
std::string
DrainFifo(int fifo, size_t want, int pid)
{
	std::string got;
	char buf[4096];
	struct pollfd pfd = { fifo, POLLIN, 0 };
	while (got.size() < want) {
		if (poll(&pfd, 1, 200) == 0) {
			if (BlockedIn(pid) != SYS_write)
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

TEST(Faults, ASignalDuringAWriteToADerivedFifoLosesNoByte)
{
	/* With one page in the pipe, the first signal cuts the block's write
	 * short, the second finds the rest of it waiting with nothing done. */
	TempDir d;
	const std::string img = MakeImage(Desc(16, 1));
	WriteFile(d / "G.nes", img);
	ASSERT_EQ(mkfifo((d / "G.prg").c_str(), 0666), 0);
	int fifo = open((d / "G.prg").c_str(), O_RDWR);
	ASSERT_GE(fifo, 0);
	ASSERT_GE(fcntl(fifo, F_SETPIPE_SZ, 4096), 0);
	if (!CanWatchTheToolsCalls())
		GTEST_SKIP() << "no /proc/PID/syscall that shows where the tool waits";
	std::string got;
	RunOptions o;
	o.Meanwhile = [&](int pid) {
		for (int i = 0; i < 2; i++) {
			EXPECT_TRUE(WaitBlockedInWrite(pid, SIGPIPE)) << i;
			kill(pid, SIGPIPE);
		}
		EXPECT_TRUE(WaitBlockedInWrite(pid, SIGPIPE));
		got = DrainFifo(fifo, 16 * 16384, pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes" }, o);
	close(fifo);
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...| 256kB|   8kB|")));
	EXPECT_TRUE(SameBytes(got, RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), VromOf(img)));
}

TEST(Faults, ClosedStandardStreamsFailTheRunAndTakeNoFile)
{
	/* Stale derived files are there: none may become a standard stream,
	 * and each is replaced as usual. */
	const struct {
		const char *how;
		bool in, out, err;
	} cases[] = {
		{ "<&- >&-", true, true, false },
		{ ">&-", false, true, false },
		{ "<&- >&- 2>&-", true, true, true },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
		WriteFile(d / "G.nes", img);
		for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" })
			WriteFile(d / ("G" + std::string(ext)), "stale");
		RunOptions o;
		o.NoStdin = c.in;
		o.NoStdout = c.out;
		o.NoStderr = c.err;
		RunResult r = RunCartlog(d.Path(), { "-cdhp", "G.nes" }, o);
		EXPECT_EQ(r.Signal, 0) << c.how;
		EXPECT_EQ(r.Status, 1) << c.how;
		EXPECT_EQ(r.Err, c.err ? "" : "cartlog: stdout: Bad file descriptor\n") << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img)) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.hdr"), HeaderOf(img))) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prm"), kPrm0)) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img))) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), VromOf(img))) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.cut"), CutOf(img))) << c.how;
	}
}

// Makes a fifo at path, held open both ways by the test and its pipe
// filled, so that a writer waits until the test drains it; *full is what
// the filling took.  Returns the descriptor, or -1.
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

TEST(Faults, NoFileTakesAClosedStandardDescriptor)
{
	/* All three closed, and the tool held in its write of G.prg, a fifo
	 * with a full pipe, while the image and the .prg are open: 0, 1 and
	 * 2 are the null device. */
	if (!CanWatchTheToolsCalls())
		GTEST_SKIP() << "no /proc/PID/syscall that shows where the tool waits";
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1));
	WriteFile(d / "G.nes", img);
	size_t full = 0;
	int fifo = FullFifo(d / "G.prg", &full);
	ASSERT_GE(fifo, 0);
	std::string links[3], got;
	RunOptions o;
	o.NoStdin = o.NoStdout = o.NoStderr = true;
	o.Meanwhile = [&](int pid) {
		EXPECT_TRUE(WaitBlockedInWrite(pid, SIGPIPE));
		for (int fd = 0; fd < 3; fd++) {
			char path[64], link[4096];
			snprintf(path, sizeof path, "/proc/%d/fd/%d", pid, fd);
			ssize_t n = readlink(path, link, sizeof link - 1);
			links[fd] = n > 0 ? std::string(link, (size_t)n) : "<closed>";
		}
		got = DrainFifo(fifo, full + RomOf(img).size(), pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes" }, o);
	close(fifo);
	EXPECT_EQ(r.Status, 1);
	for (int fd = 0; fd < 3; fd++)
		EXPECT_EQ(links[fd], "/dev/null") << fd;
	EXPECT_TRUE(SameBytes(got.substr(std::min(full, got.size())), RomOf(img)));
}

TEST(Faults, AnImageThatGrowsWhileTheToolWaitsIsReadAsItWas)
{
	/* W.prm is a fifo with a full pipe: while the tool waits to write it,
	 * W.nes grows from a short image to a whole doubled one.  M.nes, the
	 * image as it was, is the model. */
	if (!CanWatchTheToolsCalls())
		GTEST_SKIP() << "no /proc/PID/syscall that shows where the tool waits";
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const std::string was = img.substr(0, 16 + 20000);
	WriteFile(d / "W.nes", was);
	WriteFile(d / "M.nes", was);
	size_t full = 0;
	int fifo = FullFifo(d / "W.prm", &full);
	ASSERT_GE(fifo, 0);
	std::string got;
	RunOptions o;
	o.Meanwhile = [&](int pid) {
		EXPECT_TRUE(WaitBlockedInWrite(pid, SIGPIPE));
		int fd = open((d / "W.nes").c_str(), O_WRONLY | O_APPEND);
		EXPECT_EQ(write(fd, img.data() + was.size(), img.size() - was.size()),
		    (ssize_t)(img.size() - was.size()));
		close(fd);
		got = DrainFifo(fifo, full + kPrm0.size(), pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-dp", "W.nes" }, o);
	close(fifo);
	RunResult model = RunCartlog(d.Path(), { "-dp", "M.nes" });
	const std::string cols = "   |H...|  32kB|   8kB|";
	EXPECT_EQ(model.Out, Table(Row("M.nes", cols, "[File is too short]")));
	EXPECT_EQ(r.Out, Table(Row("W.nes", cols, "[File is too short]")));
	EXPECT_EQ(got.size(), full + kPrm0.size());
	EXPECT_TRUE(SameBytes(got.substr(std::min(full, got.size())), ReadFile(d / "M.prm")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "W.prg"), ReadFile(d / "M.prg")));
	EXPECT_EQ(ReadFile(d / "M.prg").size(), 20000u);
	EXPECT_EQ(DerivedOf(d / "W"), ".prm .prg");
	EXPECT_EQ(DerivedOf(d / "M"), ".prm .prg");
}

TEST(DerivedFifos, WithoutAReaderIsANoteNotAHang)
{
	TempDir d;
	std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "G.nes", img);
	ASSERT_EQ(mkfifo((d / "G.hdr").c_str(), 0666), 0);
	ASSERT_EQ(mkfifo((d / "G.prm").c_str(), 0666), 0);
	RunResult r = RunCartlog(d.Path(), { "-hp", "G.nes" });
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...|  16kB|   8kB|",
	    std::string(kPas) + "[Failed writing header]")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
}

TEST(DerivedFifos, WithAReaderGetEveryByte)
{
	/* A whole ROM that fills the pipe, and a VROM section that a cut
	 * image takes as well. */
	const struct {
		const char *fifo;
		ImageDesc desc;
		const char *opts, *cols, *notes;
	} cases[] = {
		{ "G.prg", Desc(16, 1), "-p", "   |H...| 256kB|   8kB|", "" },
		{ "G.chr", Desc(2, 1, 0, 0, 16384), "-dp", "   |H...|  32kB|   8kB|",
		  "[100 percent doubled]" },
	};
	for (const auto &c : cases) {
		TempDir d;
		std::string img = MakeImage(c.desc);
		WriteFile(d / "G.nes", img);
		ReaderPlan full;
		full.LetFill = true;
		full.PipeSize = 4096;
		FifoReader reader(d / c.fifo, d / "got", full);
		RunResult r = RunCartlog(d.Path(), { c.opts, "G.nes" });
		EXPECT_EQ(r.Out, Table(Row("G.nes", c.cols, c.notes))) << c.fifo;
		EXPECT_TRUE(reader.Join()) << c.fifo;
		EXPECT_TRUE(SameBytes(ReadFile(d / "got"), strcmp(c.fifo, "G.prg") == 0 ?
		    RomOf(img) : VromOf(img))) << c.fifo;
	}
}

#endif

}  // namespace
