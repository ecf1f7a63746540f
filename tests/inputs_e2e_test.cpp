// What comes in: images from pipes and from files that misbehave, as
// collections on failing disks, network shares and unusual file systems
// meet them, and every way a read can fail.  Each gives the row and the
// derived files of the bytes that really came.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fileio/run.h"
#include "fileio/sys.h"
#include "tests/e2e.h"
#include "tests/faults.h"
#include "tests/harness.h"
#include "tests/imagecases.h"
#include "tools/imagegen.h"

namespace {

#ifndef _WIN32
TEST(Inputs, PipesGiveWhatRegularFilesGive)
{
	std::vector<Case> cases = SizeCases();
	for (const Case &c : DoubledCases())
		cases.push_back(c);
	TempDir reg, pipe;
	Write(reg, cases);
	RunResult want = RunCartlog(reg.Path(), Args("-cdhp", cases));
	RunResult got;
	{
		/* Each input a fifo fed by a process of its own, as a shell's
		 * process substitution would be. */
		std::vector<std::unique_ptr<Feeder>> feed;
		for (const Case &c : cases)
			feed.emplace_back(new Feeder(pipe / c.name, MakeImage(c.desc)));
		got = RunCartlog(pipe.Path(), Args("-cdhp", cases));
	}
	EXPECT_EQ(got.Out, want.Out);
	EXPECT_EQ(want.Out, Table(Rows(cases)));
	for (const Case &c : cases) {
		std::string stem = Stem(c);
		for (const char *ext : kDerivedExts)
			EXPECT_EQ(ReadFile(pipe / (stem + ext)), ReadFile(reg / (stem + ext)))
			    << stem << ext;
	}
}

#ifdef CARTLOG_FAULTY_READS
TEST(Inputs, ReadErrorsGiveWhatTheImageCutThereGives)
{
	for (const char *opts : kScanOptions) {
		Misbehaving disk;
		FailingDisk(&disk);
		ExpectWhatTheModelsGive(disk, opts, 'C');
	}
	/* And the failing disk was failing: its table is not the clean one,
	 * and a byte that reads past the sections is still one too many. */
	Misbehaving disk;
	FailingDisk(&disk);
	RunResult r = RunCartlog(disk.d.Path(), { "-c", "E5016-P.nes", "C5016-P.nes",
	    "E24891-L.nes" }, WithFailureLibrary());
	EXPECT_EQ(r.Out, Table(Row("E5016-P.nes", kCols256, kShortNote) +
	    Row("C5016-P.nes", kCols256, kShortNote) +
	    Row("E24891-L.nes", kCols16, kLongNote)));
}

TEST(Inputs, AStaleSizeGivesWhatTheBytesGive)
{
	/* Z1: one byte more than the file holds, as if exactly one followed
	 * the sections; Z300: many. */
	for (const char *prefix : { "Z1-", "Z300-" })
		for (const char *opts : kScanOptions) {
			Misbehaving fs;
			OddFileSystem(&fs, prefix);
			ExpectWhatTheModelsGive(fs, opts, 'M');
		}
}

TEST(Inputs, AFileThatRefusesReadsByOffsetIsReadInOrder)
{
	for (const char *opts : kScanOptions) {
		Misbehaving fs;
		OddFileSystem(&fs, "S-");
		ExpectWhatTheModelsGive(fs, opts, 'M');
	}
	/* The same bytes as from a pipe, too. */
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, 300, 16384));
	WriteFile(d / "S-G.nes", img);
	RunResult r = RunCartlog(d.Path(), { "-cdhp", "S-G.nes" }, WithFailureLibrary());
	EXPECT_EQ(r.Out, Table(Row("S-G.nes", kCols32,
	    "[File is too long][100 percent doubled]")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.chr"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.cut"), CutOf(img)));
}

