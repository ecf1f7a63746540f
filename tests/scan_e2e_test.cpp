// The binary run on generated images: the length verdict, doubled banks
// with their cut image, and the PASOFAMI files.
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

// How much of its cut image a case leaves under -d: none, all of it, or
// the first so many bytes.
enum : long { kNoCut = -1, kWholeCut = 1L << 30 };

// A named image and the row it should get.
struct Case {
	std::string name;
	ImageDesc desc;
	std::string columns, notes;
	long cut = kNoCut;
};

// The name without its four-character extension.
std::string
Stem(const Case &c)
{
	return c.name.substr(0, c.name.size() - 4);
}

std::string
Rows(const std::vector<Case> &cases)
{
	std::string rows;
	for (const Case &c : cases)
		rows += Row(c.name, c.columns, c.notes);
	return rows;
}

std::vector<std::string>
Args(const std::string &opts, const std::vector<Case> &cases)
{
	std::vector<std::string> args = { opts };
	for (const Case &c : cases)
		args.push_back(c.name);
	return args;
}

void
Write(const TempDir &d, const std::vector<Case> &cases)
{
	for (const Case &c : cases)
		WriteFile(d / c.name, MakeImage(c.desc));
}

const char kShort[] = "[File is too short]";
const char kLong[] = "[File is too long]";

const std::vector<Case> &
SizeCases()
{
	static const std::vector<Case> cases = {
		{ "EXACT.NES", Desc(1, 1, 0), "   |H...|  16kB|   8kB|", "" },
		{ "LONG.NES", Desc(1, 1, 0, 1), "   |H...|  16kB|   8kB|", kLong },
		{ "SHORT.NES", Desc(1, 1, 0, -1), "   |H...|  16kB|   8kB|", kShort },
		{ "FARLONG.NES", Desc(1, 0, 0, 100000), "   |H...|  16kB|      |", kLong },
		{ "TRAINER.NES", Desc(1, 1, 4), "   |H.T.|  16kB|   8kB|", "" },
		{ "NOTRAIN.NES", Desc(1, 1, 4, -512), "   |H.T.|  16kB|   8kB|", kShort },
		{ "TRAIN511.NES", Desc(0, 0, 4, -1), "   |H.T.|   0kB|      |",
		  "[Invalid ROM size][File is too short]" },
		{ "HALFTRN.NES", Desc(0, 0, 4, -412), "   |H.T.|   0kB|      |",
		  "[Invalid ROM size][File is too short]" },
		{ "ROM2.NES", Desc(2, 1, 0), "   |H...|  32kB|   8kB|", "" },
		{ "ROM4.NES", Desc(4, 2, 0x21), "  2|V...|  64kB|  16kB|", "" },
		{ "ROM4SH.NES", Desc(4, 2, 0, -16385), "   |H...|  64kB|  16kB|", kShort },
		{ "MAX.NES", Desc(255, 255, 0xf3), " 15|VB..|4080kB|2040kB|", "" },
		{ "MAXLONG.NES", Desc(255, 255, 0, 1), "   |H...|4080kB|2040kB|", kLong },
		{ "ROM0.NES", Desc(0, 1, 0), "   |H...|   0kB|   8kB|", "[Invalid ROM size]" },
		{ "EMPTY.NES", Desc(0, 0, 0), "   |H...|   0kB|      |", "[Invalid ROM size]" },
		{ "EMPTY1.NES", Desc(0, 0, 0, 1), "   |H...|   0kB|      |",
		  "[Invalid ROM size][File is too long]" },
		{ "HDRONLY.NES", Desc(2, 0, 0, -32768), "   |H...|  32kB|      |", kShort },
		{ "INVROM.NES", Desc(2, 1, 0, -8192 - 100), "   |H...|  32kB|   8kB|", kShort },
	};
	return cases;
}

TEST(Scan, LengthVerdicts)
{
	TempDir d;
	Write(d, SizeCases());
	RunResult r = RunCartlog(d.Path(), Args("-c", SizeCases()));
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, AsText(Table(Rows(SizeCases()))));
	EXPECT_EQ(r.Err, "");
	/* Checking writes nothing. */
	for (const Case &c : SizeCases())
		EXPECT_EQ(DerivedOf(d / Stem(c)), "") << c.name;
}

