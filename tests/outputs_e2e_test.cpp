// What goes out: the derived files and the table, and every way a write
// can fail: files that cannot take what is written to them, limits on the
// process, a standard stream that goes away, fills up or was never there,
// and names that lead back to the image or to the table.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <string.h>

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fileio/sys.h"
#include "tests/e2e.h"
#include "tests/faults.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

TEST(Outputs, NoDerivedFileIsWrittenOverTheInput)
{
	/* Every way a derived name can lead back to the image being read,
	 * for each derived file, all of which a doubled image is due. */
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const struct {
		const char *ext, *note;
	} exts[] = {
		{ ".hdr", kHdrNote }, { ".prm", kPasNote }, { ".prg", kPasNote },
		{ ".chr", kPasNote }, { ".cut", kCutNote },
	};
	const struct {
		const char *way, *listed;	/* listed: G for G.ext, ./G, or G.nes */
	} ways[] = {
		{ "its own name", "G" }, { "another spelling", "./G" },
#ifndef _WIN32
		{ "a hard link", "G.nes" }, { "a symbolic link", "G.nes" },
#endif
	};
	for (const auto &e : exts) {
		for (const auto &w : ways) {
			TempDir d;
			const std::string derived = std::string("G") + e.ext;
			const std::string listed = strcmp(w.listed, "G.nes") == 0 ?
			    w.listed : w.listed + std::string(e.ext);
			const std::string image = strcmp(w.listed, "G.nes") == 0 ? "G.nes" : derived;
			WriteFile(d / image, img);
#ifndef _WIN32
			if (strcmp(w.way, "a hard link") == 0) {
				ASSERT_EQ(link((d / "G.nes").c_str(), (d / derived).c_str()), 0);
			} else if (strcmp(w.way, "a symbolic link") == 0) {
				ASSERT_EQ(symlink("G.nes", (d / derived).c_str()), 0);
			}
#endif
			RunResult r = RunCartlog(d.Path(), { "-cdhp", listed });
			EXPECT_EQ(r.Out, AsText(Table(Row(listed, kCols32,
			    std::string("[100 percent doubled]") + e.note)))) << e.ext << " " << w.way;
			EXPECT_TRUE(SameBytes(ReadFile(d / image), img)) << e.ext << " " << w.way;
			/* The rest of the set is written as usual. */
			if (strcmp(e.ext, ".chr") != 0) {
				EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), VromOf(img))) << e.ext << " " << w.way;
			}
			if (strcmp(e.ext, ".cut") != 0) {
				EXPECT_TRUE(SameBytes(ReadFile(d / "G.cut"), CutOf(img))) << e.ext << " " << w.way;
			}
		}
	}
}

#ifndef _WIN32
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

TEST(Outputs, AFifoWhoseReaderLeavesIsANote)
{
	/* Whatever stopped G.prg: a note on G's row, a run that goes on with
	 * the next section and the next image, and no signal. */
	TwoImages t;
	ReaderPlan ten;
	ten.Want = 10;
	FifoReader reader(t.d / "G.prg", t.d / "got", ten);

	RunResult r = RunCartlog(t.d.Path(), { "-cp", "G.nes", "H.nes" });
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols256, kPasNote) + Row("H.nes", kCols16)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.prm"), kPrm0));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "G.chr"), VromOf(t.gi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.prm"), kPrm0));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.prg"), RomOf(t.hi)));
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "H.chr"), VromOf(t.hi)));
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(t.d / "got"), RomOf(t.gi).substr(0, 10)));
}