TEST(Inputs, FaultsOfTheByteMovesGiveWhatTheImageCutThereGives)
{
	/* G.nes under the faults; C.nes the same image cut at keep bytes,
	 * where the faults end its data. */
	const ImageDesc plain = Desc(2, 1), doubled = Desc(2, 1, 0, 0, 16384);
	const struct {
		const char *what, *opts, *faults;
		ImageDesc desc;
		size_t keep;
	} cases[] = {
		{ "reading in order goes on only from the byte that comes next: the ROM "
		  "goes to .prg in a kernel copy by offset, which moves no descriptor; then "
		  ".chr refuses the kernel's copy, and the file refuses reads by offset and "
		  "seeking both, so that its descriptor, still after the header, cannot be "
		  "put after the ROM", "-cp",
		  "read@G.nes:ESPIPE seek@G.nes:ESPIPE copy@G.chr:EINVAL", plain,
		  16 + 32768 },
		/* The VROM of a doubled image goes to .chr and to .cut, each in a
		 * copy of its own: a read error in either ends the image for both. */
		{ "two outputs: a read error in the first copy, after 1000 bytes", "-dp",
		  "copy@G.chr:short=1000@0 copy@G.chr:EIO@1000 read@G.nes:EIO@33784", doubled, 16 + 32768 + 1000 },
		{ "two outputs: a read error at the start of the second copy", "-dp",
		  "copy@G.cut:EIO read@G.nes:EIO@32784", doubled, 16 + 32768 },
		{ "two outputs: the second short of the first by one byte, which the first "
		  "gives back", "-dp",
		  "copy@G.cut:EIO read@G.nes:short=8191@32784 read@G.nes:EIO@40975",
		  doubled, 16 + 32768 + 8191 },
	};
	for (const auto &c : cases) {
		if (LeftOutHere(c.what, c.faults))
			continue;
		TempDir d;
		const std::string img = MakeImage(c.desc), cut = img.substr(0, c.keep);
		WriteFile(d / "G.nes", img);
		WriteFile(d / "C.nes", cut);
		const std::string model = ExpectAsItsModel(d.Path(), c.opts, "G.nes", "C.nes", c.faults);
		EXPECT_EQ(model, Table(Row("C.nes", kCols32, kShortNote))) << c.what;
		/* And the model gives what a cut image does. */
		const bool split = strchr(c.opts, 'p') != nullptr;
		EXPECT_TRUE(SameBytes(ReadFile(d / "C.prg"), split ? cut.substr(16, 32768) :
		    kMissing)) << c.what;
		EXPECT_TRUE(SameBytes(ReadFile(d / "C.chr"), split ? cut.substr(16 + 32768) :
		    kMissing)) << c.what;
	}
	/* After the banks, the first pass over the VROM moves 1000 bytes, and
	 * the rest is asked for from there.  The size is stale: it promises
	 * the 300 bytes that the image lacks, which only a pass over the right
	 * offsets finds missing. */
	const char *stale = "a pass short of the VROM over a stale size",
		   *faults = "copy@Z300-G.nes:short=1000@32784";
	if (!LeftOutHere(stale, faults)) {
		TempDir d;
		const std::string img = MakeImage(Desc(2, 1, 0, -300, 0));
		WriteFile(d / "Z300-G.nes", img);
		WriteFile(d / "M300-G.nes", img);
		EXPECT_EQ(ExpectAsItsModel(d.Path(), "-cd", "Z300-G.nes", "M300-G.nes", faults),
		    Table(Row("M300-G.nes", kCols32, kShortNote)));
	}
}
#else
TEST(Inputs, FaultsOfTheDiskAndFileSystem)
{
	GTEST_SKIP() << kNoFailureLibrary;
}
#endif