TEST(Scan, AnyScanningOptionReportsTheLength)
{
	const std::vector<Case> cases = {
		{ "LONG.NES", Desc(1, 1, 0, 1), "   |H...|  16kB|   8kB|", kLong },
		{ "SHORT.NES", Desc(1, 1, 0, -1), "   |H...|  16kB|   8kB|", kShort },
	};
	/* Each option writes its own files and no others. */
	const struct {
		const char *opt, *files;
	} runs[] = {
		{ "-d", "" }, { "-p", ".prm .prg .chr" }, { "-cdp", ".prm .prg .chr" },
	};
	for (const auto &run : runs) {
		TempDir d;
		Write(d, cases);
		RunResult r = RunCartlog(d.Path(), Args(run.opt, cases));
		EXPECT_EQ(r.Out, AsText(Table(Rows(cases)))) << run.opt;
		for (const Case &c : cases)
			EXPECT_EQ(DerivedOf(d / Stem(c)), run.files) << run.opt << " " << c.name;
	}
	/* Without a scanning option the file is not read past its header. */
	TempDir d;
	Write(d, cases);
	RunResult r = RunCartlog(d.Path(), Args("-ah", cases));
	EXPECT_EQ(r.Out, AsText(Table(Row("LONG.NES", "   |H...|  16kB|   8kB|") +
	    Row("SHORT.NES", "   |H...|  16kB|   8kB|"))));
	for (const Case &c : cases)
		EXPECT_EQ(DerivedOf(d / Stem(c)), ".hdr") << c.name;
}

const std::vector<Case> &
DoubledCases()
{
	static const std::vector<Case> cases = {
		{ "D100.NES", Desc(2, 1, 0x01, 0, 16384), "   |V...|  32kB|   8kB|",
		  "[100 percent doubled]", kWholeCut },
		/* The count of one image must not carry to the next. */
		{ "ONEBANK.NES", Desc(1, 1, 0), "   |H...|  16kB|   8kB|", "" },
		{ "D50.NES", Desc(2, 1, 0x10, 0, 8192), "  1|H...|  32kB|   8kB|",
		  "[50 percent doubled]", kWholeCut },
		{ "D73.NES", Desc(2, 0, 0, 0, 12000), "   |H...|  32kB|      |",
		  "[73 percent doubled]", kWholeCut },
		/* Shares whose percent is truncated, not rounded. */
		{ "D99.NES", Desc(2, 1, 0, 0, 16383), "   |H...|  32kB|   8kB|",
		  "[99 percent doubled]", kWholeCut },
		{ "D54.NES", Desc(2, 1, 0, 0, 9011), "   |H...|  32kB|   8kB|",
		  "[54 percent doubled]", kWholeCut },
		{ "D49.NES", Desc(2, 1, 0, 0, 8191), "   |H...|  32kB|   8kB|", "" },
		{ "DTRAIN.NES", Desc(2, 1, 4, 0, 16384), "   |H.T.|  32kB|   8kB|",
		  "[100 percent doubled]" },
		{ "DLONG.NES", Desc(2, 1, 0, 3, 16384), "   |H...|  32kB|   8kB|",
		  "[File is too long][100 percent doubled]", kWholeCut },
		/* Short after the cut image was begun: it keeps what it was given. */
		{ "DSHORTV.NES", Desc(2, 1, 0, -100, 16384), "   |H...|  32kB|   8kB|",
		  kShort, 16 + 16384 + 8092 },
		{ "DSHORT2.NES", Desc(2, 1, 0, -8192 - 6384, 16384),
		  "   |H...|  32kB|   8kB|", kShort, 16 + 10000 },
		/* Short before bank two: no cut image. */
		{ "DSHORT1.NES", Desc(2, 1, 0, -8192 - 16384, 16384),
		  "   |H...|  32kB|   8kB|", kShort },
		{ "DFEW.NES", Desc(2, 1, 0, -8192 - 16384 + 100, 16384),
		  "   |H...|  32kB|   8kB|", kShort },
	};
	return cases;
}

TEST(Doubled, PercentNotesAndCutImages)
{
	TempDir d;
	Write(d, DoubledCases());
	RunResult r = RunCartlog(d.Path(), Args("-d", DoubledCases()));
	EXPECT_EQ(r.Out, AsText(Table(Rows(DoubledCases()))));

	for (const Case &c : DoubledCases()) {
		std::string img = MakeImage(c.desc);
		std::string stem = d / Stem(c);
		EXPECT_TRUE(SameBytes(ReadFile(d / c.name), img)) << c.name;
		if (c.cut == kNoCut) {
			EXPECT_EQ(DerivedOf(stem), "") << c.name;
		} else {
			EXPECT_EQ(DerivedOf(stem), ".cut") << c.name;
			EXPECT_TRUE(SameBytes(ReadFile(stem + ".cut"),
			    CutOf(img).substr(0, (size_t)c.cut))) << c.name;
		}
	}
	EXPECT_EQ(ReadFile(d / "D100.cut").size(), 16u + 16384 + 8192);
}

