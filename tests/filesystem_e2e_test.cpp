// The binary over disks and file systems that misbehave, as collections on
// failing disks, network shares and unusual file systems meet them: each
// gives the row and files of the bytes that really came.  And the table's
// own file, which no derived file may be.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <ctype.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fileio/move.h"
#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"
#endif

namespace {

#ifndef _WIN32
#ifdef CARTLOG_FAULTY_READS
// Images for the failure library, under names that make it misbehave,
// each beside its model: the image whose row and derived files the
// misbehaving one must give, under the same name with its first letter
// changed to the model's.
struct Misbehaving {
	TempDir d;
	std::vector<std::string> bad, model;
	void Add(const std::string &name, const std::string &img,
	    const std::string &model_name, const std::string &model_img)
	{
		WriteFile(d / name, img);
		WriteFile(d / model_name, model_img);
		bad.push_back(name);
		model.push_back(model_name);
	}
};

// Each kind of image the walk tells apart: its parts, doubled banks and
// the cut image, a trainer, bytes past the sections.
const struct {
	const char *kind;
	ImageDesc desc;
} kImages[] = {
	{ "P", Desc(16, 1) },			/* 256 kB + 8 kB */
	{ "D", Desc(2, 1, 0, 0, 16384) },	/* doubled */
	{ "T", Desc(1, 1, 4) },			/* a trainer */
	{ "L", Desc(1, 1, 0, 300) },		/* too long */
};

// Every kind of image failing at each edge: "E5016-P.nes", whose disk
// fails from byte 5016 on, beside "C5016-P.nes", the same image cut there.
void
FailingDisk(Misbehaving *disk)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		const long n = (long)img.size();
		const long body = 16 + (long)TrainerOf(img);
		const long end = body + im.desc.Rom * 16384L + im.desc.Vrom * 8192L;
		/* In the header, the trainer, each bank and block and the VROM,
		 * at their edges, at the sections' end and the very end. */
		std::vector<long> at = { 10, 16, 17, body + 100, 5016, body + 16383,
			body + 16384, body + 20000, body + BlockSize, end - 8192,
			end - 100, end - 1, end, end + 1, n - 1, n };
		std::sort(at.begin(), at.end());
		at.erase(std::unique(at.begin(), at.end()), at.end());
		for (long a : at) {
			if (a > n)
				continue;
			const std::string tag = std::to_string(a) + "-" + im.kind + ".nes";
			disk->Add("E" + tag, img, "C" + tag, img.substr(0, (size_t)a));
		}
	}
}

// Every kind of image on a file system that misbehaves as prefix asks
// ("S-P.nes"), beside the same image on a sound one ("M-P.nes").
void
OddFileSystem(Misbehaving *fs, const std::string &prefix)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		fs->Add(prefix + im.kind + ".nes", img,
		    "M" + prefix.substr(1) + im.kind + ".nes", img);
	}
}

RunOptions
WithFailureLibrary(const std::vector<std::string> &env = {})
{
	RunOptions o;
	o.Env = { std::string("LD_PRELOAD=") + CARTLOG_FAULTY_READS,
		"ASAN_OPTIONS=verify_asan_link_order=0" };
	o.Env.insert(o.Env.end(), env.begin(), env.end());
	return o;
}

// The table with each row's name given the model's first letter.
std::string
Renamed(std::string s, char from, char to)
{
	for (size_t i = 0; i + 2 < s.size(); i++)
		if (s[i] == '|' && s[i + 1] == ' ' && s[i + 2] == from)
			s[i + 2] = to;
	return s;
}