TEST(Outputs, AFileSizeLimitCutsFilesShortAndIsANote)
{
	/* ulimit -f, as a user may run under: each file it cuts short gets
	 * its note, and the rest of the run is done. */
	const std::string g = MakeImage(Desc(16, 1)), h = MakeImage(Desc(1, 1));
	const std::string dbl = MakeImage(Desc(2, 1, 0, 0, 16384));
	const std::string sh = MakeImage(Desc(1, 1, 0, -1));
	const struct {
		const char *what;
		std::vector<std::pair<std::string, std::string>> images;
		const char *opts;
		long limit;
		std::string rows;
		std::vector<std::pair<std::string, std::string>> files;
	} cases[] = {
		{ "a split, and the next image after it", { { "G.nes", g }, { "H.nes", h } },
		  "-cp", 100 * 1024, Row("G.nes", kCols256, kPasNote) + Row("H.nes", kCols16),
		  { { "G.prm", kPrm0 }, { "G.prg", RomOf(g).substr(0, 100 * 1024) },
		    { "G.chr", VromOf(g) }, { "H.prm", kPrm0 }, { "H.prg", RomOf(h) },
		    { "H.chr", VromOf(h) } } },
		{ "every derived file of a doubled image", { { "G.nes", dbl } }, "-cdhp", 20000,
		  Row("G.nes", kCols32, std::string("[100 percent doubled]") + kCutNote + kPasNote),
		  { { "G.nes", dbl }, { "G.hdr", HeaderOf(dbl) },
		    { "G.prg", RomOf(dbl).substr(0, 20000) }, { "G.chr", VromOf(dbl) } } },
		/* A short image is not a failure of writing, even under it. */
		{ "a short image", { { "S.nes", sh } }, "-p", 20000, Row("S.nes", kCols16, kShortNote),
		  { { "S.prg", RomOf(sh) } } },
	};
	for (const auto &c : cases) {
		TempDir d;
		std::vector<std::string> args = { c.opts };
		for (const auto &im : c.images) {
			WriteFile(d / im.first, im.second);
			args.push_back(im.first);
		}
		RunOptions limit;
		limit.FileSizeLimit = c.limit;
		RunResult r = RunCartlog(d.Path(), args, limit);
		EXPECT_EQ(r.Signal, 0) << c.what;
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Err, "") << c.what;
		EXPECT_EQ(r.Out, Table(c.rows)) << c.what;
		for (const auto &f : c.files)
			EXPECT_TRUE(SameBytes(ReadFile(d / f.first), f.second)) << c.what << " " << f.first;
	}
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

TEST(Outputs, ATableReaderThatLeavesEndsTheRunBySigpipe)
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

TEST(Outputs, AReaderGoneBeforeTheStartEndsTheRunBySigpipe)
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

TEST(Outputs, RowsLostToAFullPipeFailTheRun)
{
	TempDir d;
	WriteFile(d / "G.nes", MakeImage(Desc(1, 1)));
	std::vector<std::string> args(2001, "G.nes");
	std::string rows;
	for (size_t i = 0; i < args.size(); i++)
		rows += Row("G.nes", kCols16);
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

TEST(Outputs, RowsLostEarlierFailTheRunThoughTheEndGetsThrough)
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
	std::string tail = Row("W.nes", kCols16) + Row("G.nes", kCols16) + kBorder;
	ASSERT_GT(r.Out.size(), tail.size());
	EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
	EXPECT_LT(r.Out.size(), (2003 + 4) * tail.size() / 3);
}

TEST(Outputs, AStandardStreamThatFailsFailsTheRun)
{
	/* The table short, or past one 4096-byte block, to a standard output
	 * that is closed or full: whichever write fails, its reason is the one
	 * given.  An unknown option's message to a standard error that is
	 * closed or full is lost: the table is whole, and the status says it
	 * all.  Either way the work on the files is done.  (A closed standard
	 * output of one row is among the closed streams below.) */
	std::vector<std::string> many = { "-c" };
	for (int i = 0; i < 70; i++)
		many.push_back("x");
	enum { Fine, Closed, Full };
	const struct {
		const char *what;
		int out, err;
		std::vector<std::string> args;
		int status;
		const char *message;	/* on standard error, where it is a file */
	} cases[] = {
		{ ">&-, 70 rows", Closed, Fine, many, 1, "cartlog: stdout: Bad file descriptor\n" },
		{ "> /dev/full, one row", Full, Fine, { "-h", "G.nes" }, 1,
		  "cartlog: stdout: No space left on device\n" },
		{ "> /dev/full, 70 rows", Full, Fine, many, 1,
		  "cartlog: stdout: No space left on device\n" },
		{ "2>&-, a message", Fine, Closed, { "-cxh", "G.nes" }, 1, "" },
		{ "2>/dev/full, a message", Fine, Full, { "-cxh", "G.nes" }, 1, "" },
		{ "2>&-, no message", Fine, Closed, { "-ch", "G.nes" }, 0, "" },
		{ "2>/dev/full, no message", Fine, Full, { "-ch", "G.nes" }, 0, "" },
	};
	const std::string img = MakeImage(Desc(1, 1));
	for (const auto &c : cases) {
		if ((c.out == Full || c.err == Full) && !HasFullDevice()) {
			LeftOut(c.what, "no /dev/full here");
			continue;
		}
		TempDir d;
		WriteFile(d / "G.nes", img);
		RunOptions o;
		o.NoStdout = c.out == Closed;
		o.Stdout = c.out == Full ? StdoutFull : StdoutFile;
		o.NoStderr = c.err == Closed;
		o.StderrFull = c.err == Full;
		RunResult r = RunCartlog(d.Path(), c.args, o);
		EXPECT_EQ(r.Signal, 0) << c.what;
		EXPECT_EQ(r.Status, c.status) << c.what;
		EXPECT_EQ(r.Err, c.message) << c.what;
		if (c.out == Fine) {
			EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16))) << c.what;
		}
		if (c.args[1] == "G.nes") {
			EXPECT_TRUE(SameBytes(ReadFile(d / "G.hdr"), HeaderOf(img))) << c.what;
		}
	}
	/* The usage text, lost, is a failure as ever. */
	if (HasFullDevice()) {
		RunOptions o;
		o.StderrFull = true;
		TempDir d;
		EXPECT_EQ(RunCartlog(d.Path(), {}, o).Status, 1);
	} else {
		LeftOut("the usage text to 2>/dev/full", "no /dev/full here");
	}
}