TEST(Doubled, OnlyTwoBankImagesUnderDashD)
{
	TempDir d;
	/* Four identical banks: never compared, so never doubled. */
	std::string bank = MakeImage(Desc(1, 0, 0)).substr(16);
	std::string four = std::string("NES\x1a\x04\x00\x00", 7) + std::string(9, '\0') +
	    bank + bank + bank + bank;
	WriteFile(d / "FOUR.NES", four);
	WriteFile(d / "D100.NES", MakeImage(Desc(2, 1, 0, 0, 16384)));
	RunResult r = RunCartlog(d.Path(), { "-d", "FOUR.NES" });
	EXPECT_EQ(r.Out, AsText(Table(Row("FOUR.NES", "   |H...|  64kB|      |"))));
	r = RunCartlog(d.Path(), { "-cp", "D100.NES" });
	EXPECT_EQ(r.Out, AsText(Table(Row("D100.NES", "   |H...|  32kB|   8kB|"))));
	EXPECT_FALSE(Exists(d / "FOUR.cut"));
	EXPECT_FALSE(Exists(d / "D100.cut"));
}

TEST(Pasofami, SplitsIntoPrmPrgAndChr)
{
	TempDir d;
	struct {
		const char *name, *stem;
		ImageDesc desc;
		const char *line1;
	} cases[] = {
		{ "H.NES", "H", Desc(2, 1, 0x00), "H         SLR   S          X022A" },
		{ "M1.NES", "M1", Desc(1, 2, 0x13), "V         SLR E SM         X022A" },
		{ "M2", "M2", Desc(8, 0, 0x20), "HTT C     SLR   SM         X022A" },
		{ "M4.nes", "M4", Desc(4, 4, 0x43), "VNT N     SLR E SM         X022A" },
		{ "T.NES", "T", Desc(1, 1, 0x34), "H         SLR   SM         X022A" },
		{ "M15.NES", "M15", Desc(1, 1, 0xf0), "H         SLR   SM         X022A" },
	};
	std::vector<std::string> args = { "-p" };
	for (const auto &c : cases) {
		WriteFile(d / c.name, MakeImage(c.desc));
		args.push_back(c.name);
	}
	for (int round = 0; round < 2; round++) {
		/* A rerun rewrites what it finds, whatever its length. */
		for (const auto &c : cases)
			for (const char *ext : { ".prm", ".prg", ".chr" })
				if (round == 1 && (c.desc.Vrom > 0 || strcmp(ext, ".chr") != 0))
					WriteFile(d / (std::string(c.stem) + ext),
					    std::string(100000, 'x'));
		RunResult r = RunCartlog(d.Path(), args);
		EXPECT_EQ(r.Status, 0);
		for (const auto &c : cases) {
			std::string img = MakeImage(c.desc);
			std::string stem = d / c.stem;
			EXPECT_TRUE(SameBytes(ReadFile(stem + ".prm"), PrmFile(c.line1))) << c.name;
			EXPECT_TRUE(SameBytes(ReadFile(stem + ".prg"), RomOf(img))) << c.name;
			if (c.desc.Vrom > 0)
				EXPECT_TRUE(SameBytes(ReadFile(stem + ".chr"), VromOf(img))) << c.name;
			else
				EXPECT_FALSE(Exists(stem + ".chr")) << c.name;
		}
	}
	/* The trainer is in none of them. */
	EXPECT_EQ(ReadFile(d / "T.prg").find(std::string(16, '\x77')), std::string::npos);
}

