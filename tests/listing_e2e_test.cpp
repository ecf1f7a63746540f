// The binary run on generated images: the command line, the table and the
// header copy.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

// Runs the tool in fresh scratch directories holding generated images and compares its exit
// status, standard output, standard error and derived files with literal expectations. The Listing
// tests cover usage, messages and table rows, sharing this usage text and one set of files from
// Populate. The HeaderCopy tests add -h and compare the .hdr byte for byte with the image's
// header. The Names tests, left out on Windows, push paths to the system's limit and through a
// link to nothing.
const char kUsage[] =
    "CARTLOG .NES File Processor\n"
    "Usage: cartlog [-ahcp] files...\n"
    "    -a - Use ANSI escape sequences for colors\n"
    "    -h - Write out separate headers for files\n"
    "    -c - Check file sizes\n"
    "    -p - Generate PASOFAMI files: .PRM,.PRG,.CHR\n"
    "    -d - Check 32kB ROMs for doubling\n";

// Only a wholly empty command line is a usage error, with status 1 and no table at all. An option
// with no file, such as "-c" alone in the cases below, gives an empty table and status 0.
TEST(Listing, NoArgumentsGivesUsage)
{
	TempDir d;
	RunResult r = RunCartlog(d.Path(), {});
	EXPECT_EQ(r.Status, 1);
	EXPECT_EQ(r.Out, "");
	EXPECT_EQ(r.Err, AsText(kUsage));
}

TEST(Listing, MessagesNameTheToolAsItWasRun)
{
	TempDir d;
	RunOptions path;
	path.Argv0 = "./build/cartlog";
	RunResult r = RunCartlog(d.Path(), {}, path);
	std::string usage = kUsage;
	// The search is for lower-case "cartlog [", so the "CARTLOG" of the title line stays. Only the
	// 7 letters of the name are replaced, which leaves the " [" after them in place.
	usage.replace(usage.find("cartlog ["), 7, "./build/cartlog");
	EXPECT_EQ(r.Status, 1);
	EXPECT_EQ(r.Err, AsText(usage));
	r = RunCartlog(d.Path(), { "-x" }, path);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, AsText(Table("")));
	EXPECT_EQ(r.Err, AsText("./build/cartlog: Unknown option -x\n"));
	/* A name that begins with '-', as a login shell's does, is no
	 * option group: only the arguments are. */
	path.Argv0 = "-cartlog";
	r = RunCartlog(d.Path(), { "-x" }, path);
	EXPECT_EQ(r.Out, AsText(Table("")));
	EXPECT_EQ(r.Err, AsText("-cartlog: Unknown option -x\n"));
}

// One line a case: the arguments, then the exit status, standard output
// and standard error expected, in a directory holding these files.
struct Case {
	std::vector<std::string> args;
	int status;
	std::string out, err;
};

// All the command lines below share this one set of files, so none of them may use an option that
// writes. X.NES is left out on purpose: it is the name that cannot be opened.
void
Populate(const TempDir &d)
{
	// Flags 0x01 set only the lowest bit, which the row shows as V where the others show H.
	WriteFile(d / "GAME.NES", MakeImage(Desc(2, 1, 0x01)));
	WriteFile(d / "ZERO.NES", MakeImage(Desc(0, 0)));
	// Flags 0x17 split into the high digit 1, shown as the row's number, and the low bits 0, 1 and
	// 2, shown as V, B and T.
	WriteFile(d / "MAP1.NES", MakeImage(Desc(1, 1, 0x17)));
	WriteFile(d / "TINY.NES", std::string("NES\x1a\x01\x01", 6));
	ImageDesc lower, zero_magic;
	lower.Magic = "nes\x1a";
	// The length 4 is needed: built from the literal alone, the string would stop at the zero byte
	// and hold only three bytes.
	zero_magic.Magic = std::string("NES\0", 4);
	WriteFile(d / "LOWER.NES", MakeImage(lower));
	WriteFile(d / "MAGIC0.NES", MakeImage(zero_magic));
	// These two sit on either side of the header's length: 16 bytes are listed in full although no
	// bank follows, since -c is not given, while 15 are a header that couldn't be read.
	WriteFile(d / "HDR16.NES", MakeImage(ImageDesc()).substr(0, 16));
	WriteFile(d / "HDR15.NES", MakeImage(ImageDesc()).substr(0, 15));
	WriteFile(d / "-DASH.NES", MakeImage(ImageDesc()));
	MakeDir(d / "ROMS.D");
}