TEST(Outputs, ATableThatTheSystemRefusesNamesItsReason)
{
	/* The table's write refused for want of permission, and its close
	 * failing when every write went through: strace makes each call fail
	 * where the tool makes it, stdio's own calls included. */
	if (Strace().empty())
		GTEST_SKIP() << "no strace that can follow the tool here";
	const struct {
		const char *call, *err, *says;
	} cases[] = {
		{ "write", "EPERM", "Operation not permitted" },
		{ "close", "EIO", "Input/output error" },
	};
	for (const auto &c : cases) {
		TempDir d;
		WriteFile(d / "G.nes", MakeImage(Desc(1, 1)));
		RunOptions o;
		/* LeakSanitizer, where the tool has it, cannot work traced. */
		o.Env = { "ASAN_OPTIONS=detect_leaks=0" };
		o.Under = InjectAt(d.Path(), { "-h", "G.nes" }, c.call, 1, c.err);
		ASSERT_FALSE(o.Under.empty()) << c.call << " of the table not found";
		RunResult r = RunCartlog(d.Path(), { "-h", "G.nes" }, o);
		EXPECT_EQ(r.Signal, 0) << c.call;
		EXPECT_EQ(r.Status, 1) << c.call;
		/* The tool named by its path, as strace starts it. */
		const std::string says = std::string(": stdout: ") + c.says + "\n";
		ASSERT_GT(r.Err.size(), says.size()) << c.call;
		EXPECT_EQ(r.Err.substr(r.Err.size() - says.size()), says) << c.call;
		EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << c.call;
		EXPECT_EQ(ReadFile(d / "G.hdr").size(), 16u) << c.call;
	}
}

TEST(Outputs, EveryDescriptorIsGivenBackAfterItsUse)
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
		const char *note, *last;	/* every row's, the last's files */
	} cases[] = {
		{ "each input, after its row", 8, 12, false, "-cdhp", false, "",
		  ".hdr .prm .prg .chr" },
		{ "each input, standard input closed", 5, 2, true, "-h", false, "", ".hdr" },
		{ "the null device, opened once", 8, 5, false, "-ch", false, "", ".hdr" },
		/* Held for the run from the first pass: room for a .hdr beside
		 * the image alone, and none beside the null device too. */
		{ "the image and a .hdr", 5, 3, false, "-h", false, "", ".hdr" },
#ifdef CARTLOG_KERNEL_MOVES
		{ "the image, the null device and no .hdr", 5, 3, false, "-ch", false, kHdrNote, "" },
#else
		{ "the image and a .hdr, with no null device", 5, 3, false, "-ch", false, "", ".hdr" },
#endif
		{ "each derived file refused", 6, 4, false, "-p", true, "", ".prm .prg .chr" },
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
			rows += Row(stem + ".nes", kCols16, refused ? kPasNote : c.note);
		}
		RunOptions few;
		few.NoStdin = c.no_stdin;
		few.OpenFileLimit = c.limit;
		RunResult r = RunCartlog(d.Path(), args, few);
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Out, Table(rows)) << c.what;
		const std::string last = d / ("G" + std::to_string(c.images - 1));
		EXPECT_EQ(DerivedOf(last), c.last) << c.what;
	}
}