TEST(Pasofami, ShortImagesKeepWhatWasRead)
{
	TempDir d;
	const ImageDesc hdronly = Desc(2, 1, 0, -32768 - 8192);
	const ImageDesc shortv = Desc(1, 1, 0, -5);
	const ImageDesc rom0 = Desc(0, 1, 0);
	const ImageDesc notrain = Desc(1, 1, 4, -8192 - 16384 - 500);
	WriteFile(d / "HDRONLY.NES", MakeImage(hdronly));
	/* Left by an earlier run: emptied, though no byte comes for it. */
	WriteFile(d / "HDRONLY.prg", "the ROM of an earlier image");
	WriteFile(d / "SHORTV.NES", MakeImage(shortv));
	WriteFile(d / "ROM0.NES", MakeImage(rom0));
	WriteFile(d / "NOTRAIN.NES", MakeImage(notrain));
	RunResult r = RunCartlog(d.Path(),
	    { "-p", "HDRONLY.NES", "SHORTV.NES", "ROM0.NES", "NOTRAIN.NES" });
	EXPECT_EQ(r.Out, AsText(Table(Row("HDRONLY.NES", "   |H...|  32kB|   8kB|", kShort) +
	    Row("SHORTV.NES", "   |H...|  16kB|   8kB|", kShort) +
	    Row("ROM0.NES", "   |H...|   0kB|   8kB|", "[Invalid ROM size]") +
	    Row("NOTRAIN.NES", "   |H.T.|  16kB|   8kB|", kShort))));
	const std::string prm0 = PrmFile("H         SLR   S          X022A");
	EXPECT_TRUE(SameBytes(ReadFile(d / "HDRONLY.prm"), prm0));
	EXPECT_TRUE(SameBytes(ReadFile(d / "HDRONLY.prg"), ""));
	EXPECT_FALSE(Exists(d / "HDRONLY.chr"));
	std::string v = MakeImage(shortv);
	EXPECT_TRUE(SameBytes(ReadFile(d / "SHORTV.prg"), RomOf(v)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "SHORTV.chr"), v.substr(16 + 16384)));
	EXPECT_FALSE(Exists(d / "ROM0.prg"));
	EXPECT_TRUE(SameBytes(ReadFile(d / "ROM0.chr"), VromOf(MakeImage(rom0))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "NOTRAIN.prm"), prm0));
	EXPECT_FALSE(Exists(d / "NOTRAIN.prg"));
}

TEST(Pasofami, RandomImagesComeBackWhole)
{
	TempDir d;
	std::vector<std::string> args = { "-dp" };
	std::vector<ImageDesc> descs;
	uint32_t x = 2024;
	for (int i = 0; i < 60; i++) {
		x = x * 1664525u + 1013904223u;
		ImageDesc s = Desc((int)(x >> 8) % 5, (int)(x >> 12) % 4, (int)(x >> 16) & 0xff);
		if (s.Rom == 2)
			s.Equal = (int)(x >> 4) % 16385;
		s.Seed = x;
		descs.push_back(s);
		WriteFile(d / ("R" + std::to_string(i) + ".NES"), MakeImage(s));
		args.push_back("R" + std::to_string(i) + ".NES");
	}
	RunResult r = RunCartlog(d.Path(), args);
	ASSERT_EQ(r.Status, 0);
	for (size_t i = 0; i < descs.size(); i++) {
		const ImageDesc &s = descs[i];
		std::string stem = d / ("R" + std::to_string(i));
		std::string img = MakeImage(s);
		size_t trainer = TrainerOf(img);
		std::string prg = s.Rom ? ReadFile(stem + ".prg") : "";
		std::string chr = s.Vrom ? ReadFile(stem + ".chr") : "";
		EXPECT_EQ(img.substr(0, 16 + trainer) + prg + chr, img) << i;
		bool cut = s.Rom == 2 && s.Equal >= 8192 && !trainer;
		EXPECT_TRUE(SameBytes(ReadFile(stem + ".cut"), cut ? CutOf(img) : "<missing>")) << i;
	}
}