TEST(Inputs, AnImageCutWhileItIsCopiedEndsWhereItWasCut)
{
	if (!CanSizePipes())
		GTEST_SKIP() << kNoPipeSize;
	/* The fifo's reader cuts the image after the first block that it
	 * reads: in the ROM, where the rest of the image is lost, and in the
	 * VROM, cutting off the padding that the size said was there. */
	const struct {
		const char *fifo;
		ImageDesc desc;
		long cut_to;
		const char *cols, *notes, *derived;
	} cases[] = {
		{ "G.prg", Desc(16, 1), 16 + BlockSize, kCols256, kShortNote, ".prm .prg" },
		{ "G.chr", Desc(1, 8, 0, 300), 16 + 16384 + 8 * 8192, "   |H...|  16kB|  64kB|",
		  "", ".prm .prg .chr" },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / "G.nes", img);
		FifoReader reader(d / c.fifo, d / "got",
		    CutWhileCopied(d / "G.nes", c.cut_to, BlockSize / 2));
		RunResult r = RunCartlog(d.Path(), { "-cp", "G.nes" });
		EXPECT_EQ(r.Status, 0) << c.fifo;
		EXPECT_EQ(r.Out, Table(Row("G.nes", c.cols, c.notes))) << c.fifo;
		ASSERT_TRUE(reader.Join()) << c.fifo;
		const std::string rom = RomOf(img);
		EXPECT_TRUE(SameBytes(ReadFile(d / "got"), strcmp(c.fifo, "G.prg") == 0 ?
		    rom.substr(0, BlockSize) : VromOf(img))) << c.fifo;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prm"), kPrm0)) << c.fifo;
		if (strcmp(c.fifo, "G.chr") == 0) {
			EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), rom)) << c.fifo;
		}
		EXPECT_EQ(DerivedOf(d / "G"), c.derived) << c.fifo;
		EXPECT_EQ(ReadFile(d / "G.nes").size(), (size_t)c.cut_to) << c.fifo;
	}
}

TEST(Inputs, AnImageThatGrowsWhileTheToolWaitsIsReadAsItWas)
{
	/* W.prm is a fifo with a full pipe: while the tool waits to write it,
	 * W.nes grows from a short image to a whole doubled one.  M.nes, the
	 * image as it was, is the model.  An earlier run's W.prg is there, so
	 * that the input must be told from it after it grew: looked at once,
	 * it keeps the length it had. */
	if (!CanWatchTheToolsCalls())
		GTEST_SKIP() << "no /proc/PID/syscall that shows where the tool waits";
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const std::string was = img.substr(0, 16 + 20000);
	WriteFile(d / "W.nes", was);
	WriteFile(d / "M.nes", was);
	WriteFile(d / "W.prg", "an earlier run's");
	WriteFile(d / "M.prg", "an earlier run's");
	size_t full = 0;
	int fifo = FullFifo(d / "W.prm", &full);
	ASSERT_GE(fifo, 0);
	std::string got;
	RunOptions o;
	o.Meanwhile = [&](int pid) {
		EXPECT_TRUE(WaitBlockedInWrite(pid));
		int fd = open((d / "W.nes").c_str(), O_WRONLY | O_APPEND);
		EXPECT_EQ(write(fd, img.data() + was.size(), img.size() - was.size()),
		    (ssize_t)(img.size() - was.size()));
		close(fd);
		got = ReadHeldFifo(fifo, full + kPrm0.size(), pid);
	};
	RunResult r = RunCartlog(d.Path(), { "-dp", "W.nes" }, o);
	close(fifo);
	RunResult model = RunCartlog(d.Path(), { "-dp", "M.nes" });
	EXPECT_EQ(model.Out, Table(Row("M.nes", kCols32, kShortNote)));
	EXPECT_EQ(r.Out, Table(Row("W.nes", kCols32, kShortNote)));
	EXPECT_EQ(got.size(), full + kPrm0.size());
	EXPECT_TRUE(SameBytes(got.substr(std::min(full, got.size())), ReadFile(d / "M.prm")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "W.prg"), ReadFile(d / "M.prg")));
	EXPECT_EQ(ReadFile(d / "M.prg").size(), 20000u);
	EXPECT_EQ(DerivedOf(d / "W"), ".prm .prg");
	EXPECT_EQ(DerivedOf(d / "M"), ".prm .prg");
}