TEST(Outputs, ClosedStandardStreamsTakeNoFileAndFailOnlyWhatTheyLose)
{
	/* As from cron or a careless script.  Stale derived files are there:
	 * none may become a standard stream, and each is replaced as usual. */
	const struct {
		const char *how;
		bool in, out, err;
		int status;
		const char *message;
	} cases[] = {
		{ "<&-", true, false, false, 0, "" },
		{ "<&- >&-", true, true, false, 1, "cartlog: stdout: Bad file descriptor\n" },
		{ ">&-", false, true, false, 1, "cartlog: stdout: Bad file descriptor\n" },
		{ "<&- >&- 2>&-", true, true, true, 1, "" },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
		const std::string h = MakeImage(Desc(1, 1));
		WriteFile(d / "G.nes", img);
		WriteFile(d / "H.nes", h);
		for (const char *ext : kDerivedExts)
			WriteFile(d / ("G" + std::string(ext)), "stale");
		RunOptions o;
		o.NoStdin = c.in;
		o.NoStdout = c.out;
		o.NoStderr = c.err;
		RunResult r = RunCartlog(d.Path(), { "-cdhp", "H.nes", "G.nes", "H.nes" }, o);
		EXPECT_EQ(r.Signal, 0) << c.how;
		EXPECT_EQ(r.Status, c.status) << c.how;
		EXPECT_EQ(r.Err, c.message) << c.how;
		const std::string hrow = Row("H.nes", kCols16);
		EXPECT_EQ(r.Out, c.out ? "" : Table(hrow + Row("G.nes", kCols32,
		    "[100 percent doubled]") + hrow)) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img)) << c.how;
		for (const char *ext : kDerivedExts)
			EXPECT_TRUE(SameBytes(ReadFile(d / ("G" + std::string(ext))),
			    DerivedBytes(img, ext))) << c.how << ext;
		EXPECT_TRUE(SameBytes(ReadFile(d / "H.hdr"), HeaderOf(h))) << c.how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "H.prg"), RomOf(h))) << c.how;
	}
}

TEST(Outputs, StandardInputOpenForWritingGetsNothing)
{
	/* cartlog -c G.nes 0<>sink: whatever the tool passes over goes
	 * nowhere near standard input. */
	TempDir d;
	WriteFile(d / "G.nes", MakeImage(Desc(2, 1)));
	RunOptions o;
	o.StdinPath = d / "sink";
	for (const char *opts : { "-c", "-cdhp" }) {
		RunResult r = RunCartlog(d.Path(), { opts, "G.nes" }, o);
		EXPECT_EQ(r.Out, Table(Row("G.nes", kCols32))) << opts;
		EXPECT_EQ(ReadFile(d / "sink"), "") << opts;
	}
	/* Nor does a derived file that cannot be opened where it is due. */
	TempDir e;
	WriteFile(e / "G.nes", MakeImage(Desc(2, 1)));
	MakeDir(e / "G.hdr");
	o.StdinPath = e / "sink";
	RunResult r = RunCartlog(e.Path(), { "-h", "G.nes" }, o);
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols32, kHdrNote)));
	EXPECT_EQ(ReadFile(e / "sink"), "");
#ifdef CARTLOG_FAULTY_READS
	/* Nor one refused because the input cannot be told from it. */
	TempDir f;
	WriteFile(f / "G.nes", MakeImage(Desc(2, 1)));
	WriteFile(f / "G.hdr", "an earlier header");
	RunOptions told;
	told.StdinPath = f / "sink";
	r = RunUnderFaults(f.Path(), { "-h", "G.nes" }, "fstat@G.nes:EIO", told);
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols32, kHdrNote)));
	EXPECT_EQ(ReadFile(f / "sink"), "");
	EXPECT_EQ(ReadFile(f / "G.hdr"), "an earlier header");
#else
	LeftOut("an input that cannot be told from the file", kNoFailureLibrary);
#endif
}

TEST(Outputs, DerivedFilesTakeTheModeThatTheUmaskLeaves)
{
	/* As any file a program creates: 0666 less the umask, whether its
	 * name is new or a link that leads nowhere yet (L.hdr to made.hdr). */
	for (int mask : { 0, 022, 027, 077 }) {
		TempDir d;
		const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
		WriteFile(d / "G.nes", img);
		WriteFile(d / "L.nes", img);
		for (const char *ext : kDerivedExts) {
			ASSERT_EQ(symlink(("made" + std::string(ext)).c_str(),
			    (d / ("L" + std::string(ext))).c_str()), 0) << ext;
		}
		RunOptions o;
		o.Umask = mask;
		RunResult r = RunCartlog(d.Path(), { "-cdhp", "G.nes", "L.nes" }, o);
		EXPECT_EQ(r.Status, 0) << mask;
		for (const char *stem : { "G", "made" }) {
			for (const char *ext : kDerivedExts) {
				const std::string name = stem + std::string(ext);
				struct stat st;
				ASSERT_EQ(stat((d / name).c_str(), &st), 0) << name;
				EXPECT_EQ(st.st_mode & 07777, (mode_t)(0666 & ~mask))
				    << std::oct << mask << " " << name;
			}
		}
	}
}