TEST(Listing, EachCommandLineGivesItsTableMessagesAndStatus)
{
	// Two ROM banks of 16 kB make the 32kB and one VROM bank makes the 8kB.
	const std::string game = Row("GAME.NES", "   |V...|  32kB|   8kB|");
	const std::string missing = "| X.NES                        | Couldn't open file   |\n";
	// Each status here is 0: a missing file, a bad header or an unknown option is reported but
	// does not fail the run. "-DASH.NES" is taken as a group of eight option letters, each refused
	// in its turn, the S twice; capitals are not the options -d, -a and -h. A lone "-" is an empty
	// group and changes nothing, while an empty argument is a file name that cannot be opened.
	const Case cases[] = {
		{ { "-c" }, 0, Table(""), "" },
		{ { "GAME.NES" }, 0, Table(game), "" },
		{ { "X.NES" }, 0, Table(missing), "" },
		{ { "GAME.NES", "X.NES", "GAME.NES" }, 0, Table(game + missing + game), "" },
		{ { "TINY.NES" }, 0,
		  Table("| TINY.NES                     | Couldn't read header |\n"), "" },
		{ { "LOWER.NES", "MAGIC0.NES" }, 0,
		  Table("| LOWER.NES                    | Invalid header       |\n"
			"| MAGIC0.NES                   | Invalid header       |\n"), "" },
		{ { "HDR16.NES" }, 0, Table(Row("HDR16.NES", "   |H...|  16kB|   8kB|")), "" },
		{ { "HDR15.NES" }, 0,
		  Table("| HDR15.NES                    | Couldn't read header |\n"), "" },
		{ { "ZERO.NES" }, 0,
		  Table(Row("ZERO.NES", "   |H...|   0kB|      |", "[Invalid ROM size]")), "" },
		{ { "MAP1.NES" }, 0, Table(Row("MAP1.NES", "  1|VBT.|  16kB|   8kB|")), "" },
		{ { "-", "GAME.NES" }, 0, Table(game), "" },
		{ { "" }, 0,
		  Table("|                              | Couldn't open file   |\n"), "" },
		{ { "-DASH.NES" }, 0, Table(""),
		  "cartlog: Unknown option -D\ncartlog: Unknown option -A\n"
		  "cartlog: Unknown option -S\ncartlog: Unknown option -H\n"
		  "cartlog: Unknown option -.\ncartlog: Unknown option -N\n"
		  "cartlog: Unknown option -E\ncartlog: Unknown option -S\n" },
		{ { "GAME.NES", "-xa", "X.NES" }, 0,
		  Table(game + "| X.NES                        |\x1b[31m Couldn't open file   \x1b[0m|\n"),
		  "cartlog: Unknown option -x\n" },
		{ { "-a", "ZERO.NES" }, 0,
		  Table("| ZERO.NES                     |   |H...|   0kB|      |"
			"\x1b[35m [Invalid ROM size]\x1b[0m\n"), "" },
		{ { "./GAME.NES" }, 0, Table(Row("./GAME.NES", "   |V...|  32kB|   8kB|")), "" },
		/* A directory cannot be read (on Windows not even opened); the
		 * run goes on with the next name. */
#ifdef _WIN32
		{ { "-c", "ROMS.D", "GAME.NES" }, 0,
		  Table("| ROMS.D                       | Couldn't open file   |\n" + game), "" },
#else
		{ { "-c", "ROMS.D", "GAME.NES" }, 0,
		  Table("| ROMS.D                       | Couldn't read header |\n" + game), "" },
#endif
	};
	TempDir d;
	Populate(d);
	for (const Case &c : cases) {
		RunResult r = RunCartlog(d.Path(), c.args);
		// A failure is labelled with the first argument only, so cases that start alike, such as
		// the two with "-c", are told apart by their output.
		std::string what = c.args.empty() ? "" : c.args[0];
		EXPECT_EQ(r.Status, c.status) << what;
		EXPECT_EQ(r.Out, AsText(c.out)) << what;
		EXPECT_EQ(r.Err, AsText(c.err)) << what;
	}
	/* Listing alone leaves nothing behind. */
	EXPECT_FALSE(Exists(d / "GAME.hdr"));
	EXPECT_FALSE(Exists(d / "GAME.prm"));
}