// Runs opts over the misbehaving images under the failure library and over
// their models without it: the same table, the same derived files.
void
ExpectWhatTheModelsGive(const Misbehaving &m, const char *opts, char to)
{
	std::vector<std::string> args = { opts };
	args.insert(args.end(), m.bad.begin(), m.bad.end());
	RunResult bad = RunCartlog(m.d.Path(), args, WithFailureLibrary());
	args = { opts };
	args.insert(args.end(), m.model.begin(), m.model.end());
	RunResult model = RunCartlog(m.d.Path(), args);
	EXPECT_EQ(bad.Status, 0) << opts;
	EXPECT_EQ(bad.Err, "") << opts;
	ASSERT_FALSE(m.bad.empty());
	EXPECT_EQ(Renamed(bad.Out, m.bad[0][0], to), model.Out) << opts;
	for (size_t i = 0; i < m.bad.size(); i++) {
		const std::string e = m.d / m.bad[i], c = m.d / m.model[i];
		const std::string es = e.substr(0, e.size() - 4), cs = c.substr(0, c.size() - 4);
		EXPECT_EQ(DerivedOf(es), DerivedOf(cs)) << opts << " " << m.bad[i];
		for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" })
			EXPECT_TRUE(SameBytes(ReadFile(es + ext), ReadFile(cs + ext)))
			    << opts << " " << m.bad[i] << ext;
	}
}

const char *const kScanOptions[] = { "-c", "-d", "-p", "-cd", "-dp", "-cdhp" };

TEST(ReadErrors, GiveWhatTheImageCutThereGives)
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
	EXPECT_EQ(r.Out, Table(Row("E5016-P.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]") + Row("C5016-P.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]") + Row("E24891-L.nes", "   |H...|  16kB|   8kB|",
	    "[File is too long]")));
}

TEST(ReadErrors, AStaleSizeGivesWhatTheBytesGive)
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

TEST(ReadErrors, AFileThatRefusesReadsByOffsetIsReadInOrder)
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
	EXPECT_EQ(r.Out, Table(Row("S-G.nes", "   |H...|  32kB|   8kB|",
	    "[File is too long][100 percent doubled]")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.chr"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.cut"), CutOf(img)));
}
#endif

TEST(ReadErrors, AnImageCutWhileItIsCopiedEndsWhereItWasCut)
{
	/* G.prg is a fifo whose reader cuts G.nes after the first block. */
	TempDir d;
	const ImageDesc g = Desc(16, 1);
	const std::string img = MakeImage(g);
	WriteFile(d / "G.nes", img);
	FifoReader reader(d / "G.prg", d / "got",
	    CutWhileCopied(d / "G.nes", 16 + BlockSize, BlockSize / 2));
	RunResult r = RunCartlog(d.Path(), { "-cp", "G.nes" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]")));
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), RomOf(img).substr(0, BlockSize)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prm"),
	    PrmFile("H         SLR   S          X022A")));
	EXPECT_FALSE(Exists(d / "G.chr"));
}

TEST(ReadErrors, AnImageCutToItsLengthWhileItIsCopiedIsNotTooLong)
{
	/* Q.chr is a fifo whose reader cuts the padding off Q.nes after the
	 * first block of its VROM: the size said one byte followed. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 8, 0, 300));
	const long exact = 16 + 16384 + 8 * 8192;
	WriteFile(d / "Q.nes", img);
	FifoReader reader(d / "Q.chr", d / "got",
	    CutWhileCopied(d / "Q.nes", exact, BlockSize / 2));
	RunResult r = RunCartlog(d.Path(), { "-cp", "Q.nes" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("Q.nes", "   |H...|  16kB|  64kB|")));
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "Q.prg"), RomOf(img)));
	EXPECT_EQ(ReadFile(d / "Q.nes").size(), (size_t)exact);
}

TEST(TableFile, ADerivedFileThatIsTheTableGetsItsNoteAndTheTableStaysWhole)
{
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	const std::string cols = "   |H...|  16kB|   8kB|";
	WriteFile(d / "a.nes", img);
	WriteFile(d / "G.nes", img);

	/* cartlog -h a.nes > a.hdr */
	RunOptions redirect;
	redirect.Stdout = StdoutNamed;
	redirect.StdoutPath = d / "a.hdr";
	RunResult r = RunCartlog(d.Path(), { "-h", "a.nes" }, redirect);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("a.nes", cols, "[Failed writing header]")));

	/* Derived names that lead to /dev/stdout, the table in a file. */
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.hdr").c_str()), 0);
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.chr").c_str()), 0);
	redirect.StdoutPath = d / "table";
	r = RunCartlog(d.Path(), { "-hp", "G.nes", "a.nes" }, redirect);
	EXPECT_EQ(r.Out, Table(Row("G.nes", cols,
	    "[Failed writing PASOFAMI files][Failed writing header]") + Row("a.nes", cols)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "a.hdr"), HeaderOf(img)));
}