TEST(Outputs, ASignalDuringAWriteToADerivedFifoLosesNoByte)
{
	/* With one page in the pipe, the first signal cuts the block's write
	 * short, the second finds the rest of it waiting with nothing done. */
	if (!CanWatchTheToolsCalls())
		GTEST_SKIP() << "no /proc/PID/syscall that shows where the tool waits";
	TempDir d;
	const std::string img = MakeImage(Desc(16, 1));
	WriteFile(d / "G.nes", img);
	ASSERT_EQ(mkfifo((d / "G.prg").c_str(), 0666), 0);
	int fifo = open((d / "G.prg").c_str(), O_RDWR);
	ASSERT_GE(fifo, 0);
	ASSERT_TRUE(SetPipeSize(fifo, 4096));
	std::string got;
	RunOptions o;
	o.Meanwhile = [&](int pid) {
		for (int i = 0; i < 2; i++) {
			EXPECT_TRUE(WaitBlockedInWrite(pid)) << i;
			kill(pid, SIGPIPE);
		}
		EXPECT_TRUE(WaitBlockedInWrite(pid));
		got = ReadHeldFifo(fifo, 16 * 16384, pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes" }, o);
	close(fifo);
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols256)));
	EXPECT_TRUE(SameBytes(got, RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), VromOf(img)));
}

TEST(Outputs, NoFileTakesAClosedStandardDescriptor)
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
		EXPECT_TRUE(WaitBlockedInWrite(pid));
		for (int fd = 0; fd < 3; fd++) {
			char path[64], link[4096];
			snprintf(path, sizeof path, "/proc/%d/fd/%d", pid, fd);
			ssize_t n = readlink(path, link, sizeof link - 1);
			links[fd] = n > 0 ? std::string(link, (size_t)n) : "<closed>";
		}
		got = ReadHeldFifo(fifo, full + RomOf(img).size(), pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes" }, o);
	close(fifo);
	EXPECT_EQ(r.Status, 1);
	for (int fd = 0; fd < 3; fd++)
		EXPECT_EQ(links[fd], "/dev/null") << fd;
	EXPECT_TRUE(SameBytes(got.substr(std::min(full, got.size())), RomOf(img)));
}

TEST(Outputs, ADerivedFifoWithoutAReaderIsANoteNotAHang)
{
	TempDir d;
	std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "G.nes", img);
	ASSERT_EQ(mkfifo((d / "G.hdr").c_str(), 0666), 0);
	ASSERT_EQ(mkfifo((d / "G.prm").c_str(), 0666), 0);
	RunResult r = RunCartlog(d.Path(), { "-hp", "G.nes" });
	EXPECT_EQ(r.Signal, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16, std::string(kPasNote) + kHdrNote)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
}

TEST(Outputs, DerivedFifosWithAReaderGetEveryByte)
{
	if (!CanSizePipes())
		GTEST_SKIP() << kNoPipeSize;
	/* A whole ROM, and a VROM section that a cut image takes as well,
	 * each past what the pipe holds, so that the tool waits for its
	 * reader. */
	const struct {
		const char *fifo;
		ImageDesc desc;
		const char *opts, *cols, *notes;
	} cases[] = {
		{ "G.prg", Desc(16, 1), "-p", kCols256, "" },
		{ "G.chr", Desc(2, 1, 0, 0, 16384), "-dp", kCols32, "[100 percent doubled]" },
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

TEST(Outputs, AnotherInputsDerivedFileIsRewrittenOnlyBetweenReads)
{
	TempDir d;
	std::string img = MakeImage(Desc(1, 1, 0));
	WriteFile(d / "G.nes", img);
	WriteFile(d / "G.prg", img);
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes", "G.prg" });
	/* G.prg becomes G.nes's ROM, then is listed as what it now holds. */
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16) +
	    "| G.prg                        | Invalid header       |\n"));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
}