// The names are 33 and 32 characters long. Neither is cut: the rest of each row moves right, in a
// listed row and in an error row alike.
TEST(Listing, LongNameWidensItsRowOnly)
{
	TempDir d;
	std::string name = "A-Name-Longer-Than-The-Column.nes";
	WriteFile(d / name, MakeImage(ImageDesc()));
	RunResult r = RunCartlog(d.Path(), { name, "nothere-but-also-rather-long.nes" });
	EXPECT_EQ(r.Out, AsText(Table(
	    "| A-Name-Longer-Than-The-Column.nes |   |H...|  16kB|   8kB|\n"
	    "| nothere-but-also-rather-long.nes | Couldn't open file   |\n")));
}

TEST(HeaderCopy, WritesTheSixteenBytesAsRead)
{
	TempDir d;
	// 0x4b is 4 in the high digit with bits 0, 1 and 3 set. The row shows "4|VB..", with no mark
	// for bit 3, so only comparing the .hdr shows that it was kept.
	std::string img = MakeImage(Desc(1, 1, 0x4b));	// bit 3 and bytes 7..15 must survive
	std::string zero = MakeImage(Desc(0, 1));
	WriteFile(d / "G.nes", img);
	WriteFile(d / "Z", zero);
	// The old file is longer than a header, so a copy that did not empty it first would leave a
	// tail after the 16 bytes.
	WriteFile(d / "G.hdr", "old contents that are longer than sixteen bytes");
	RunResult r = RunCartlog(d.Path(), { "-h", "G.nes", "Z" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, AsText(Table(Row("G.nes", "  4|VB..|  16kB|   8kB|") +
	    Row("Z", "   |H...|   0kB|   8kB|", "[Invalid ROM size]"))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.hdr"), HeaderOf(img)));
	// Z has no extension to replace, so .hdr is added to the whole name, and an invalid ROM size
	// does not stop the copy.
	EXPECT_TRUE(SameBytes(ReadFile(d / "Z.hdr"), HeaderOf(zero)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
}

// GAME has no dot of its own, so the last dot of the path is the one in "roms.d". Cutting the
// extension there would put the header in roms.hdr, outside the directory.
TEST(HeaderCopy, LandsBesideTheImageWhateverTheDirectoryIsCalled)
{
	TempDir d;
	std::string img = MakeImage(ImageDesc());
	MakeDir(d / "roms.d");
	WriteFile(d / "roms.d/GAME", img);
	RunResult r = RunCartlog(d.Path(), { "-h", "roms.d/GAME" });
	EXPECT_EQ(r.Out, AsText(Table(Row("roms.d/GAME", "   |H...|  16kB|   8kB|"))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "roms.d/GAME.hdr"), HeaderOf(img)));
	EXPECT_FALSE(Exists(d / "roms.hdr"));
#ifdef _WIN32
	/* Here a backslash separates directories too. */
	WriteFile(d / "roms.d/OTHER", img);
	r = RunCartlog(d.Path(), { "-h", "roms.d\\OTHER" });
	EXPECT_EQ(r.Out, AsText(Table(Row("roms.d\\OTHER", "   |H...|  16kB|   8kB|"))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "roms.d/OTHER.hdr"), HeaderOf(img)));
	EXPECT_FALSE(Exists(d / "roms.hdr"));
#endif
}

TEST(HeaderCopy, FailureIsANoteAndTheRowStays)
{
	TempDir d;
	WriteFile(d / "G.nes", MakeImage(ImageDesc()));
	// A directory of that name cannot be opened for writing by any user, so the failure does not
	// depend on permissions.
	MakeDir(d / "G.hdr");
	RunResult r = RunCartlog(d.Path(), { "-h", "G.nes" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, AsText(Table(Row("G.nes", "   |H...|  16kB|   8kB|",
	    "[Failed writing header]"))));
}

#ifndef _WIN32
// The whole of file base in the directory open as dirfd.
std::string
ReadBeside(int dirfd, const std::string &base)
{
	int fd = openat(dirfd, base.c_str(), O_RDONLY);
	if (fd < 0)
		return kMissing;
	std::string s;
	char buf[4096];
	ssize_t n;
	// A read error ends the loop as the end of the file does, so the caller gets the bytes that
	// came before it and its comparison shows the loss.
	while ((n = read(fd, buf, sizeof buf)) > 0)
		s.append(buf, (size_t)n);
	close(fd);
	return s;
}

TEST(Names, PathsOfAnyLengthAreNeitherCutNorOverrun)
{
	/* Nested directories make a relative path of 4095 bytes, the longest
	 * the system opens; the derived names are as long.  Each directory is
	 * made and removed through its parent's descriptor, since the whole
	 * path under the scratch directory is longer than that. */
	TempDir d;
	std::vector<std::string> dirs;
	// fds[0] is the scratch directory and fds[i + 1] is dirs[i], so there is one descriptor more
	// than there are names.
	std::vector<int> fds = { open(d.Path().c_str(), O_RDONLY | O_DIRECTORY) };
	std::string rel;
	for (int i = 0; i < 20; i++) {
		dirs.push_back(std::string(200, (char)('a' + i)));
		ASSERT_EQ(mkdirat(fds.back(), dirs.back().c_str(), 0777), 0);
		fds.push_back(openat(fds.back(), dirs.back().c_str(), O_RDONLY | O_DIRECTORY));
		ASSERT_GE(fds.back(), 0);
		rel += dirs.back() + "/";
	}
	// Twenty names of 200 letters, each with its slash, make 4020 bytes; less 4 for the extension,
	// 71 are left for the stem, and 4020 + 71 + 4 = 4095.
	const std::string stem(4095 - rel.size() - 4, 'g');
	const std::string name = rel + stem + ".nes";
	ASSERT_EQ(name.size(), 4095u);
	const std::string img = MakeImage(ImageDesc());
	int fd = openat(fds.back(), (stem + ".nes").c_str(), O_WRONLY | O_CREAT, 0666);
	ASSERT_EQ(write(fd, img.data(), img.size()), (ssize_t)img.size());
	close(fd);
	// At 5004 bytes this name is past what the system opens, yet its error row must still show it
	// whole.
	const std::string toolong = std::string(5000, 'x') + ".nes";

	RunResult r = RunCartlog(d.Path(), { "-hcp", name, toolong });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table("| " + name + " |   |H...|  16kB|   8kB|\n"
	    "| " + toolong + " | Couldn't open file   |\n"));
	EXPECT_TRUE(SameBytes(ReadBeside(fds.back(), stem + ".hdr"), HeaderOf(img)));
	EXPECT_TRUE(SameBytes(ReadBeside(fds.back(), stem + ".prg"), RomOf(img)));

	for (const char *ext : { ".nes", ".hdr", ".prm", ".prg", ".chr" })
		unlinkat(fds.back(), (stem + ext).c_str(), 0);
	// Innermost first, since only an empty directory can be removed: each one's own descriptor is
	// closed, then it is removed through its parent's, which stays open until the next turn.
	for (size_t i = dirs.size(); i-- > 0;) {
		close(fds[i + 1]);
		EXPECT_EQ(unlinkat(fds[i], dirs[i].c_str(), AT_REMOVEDIR), 0);
	}
	close(fds[0]);
}

TEST(Names, ALinkToNothingAtADerivedNameMakesItsTarget)
{
	TempDir d;
	const std::string img = MakeImage(ImageDesc());
	WriteFile(d / "G.nes", img);
	// The target is relative, so it is resolved beside the link, and it does not exist yet. The
	// tool has to follow the link and create made.hdr; a create that insisted on a new name would
	// fail on the link itself.
	ASSERT_EQ(symlink("made.hdr", (d / "G.hdr").c_str()), 0);
	RunResult r = RunCartlog(d.Path(), { "-h", "G.nes" });
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...|  16kB|   8kB|")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "made.hdr"), HeaderOf(img)));
}
#endif

}  // namespace