#ifdef CARTLOG_FAULTY_READS
TEST(Inputs, EachReadFaultIsMadeGoodOrEndsTheData)
{
	const ImageDesc doubled = Desc(2, 1, 0, 0, 16384), big = Desc(16, 1);
	ExpectEachFault({
		{ "a read interrupted is made again", "read@G.nes:EINTR@16", doubled,
		  "-d", "", "[100 percent doubled]", ".cut", {} },
		{ "a pass interrupted is made again", "copy@G.nes:EINTR@16", big,
		  "-c", "", "", "", {} },
		{ "a copy interrupted is made again", "copy@G.nes:EINTR@16", big,
		  "-p", "", "", ".prm .prg .chr", {} },
		{ "a copy interrupted, then one that moves nothing, goes on through the block",
		  "copy@G.nes:EINTR@16 copy@G.nes:zero@16", big, "-p", "",
		  "", ".prm .prg .chr", {} },
		{ "a read by offset that finds the end is the end, whatever errno said before",
		  "copy@G.nes:ESPIPE read@G.nes:zero@16", big, "-p", "", kShortNote,
		  ".prm .prg", { { ".prg", "" } } },
		{ "a kernel copy short of what was asked goes on from there",
		  "copy@G.nes:short=777", big, "-p", "", "", ".prm .prg .chr", {} },
		{ "without the null device, the block reads what no file takes",
		  "open@null:EMFILE", big, "-cd", "", "", "", {}, KernelPath },
		{ "without the null device, a read error still ends the data",
		  "open@null:EMFILE read@G.nes:EIO@16", big, "-c", "", kShortNote, "", {},
		  KernelPath },
		{ "a pass interrupted, then one that moves nothing, goes on through the block",
		  "copy@G.nes:EINTR@16 copy@G.nes:zero@16", big, "-c", "", "", "", {} },
		/* The header's read retried leaves errno at EINTR: a call that
		 * then succeeds is done, not made again. */
		{ "an interrupted header read, then a pass", "read@G.nes:EINTR@0", big, "-c",
		  "", "", "", {} },
		{ "an interrupted header read, then copies", "read@G.nes:EINTR@0", big, "-p",
		  "", "", ".prm .prg .chr", {} },
		{ "a pass short of what was asked goes on from there, to the bytes past the "
		  "sections", "copy@G.nes:short=1000@16", Desc(2, 1, 0, 300), "-c", "",
		  kLongNote, "", {} },
		{ "a pass short of what was asked goes on from there, to where the image ends",
		  "copy@G.nes:short=1000@16", Desc(2, 1, 0, -20000), "-c", "", kShortNote,
		  "", {} },
		{ "an input that cannot be told from others keeps every existing name",
		  "fstat@G.nes:EIO", big, "-hp", "an earlier header", kHdrNote,
		  ".hdr .prm .prg .chr", { { ".hdr", "an earlier header" } } },
		{ "a file that stops taking reads by offset after the banks: both copies of "
		  "the VROM come in order, from one read", "copy@G.nes:ESPIPE "
		  "read@G.nes:ESPIPE@32784", doubled, "-dp", "", "[100 percent doubled]",
		  ".prm .prg .chr .cut", {} },
		{ "the same where no byte is copied in the kernel: one read in order for "
		  "both", "read@G.nes:ESPIPE@32784", doubled, "-cdhp", "", "[100 percent doubled]",
		  ".hdr .prm .prg .chr .cut", {}, BlockPath },
		/* The kernel copies the first 1000 bytes of the VROM to .chr,
		 * then refuses, as do reads by offset: the rest comes in order,
		 * and the file cannot be put back for the .cut's copy. */
		{ "a file that stops taking reads by offset during the first copy, and "
		  "cannot be put back: only the second copy fails",
		  "copy@G.chr:short=1000@0 copy@G.nes:ESPIPE@33784 "
		  "read@G.nes:ESPIPE@33784 seek@G.nes:EIO@32784", doubled, "-dp", "",
		  std::string("[100 percent doubled]") + kCutNote, ".prm .prg .chr .cut",
		  { { ".cut", CutOf(MakeImage(doubled)).substr(0, 16 + 16384) } } },
		{ "the same, put back: both copies whole",
		  "copy@G.chr:short=1000@0 copy@G.nes:ESPIPE@33784 "
		  "read@G.nes:ESPIPE@33784", doubled, "-dp", "", "[100 percent doubled]",
		  ".prm .prg .chr .cut", {} },
	});
}