#ifdef CARTLOG_FAULTY_READS
TEST(TableFile, ATableWhoseFileCannotBeToldKeepsEveryExistingName)
{
	/* cartlog -p x.nes > x.prg, the one fstat of the table failing: an
	 * existing name may be the table, a new one cannot. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "x.nes", img);
	WriteFile(d / "x.chr", "an earlier run's");
	RunOptions o = WithFailureLibrary({ "FAULTS=fstat@1:EIO" });
	o.Stdout = StdoutNamed;
	o.StdoutPath = d / "x.prg";
	RunResult r = RunCartlog(d.Path(), { "-p", "x.nes" }, o);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("x.nes", "   |H...|  16kB|   8kB|",
	    "[Failed writing PASOFAMI files]")));
	EXPECT_EQ(ReadFile(d / "x.chr"), "an earlier run's");
	EXPECT_EQ(ReadFile(d / "x.prm"), PrmFile("H         SLR   S          X022A"));
}
#endif

// One fault of the system under one run of the tool over G.nes: the
// notes of its row, and what each derived file then holds.
struct Fault {
	const char *what;
	const char *faults;	// FAULTS for the failure library
	ImageDesc desc;
	const char *opts;
	const char *before;	// G.hdr's bytes before the run, when not ""
	const char *notes;
	const char *derived;	// the derived files there after the run
	// What each derived file holds: as the image gives it unless named
	// here, with its bytes.
	std::vector<std::pair<std::string, std::string>> held;
};

// The derived file of image with extension ext, as a sound run writes it.
std::string
DerivedBytes(const std::string &img, const std::string &ext)
{
	if (ext == ".hdr")
		return HeaderOf(img);
	if (ext == ".prm")
		return PrmFile("H         SLR   S          X022A");
	if (ext == ".prg")
		return RomOf(img);
	if (ext == ".chr")
		return VromOf(img);
	return CutOf(img);
}

TEST(SystemFaults, EachIsANoteOrNothingAndTheRunGoesOn)
{
	const ImageDesc doubled = Desc(2, 1, 0, 0, 16384), big = Desc(16, 1);
	const std::string pas = "[Failed writing PASOFAMI files]";
	const std::vector<Fault> cases = {
		{ "a read interrupted is made again", "pread@G.nes:EINTR#1+1", doubled,
		  "-d", "", "[100 percent doubled]", ".cut", {} },
		{ "a pass interrupted is made again", "sendfile@G.nes:EINTR#1+1", big,
		  "-c", "", "", "", {} },
		{ "a copy interrupted is made again", "copy_file_range@G.nes:EINTR#1+1", big,
		  "-p", "", "", ".prm .prg .chr", {} },
		{ "a copy interrupted, then one that moves nothing, goes on through the block",
		  "copy_file_range@G.nes:EINTR#1+1 copy_file_range@G.nes:zero#2", big, "-p", "",
		  "", ".prm .prg .chr", {} },
		{ "an input that cannot be told from others keeps every existing name",
		  "fstat@G.nes:EIO", big, "-hp", "an earlier header", "[Failed writing header]",
		  ".hdr .prm .prg .chr", { { ".hdr", "an earlier header" } } },
		{ "a kernel copy short of what was asked goes on from there",
		  "copy_file_range@G.nes:short=777", big, "-p", "", "", ".prm .prg .chr", {} },
		{ "a SIGPIPE during a kernel copy fails nothing",
		  "copy_file_range@G.prg:sigpipe#1+1", big, "-p", "", "", ".prm .prg .chr", {} },
		{ "an output that failed once gets nothing more", "write@G.cut:ENOSPC#1+1",
		  doubled, "-d", "", "[100 percent doubled][Failed writing cut image]", ".cut",
		  { { ".cut", "" } } },
		{ "a write that moves nothing is a failure", "write@G.prm:zero", big, "-p", "",
		  pas.c_str(), ".prm .prg .chr", { { ".prm", "" } } },
		{ "a write interrupted, then one that moves nothing",
		  "write@G.prm:EINTR#1+1 write@G.prm:zero#2", big, "-p", "", pas.c_str(),
		  ".prm .prg .chr", { { ".prm", "" } } },
		{ "a file that stops taking reads by offset: the second copy fails, whole or not",
		  "copy_file_range@G.nes:ESPIPE pread@G.nes:ESPIPE#2", doubled, "-dp", "",
		  "[100 percent doubled][Failed writing cut image]", ".prm .prg .chr .cut",
		  { { ".cut", CutOf(MakeImage(doubled)).substr(0, 16 + 16384) } } },
		{ "a file that cannot be emptied is left as it was", "ftruncate@G.hdr:EPERM",
		  big, "-h", "an earlier header, longer than this one", "[Failed writing header]",
		  ".hdr", { { ".hdr", "an earlier header, longer than this one" } } },
		{ "a close that fails", "close@G.prm:EIO", big, "-p", "", pas.c_str(),
		  ".prm .prg .chr", {} },
	};
	for (const Fault &c : cases) {
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / "G.nes", img);
		if (*c.before != '\0')
			WriteFile(d / "G.hdr", c.before);
		RunResult r = RunCartlog(d.Path(), { c.opts, "G.nes" },
		    WithFailureLibrary({ std::string("FAULTS=") + c.faults }));
		const std::string cols = c.desc.Rom == 2 ? "   |H...|  32kB|   8kB|" :
		    "   |H...| 256kB|   8kB|";
		EXPECT_EQ(r.Signal, 0) << c.what;
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Out, Table(Row("G.nes", cols, c.notes))) << c.what;
		EXPECT_EQ(DerivedOf(d / "G"), c.derived) << c.what;
		for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" }) {
			if (strstr(c.derived, ext) == nullptr)
				continue;
			std::string want = DerivedBytes(img, ext);
			for (const auto &h : c.held)
				if (h.first == ext)
					want = h.second;
			EXPECT_TRUE(SameBytes(ReadFile(d / ("G" + std::string(ext))), want))
			    << c.what << " " << ext;
		}
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img)) << c.what;
	}
}

TEST(SystemFaults, AReadErrorAfterAShortReadEndsAPipeThere)
{
	/* P.nes is a fifo: its header comes in one read, the next brings
	 * 100 bytes, the one after fails; C.nes is the image cut there. */
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1));
	WriteFile(d / "C.nes", img.substr(0, 16 + 100));
	Feeder feed(d / "P.nes", img);
	RunResult r = RunCartlog(d.Path(), { "-cp", "P.nes" }, WithFailureLibrary(
	    { "FAULTS=read@P.nes:short=100#2+1 read@P.nes:EIO#3+1" }));
	RunResult model = RunCartlog(d.Path(), { "-cp", "C.nes" });
	EXPECT_EQ(Renamed(r.Out, 'P', 'C'), model.Out);
	EXPECT_EQ(model.Out, Table(Row("C.nes", "   |H...|  32kB|   8kB|", "[File is too short]")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.prg"), ReadFile(d / "C.prg")));
	EXPECT_EQ(DerivedOf(d / "P"), ".prm .prg");
}

TEST(SystemFaults, AnInterruptedReadOfAPipeIsMadeAgainUpToItsEnd)
{
	/* P.nes is a fifo with a short image; its second read is
	 * interrupted, and its last finds the end. */
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, -20000));
	WriteFile(d / "C.nes", img);
	Feeder feed(d / "P.nes", img);
	RunResult r = RunCartlog(d.Path(), { "-cp", "P.nes" },
	    WithFailureLibrary({ "FAULTS=read@P.nes:EINTR#2+1" }));
	RunResult model = RunCartlog(d.Path(), { "-cp", "C.nes" });
	EXPECT_EQ(model.Out, Table(Row("C.nes", "   |H...|  32kB|   8kB|", "[File is too short]")));
	EXPECT_EQ(Renamed(r.Out, 'P', 'C'), model.Out);
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.prg"), ReadFile(d / "C.prg")));
}