TEST(Safety, NoDerivedFileIsWrittenOverTheInput)
{
	/* Every way a derived name can lead back to the image being read,
	 * for each derived file, all of which a doubled image is due. */
	const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	const std::string cols = "   |H...|  32kB|   8kB|";
	const std::string pas = "[Failed writing PASOFAMI files]";
	const struct {
		const char *ext, *note;
	} exts[] = {
		{ ".hdr", "[Failed writing header]" }, { ".prm", pas.c_str() },
		{ ".prg", pas.c_str() }, { ".chr", pas.c_str() },
		{ ".cut", "[Failed writing cut image]" },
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
			EXPECT_EQ(r.Out, AsText(Table(Row(listed, cols,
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
TEST(Safety, AnotherInputsDerivedFileIsRewrittenOnlyBetweenReads)
{
	TempDir d;
	const ImageDesc s = Desc(1, 1, 0);
	std::string img = MakeImage(s);
	WriteFile(d / "G.nes", img);
	WriteFile(d / "G.prg", img);
	RunResult r = RunCartlog(d.Path(), { "-p", "G.nes", "G.prg" });
	/* G.prg becomes G.nes's ROM, then is listed as what it now holds. */
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...|  16kB|   8kB|") +
	    "| G.prg                        | Invalid header       |\n"));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
}

// A doubled image with a VROM section, which every derived file takes.
const std::string &
DoubledImage()
{
	static const std::string img = MakeImage(Desc(2, 1, 0, 0, 16384));
	return img;
}

const char kDoubledCols[] = "   |H...|  32kB|   8kB|";

TEST(WriteFailures, DirectoriesInTheWayAreNotesWhereverTheDataEnds)
{
	TempDir d;
	const std::string &img = DoubledImage();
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
	const std::string cols = kDoubledCols;
	RunResult r = RunCartlog(d.Path(),
	    { "-cdhp", "G.nes", "P.nes", "L.nes", "S.nes", "C.nes", "T.nes" });
	EXPECT_EQ(r.Out, Table(
	    Row("G.nes", cols, "[100 percent doubled][Failed writing cut image]") +
	    Row("P.nes", cols, "[100 percent doubled][Failed writing PASOFAMI files]") +
	    Row("L.nes", cols, "[File is too long][100 percent doubled][Failed writing cut image]"
	    "[Failed writing PASOFAMI files][Failed writing header]") +
	    Row("S.nes", cols, "[File is too short][Failed writing cut image]") +
	    Row("C.nes", cols, "[File is too short][Failed writing cut image]") +
	    Row("T.nes", "   |H.T.|  16kB|   8kB|",
	    "[File is too short][Failed writing PASOFAMI files]")));
	/* What could be written was. */
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.chr"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "P.cut"), CutOf(img)));
}

TEST(WriteFailures, FilesCutOffByASizeLimitPartwayAreNotes)
{
	const std::string &img = DoubledImage();
	const std::string cols = kDoubledCols;
	TempDir e;
	WriteFile(e / "G.nes", img);
	RunOptions limit;
	limit.FileSizeLimit = 20000;
	RunResult r = RunCartlog(e.Path(), { "-cdhp", "G.nes" }, limit);
	EXPECT_EQ(r.Out, Table(Row("G.nes", cols,
	    "[100 percent doubled][Failed writing cut image][Failed writing PASOFAMI files]")));
	EXPECT_TRUE(SameBytes(ReadFile(e / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(e / "G.hdr"), HeaderOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(e / "G.prg"), RomOf(img).substr(0, 20000)));
	EXPECT_TRUE(SameBytes(ReadFile(e / "G.chr"), VromOf(img)));


	/* A short image is not a failure of writing, even under the limit. */
	TempDir f;
	const ImageDesc sh = Desc(1, 1, 0, -1);
	WriteFile(f / "S.nes", MakeImage(sh));
	r = RunCartlog(f.Path(), { "-p", "S.nes" }, limit);
	EXPECT_EQ(r.Out, Table(Row("S.nes", "   |H...|  16kB|   8kB|", kShort)));
}

TEST(WriteFailures, CreatesThatTheSystemRefusesAreNotes)
{
	const std::string &img = DoubledImage();
	const std::string cols = kDoubledCols;
	/* A create that fails for want of room in a name: the name fits the
	 * file system's limit, its derived names do not, whoever runs it. */
	TempDir g;
	const std::string longname(252, 'n');
	WriteFile(g / longname, img);
	RunResult r = RunCartlog(g.Path(), { "-cdhp", longname });
	EXPECT_EQ(r.Out, Table(Row(longname, cols, "[100 percent doubled]"
	    "[Failed writing cut image][Failed writing PASOFAMI files][Failed writing header]")));
	EXPECT_TRUE(SameBytes(ReadFile(g / longname), img));
	/* And one that the directory's mode refuses, where that binds. */
	if (geteuid() != 0) {
		TempDir h;
		MakeDir(h / "ro");
		WriteFile(h / "ro/G.nes", img);
		chmod((h / "ro").c_str(), 0555);
		r = RunCartlog(h.Path(), { "-cdhp", "ro/G.nes" });
		chmod((h / "ro").c_str(), 0755);
		EXPECT_EQ(r.Out, Table(Row("ro/G.nes", cols, "[100 percent doubled]"
		    "[Failed writing cut image][Failed writing PASOFAMI files][Failed writing header]")));
		EXPECT_EQ(DerivedOf(h / "ro/G"), "");
	}
}

TEST(Safety, PipesGiveWhatRegularFilesGive)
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
		for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" })
			EXPECT_EQ(ReadFile(pipe / (stem + ext)), ReadFile(reg / (stem + ext)))
			    << stem << ext;
	}
}
#endif

}  // namespace