TEST(Outputs, DirectoriesInTheWayAreNotesWhereverTheDataEnds)
{
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	WriteFile(d / "G.nes", img);
	WriteFile(d / "P.nes", img);
	MakeDir(d / "G.cut");
	MakeDir(d / "P.prg");
	/* A long image with every note a row can carry at once. */
	WriteFile(d / "L.nes", MakeImage(Desc(2, 1, 0, 3, 16384)));
	for (const char *n : { "L.cut", "L.prg", "L.hdr" })
		MakeDir(d / n);
	/* Short ones keep their failure notes wherever the data ends: in
	 * the VROM section, in bank two, in the trainer. */
	WriteFile(d / "S.nes", MakeImage(Desc(2, 1, 0, -1, 16384)));
	MakeDir(d / "S.cut");
	WriteFile(d / "C.nes", MakeImage(Desc(2, 1, 0, -8192 - 16384 + 10000, 16384)));
	MakeDir(d / "C.cut");
	WriteFile(d / "T.nes", MakeImage(Desc(1, 1, 4, -16384 - 8192 - 100)));
	MakeDir(d / "T.prm");
	RunResult r = RunCartlog(d.Path(),
	    { "-cdhp", "G.nes", "P.nes", "L.nes", "S.nes", "C.nes", "T.nes" });
	const std::string doubled = "[100 percent doubled]";
	EXPECT_EQ(r.Out, Table(
	    Row("G.nes", kCols32, doubled + kCutNote) +
	    Row("P.nes", kCols32, doubled + kPasNote) +
	    Row("L.nes", kCols32, kLongNote + doubled + kCutNote + kPasNote + kHdrNote) +
	    Row("S.nes", kCols32, std::string(kShortNote) + kCutNote) +
	    Row("C.nes", kCols32, std::string(kShortNote) + kCutNote) +
	    Row("T.nes", "   |H.T.|  16kB|   8kB|", std::string(kShortNote) + kPasNote)));
	/* What could be written was. */
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.chr"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.cut"), CutOf(img)));
}

TEST(Outputs, CreatesThatTheSystemRefusesAreNotes)
{
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const std::string all = std::string("[100 percent doubled]") + kCutNote + kPasNote +
	    kHdrNote;
	/* A create that fails for want of room in a name: the name fits the
	 * file system's limit, its derived names do not, whoever runs it. */
	TempDir g;
	const std::string longname(252, 'n');
	WriteFile(g / longname, img);
	RunResult r = RunCartlog(g.Path(), { "-cdhp", longname });
	EXPECT_EQ(r.Out, Table(Row(longname, kCols32, all)));
	EXPECT_TRUE(SameBytes(ReadFile(g / longname), img));
	/* And one that the directory's mode refuses, which binds only an
	 * ordinary user: run as root, the test runs the tool as nobody. */
	TempDir h;
	MakeDir(h / "ro");
	WriteFile(h / "ro/G.nes", img);
	RunOptions user;
	if (geteuid() == 0) {
		/* Built in root's own folder, the tool is a copy in the test's,
		 * which nobody can reach. */
		user.User = 65534;
		user.Tool = h / "cartlog";
		ASSERT_TRUE(CopyTool(user.Tool));
		ASSERT_EQ(chmod(h.Path().c_str(), 0755), 0);
		ASSERT_EQ(chmod((h / "ro/G.nes").c_str(), 0644), 0);
	}
	/* The tool's usage text, as nobody, says whether nobody can run it,
	 * and, under an emulator, the emulator too. */
	if (user.User >= 0 && RunCartlog(h.Path(), {}, user).Err.find("Usage: ") == std::string::npos)
		GTEST_SKIP() << "nobody (user 65534) cannot run a copy of the tool in " << h.Path() <<
		    ", nor, where there is one, its emulator";
	chmod((h / "ro").c_str(), 0555);
	r = RunCartlog(h.Path(), { "-cdhp", "ro/G.nes" }, user);
	chmod((h / "ro").c_str(), 0755);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("ro/G.nes", kCols32, all)));
	EXPECT_EQ(DerivedOf(h / "ro/G"), "");
}