TEST(SystemFaults, TwoOutputsOfOneSectionHoldTheSameBytes)
{
	/* The VROM of a doubled image goes to .chr and to .cut, each in a
	 * copy of its own: a read error in the first, after 1000 bytes, or at
	 * the start of the second, ends the image for both, as the image cut
	 * there gives. */
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const struct {
		const char *faults;
		size_t at;
	} cases[] = {
		{ "copy_file_range@G.chr:short=1000#1+1 copy_file_range@G.chr:EIO#2+1 "
		  "pread@G.nes:EIO#2+1", 16 + 32768 + 1000 },
		{ "copy_file_range@G.cut:EIO pread@G.nes:EIO#2+1", 16 + 32768 },
	};
	for (const auto &c : cases) {
		TempDir d;
		WriteFile(d / "G.nes", img);
		WriteFile(d / "C.nes", img.substr(0, c.at));
		RunResult r = RunCartlog(d.Path(), { "-dp", "G.nes" },
		    WithFailureLibrary({ std::string("FAULTS=") + c.faults }));
		RunResult model = RunCartlog(d.Path(), { "-dp", "C.nes" });
		EXPECT_EQ(Renamed(r.Out, 'G', 'C'), model.Out) << c.faults;
		EXPECT_EQ(model.Out, Table(Row("C.nes", "   |H...|  32kB|   8kB|",
		    "[File is too short]"))) << c.faults;
		for (const char *ext : { ".prm", ".prg", ".chr", ".cut" })
			EXPECT_TRUE(SameBytes(ReadFile(d / ("G" + std::string(ext))),
			    ReadFile(d / ("C" + std::string(ext))))) << c.faults << ext;
	}
}

TEST(TableFile, OnlyTheDeviceAndTheInodeTogetherAreTheTable)
{
	/* G.hdr is the table's file by its inode, but its fstat says another
	 * device: not the same file, so it is written. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "G.nes", img);
	WriteFile(d / "table", "");
	ASSERT_EQ(link((d / "table").c_str(), (d / "G.hdr").c_str()), 0);
	RunOptions o = WithFailureLibrary({ "FAULTS=fstat@1:otherdev" });
	o.Stdout = StdoutNamed;
	o.StdoutPath = d / "table";
	RunResult r = RunCartlog(d.Path(), { "-h", "G.nes" }, o);
	EXPECT_EQ(r.Status, 0);
	/* The header went to the file first; the table then over it. */
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...|  16kB|   8kB|")));
}

// A process whose /proc/PID/cmdline is a whole 16 kB image: a regular file
// that says it is empty, however much it holds.  Its arguments are the
// image cut at its zero bytes: ROM banks 1, VROM banks 0, flags '3' (0x33).
TEST(OddFiles, ARegularFileShorterThanItsDataIsReadLikeAPipe)
{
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