TEST(Inputs, ReadFaultsOfAPipeEndItWhereTheyStrike)
{
	/* P.nes is a fifo; C.nes is the image cut where its data ends. */
	const struct {
		const char *what, *faults;
		ImageDesc desc;
		size_t keep;	/* of the image, for the model */
		const char *derived;
	} cases[] = {
		{ "a read error after a short read: the header comes in one read, the "
		  "next brings 100 bytes, the one after fails",
		  "read@P.nes:short=100@16 read@P.nes:EIO@116", Desc(2, 1), 16 + 100, ".prm .prg" },
		{ "an interrupted read is made again, up to the end of a short image",
		  "read@P.nes:EINTR@16", Desc(2, 1, 0, -20000), (size_t)-1, ".prm .prg" },
	};
	for (const auto &c : cases) {
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / "C.nes", img.substr(0, std::min(c.keep, img.size())));
		Feeder feed(d / "P.nes", img);
		EXPECT_EQ(ExpectAsItsModel(d.Path(), "-cp", "P.nes", "C.nes", c.faults),
		    Table(Row("C.nes", kCols32, kShortNote))) << c.what;
		EXPECT_EQ(DerivedOf(d / "P"), c.derived) << c.what;
	}
}

TEST(Inputs, AnImageOpenedAsStandardInputIsListedAndGivenBack)
{
#ifdef CARTLOG_EMULATED
	GTEST_SKIP() << "the emulator's own descriptors count against the limit";
#endif
	/* Standard input closed, and the null device that would hold its
	 * place cannot be opened: each image is opened as descriptor 0.  With
	 * room for the standard two, the image and one more, each .hdr is
	 * written only if the image before it was closed. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "A.nes", img);
	WriteFile(d / "B.nes", img);
	RunOptions o;
	o.NoStdin = true;
	o.OpenFileLimit = 4;
	RunResult r = RunUnderFaults(d.Path(), { "-h", "A.nes", "B.nes", "A.nes" },
	    "open@null:EMFILE", o);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("A.nes", kCols16) + Row("B.nes", kCols16) +
	    Row("A.nes", kCols16)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "A.hdr"), HeaderOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "B.hdr"), HeaderOf(img)));
}
#endif

// A process whose /proc/PID/cmdline is a whole 16 kB image: a regular file
// that says it is empty, however much it holds.  Its arguments are the
// image cut at its zero bytes: ROM banks 1, VROM banks 0, flags '3' (0x33).
TEST(Inputs, ARegularFileShorterThanItsDataIsReadLikeAPipe)
{
	if (access("/proc/self/cmdline", R_OK) != 0)
		GTEST_SKIP() << "no /proc, whose files are the regular files that lie";
	std::string arg0("NES\x1a\x01"), arg1("30"), arg2(16390, '0');
	char *argv[] = { &arg0[0], &arg1[0], &arg2[0], nullptr };
	pid_t pid = fork();
	if (pid == 0) {
		execv("/bin/sleep", argv);
		_exit(127);
	}
	ASSERT_GT(pid, 0);
	std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
	EXPECT_TRUE(WaitFor([&] { return ReadFile(path).compare(0, 4, "NES\x1a") == 0; }));
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_LT(st.st_size, 16);
	EXPECT_EQ(ReadFile(path).size(), 16u + 16384);

	TempDir d;
	RunResult r = RunCartlog(d.Path(), { "-c", path });
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	EXPECT_EQ(r.Out, Table(Row(path, "  3|VB..|  16kB|      |")));
}
#endif

}  // namespace