TEST(Outputs, ADerivedFileThatIsTheTableGetsItsNoteAndTheTableStaysWhole)
{
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "a.nes", img);
	WriteFile(d / "G.nes", img);

	/* cartlog -h a.nes > a.hdr */
	RunOptions redirect;
	redirect.Stdout = StdoutNamed;
	redirect.StdoutPath = d / "a.hdr";
	RunResult r = RunCartlog(d.Path(), { "-h", "a.nes" }, redirect);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("a.nes", kCols16, kHdrNote)));

	/* Derived names that lead to /dev/stdout, the table in a file. */
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.hdr").c_str()), 0);
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.chr").c_str()), 0);
	redirect.StdoutPath = d / "table";
	r = RunCartlog(d.Path(), { "-hp", "G.nes", "a.nes" }, redirect);
	EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16, std::string(kPasNote) + kHdrNote) +
	    Row("a.nes", kCols16)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "a.hdr"), HeaderOf(img)));
}

#ifdef CARTLOG_FAULTY_READS
TEST(Outputs, ATableWhoseFileCannotBeToldKeepsEveryExistingName)
{
	/* cartlog -p x.nes > x.prg, the one fstat of the table failing: an
	 * existing name may be the table, a new one cannot. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "x.nes", img);
	WriteFile(d / "x.chr", "an earlier run's");
	RunOptions o;
	o.Stdout = StdoutNamed;
	o.StdoutPath = d / "x.prg";
	RunResult r = RunUnderFaults(d.Path(), { "-p", "x.nes" }, "fstat@1:EIO", o);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("x.nes", kCols16, kPasNote)));
	EXPECT_EQ(ReadFile(d / "x.chr"), "an earlier run's");
	EXPECT_EQ(ReadFile(d / "x.prm"), kPrm0);
}

TEST(Outputs, OnlyTheDeviceAndTheInodeTogetherAreTheSameFile)
{
	/* G.hdr is the table's file, or the image itself, by its inode, but
	 * the fstat of the one it is linked to says another device: not the
	 * same file, so it is written, whatever it held. */
	const struct {
		const char *what, *faults, *linked;
	} cases[] = {
		{ "the table", "fstat@1:otherdev", "table" },
		{ "the image", "fstat@G.nes:otherdev", "G.nes" },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(Desc(1, 1));
		WriteFile(d / "G.nes", img);
		WriteFile(d / "table", "");
		ASSERT_EQ(link((d / c.linked).c_str(), (d / "G.hdr").c_str()), 0);
		RunOptions o;
		o.Stdout = StdoutNamed;
		o.StdoutPath = d / "table";
		RunResult r = RunUnderFaults(d.Path(), { "-h", "G.nes" }, c.faults, o);
		EXPECT_EQ(r.Status, 0) << c.what;
		/* The table: the header went to the file first, the table then
		 * over it.  The image: it is its own header now. */
		EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16))) << c.what;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.hdr"), strcmp(c.linked, "G.nes") == 0 ?
		    HeaderOf(img) : r.Out)) << c.what;
	}
}

TEST(Outputs, ADerivedNameThatIsTheImagesOwnIsTheImageWhateverItsInodeSays)
{
	/* On a file system that numbers a file anew at every look, as some
	 * FUSE mounts do, no inode tells G.hdr from itself: its name does. */
	const struct {
		const char *opts, *name;
		ImageDesc desc;
		std::string notes;
		const char *derived;
	} cases[] = {
		{ "-ch", "G.hdr", Desc(1, 1), kHdrNote, ".hdr" },
		{ "-cp", "G.prg", Desc(1, 1), kPasNote, ".prm .prg .chr" },
		{ "-cd", "G.cut", Desc(2, 1, 0, 0, 16384),
		  std::string("[100 percent doubled]") + kCutNote, ".cut" },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / c.name, img);
		RunResult r = RunUnderFaults(d.Path(), { c.opts, c.name }, "fstat@G:newino");
		EXPECT_EQ(r.Status, 0) << c.name;
		EXPECT_EQ(r.Out, Table(Row(c.name, ColumnsOf(c.desc), c.notes))) << c.name;
		EXPECT_TRUE(SameBytes(ReadFile(d / c.name), img)) << c.name;
		EXPECT_EQ(DerivedOf(d / "G"), c.derived) << c.name;
	}
}

TEST(Outputs, EachWriteFaultIsANote)
{
	const ImageDesc doubled = Desc(2, 1, 0, 0, 16384), big = Desc(16, 1);
	const std::string dbl = MakeImage(doubled);
	ExpectEachFault({
		{ "a SIGPIPE during a kernel copy fails nothing",
		  "copy@G.prg:sigpipe@0", big, "-p", "", "", ".prm .prg .chr", {} },
		{ "an output that failed once gets nothing more", "write@G.cut:ENOSPC@0",
		  doubled, "-d", "", std::string("[100 percent doubled]") + kCutNote, ".cut",
		  { { ".cut", "" } } },
		{ "a write that moves nothing is a failure", "write@G.prm:zero", big, "-p", "",
		  kPasNote, ".prm .prg .chr", { { ".prm", "" } } },
		{ "a write interrupted, then one that moves nothing",
		  "write@G.prm:EINTR@0 write@G.prm:zero@0", big, "-p", "", kPasNote,
		  ".prm .prg .chr", { { ".prm", "" } } },
		{ "a file that cannot be emptied is left as it was", "ftruncate@G.hdr:EPERM",
		  big, "-h", "an earlier header, longer than this one", kHdrNote,
		  ".hdr", { { ".hdr", "an earlier header, longer than this one" } } },
		{ "a close that fails", "close@G.prm:EIO", big, "-p", "", kPasNote,
		  ".prm .prg .chr", {} },
		/* The .cut's own copy of the VROM finds a read error: the .chr
		 * gives its copy back, and cannot then be placed at its end. */
		{ "a take-back that cannot place the file again",
		  "copy@G.cut:EIO read@G.nes:EIO@32784 seek@G.chr:EIO", doubled, "-dp",
		  "", std::string(kShortNote) + kPasNote, ".prm .prg .chr .cut",
		  { { ".chr", "" }, { ".cut", CutOf(dbl).substr(0, 16 + 16384) } } },
	});
}

TEST(Outputs, AFifoThatCannotBeMadeToWaitIsRefused)
{
	/* G.hdr is a fifo with a reader; asked for its flags, or to take the
	 * flag that makes its writes wait for that reader, the system fails:
	 * nothing is written to it, and the row says so. */
	for (const char *faults : { "getfl@G.hdr:EIO", "setfl@G.hdr:EIO" }) {
		TempDir d;
		const std::string img = MakeImage(Desc(1, 1));
		WriteFile(d / "G.nes", img);
		ASSERT_EQ(mkfifo((d / "G.hdr").c_str(), 0666), 0);
		int fifo = open((d / "G.hdr").c_str(), O_RDWR | O_NONBLOCK);
		ASSERT_GE(fifo, 0);
		RunResult r = RunUnderFaults(d.Path(), { "-h", "G.nes" }, faults);
		EXPECT_EQ(r.Status, 0) << faults;
		EXPECT_EQ(r.Out, Table(Row("G.nes", kCols16, kHdrNote))) << faults;
		char buf[64];
		EXPECT_EQ(read(fifo, buf, sizeof buf), -1) << faults;
		EXPECT_EQ(errno, EAGAIN) << faults;
		close(fifo);
	}
}

TEST(Outputs, AStandardStreamThatCannotBeGuardedFailsTheRun)
{
	/* The null device cannot be opened, the first time or every time, on
	 * a closed standard descriptor: where the table or the messages could
	 * go to a file of the tool's own, nothing is listed or written. */
	const struct {
		const char *how, *faults;
		bool in, out, err;
		int status;
		const char *message;
		bool written;	/* G.hdr */
	} cases[] = {
		{ "<&- >&-, the first open failing", "open@null:EMFILE@w", true, true, false,
		  1, "cartlog: stdout: Bad file descriptor\n", true },
		{ ">&-", "open@null:EMFILE", false, true, false, 1,
		  "cartlog: /dev/null: Too many open files\n", false },
		{ "2>&-", "open@null:EMFILE", false, false, true, 1, "", false },
		{ "<&-, which nothing reads", "open@null:EMFILE", true, false, false, 0, "", true },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(Desc(1, 1));
		WriteFile(d / "G.nes", img);
		RunOptions o;
		o.NoStdin = c.in;
		o.NoStdout = c.out;
		o.NoStderr = c.err;
		RunResult r = RunUnderFaults(d.Path(), { "-h", "G.nes" }, c.faults, o);
		EXPECT_EQ(r.Signal, 0) << c.how;
		EXPECT_EQ(r.Status, c.status) << c.how;
		EXPECT_EQ(r.Err, c.message) << c.how;
		EXPECT_EQ(r.Out, c.out || !c.written ? "" : Table(Row("G.nes", kCols16))) << c.how;
		EXPECT_EQ(DerivedOf(d / "G"), c.written ? ".hdr" : "") << c.how;
	}
}
#else
TEST(Outputs, FaultsOfTheFileSystem)
{
	GTEST_SKIP() << kNoFailureLibrary;
}
#endif
#endif

}  // namespace
