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
#include "tests/imagecases.h"
#include "tools/imagegen.h"

namespace {

// Runs the program on images built from descriptions and compares what it prints and writes with
// results worked out from the same descriptions. Each test fills a temporary directory of its own,
// names its images on one command line and, after the run, reads the directory back. Because an
// image can be made again from its description, the tests rebuild the bytes to compare with
// instead of keeping them. Expected rows are joined in the order of the arguments, so a case list
// drives both the command line and the table.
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
	// One byte either way is the smallest difference: a whole image here is 16 + 16384 + 8192 =
	// 24592 bytes, so these two have 24593 and 24591.
	const std::vector<Case> cases = {
		{ "LONG.NES", Desc(1, 1, 0, 1), "   |H...|  16kB|   8kB|", kLongNote },
		{ "SHORT.NES", Desc(1, 1, 0, -1), "   |H...|  16kB|   8kB|", kShortNote },
	};
	/* Each option writes its own files and no others. */
	const struct {
		const char *opt, *files;
	} runs[] = {
		{ "-d", "" }, { "-p", ".prm .prg .chr" }, { "-cdp", ".prm .prg .chr" },
	};
	for (const auto &run : runs) {
		// A new directory for each option; in a shared one the files left by -p would pass for
		// those that -cdp has to write.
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
	// -a colours only errors and notes, and without a length check these rows have no note, so the
	// expected table is plain.
	RunResult r = RunCartlog(d.Path(), Args("-ah", cases));
	EXPECT_EQ(r.Out, AsText(Table(Row("LONG.NES", "   |H...|  16kB|   8kB|") +
	    Row("SHORT.NES", "   |H...|  16kB|   8kB|"))));
	for (const Case &c : cases)
		EXPECT_EQ(DerivedOf(d / Stem(c)), ".hdr") << c.name;
}

TEST(DoubledImages, PercentNotesAndCutImages)
{
	TempDir d;
	Write(d, DoubledCases());
	RunResult r = RunCartlog(d.Path(), Args("-d", DoubledCases()));
	EXPECT_EQ(r.Out, AsText(Table(Rows(DoubledCases()))));

	for (const Case &c : DoubledCases()) {
		std::string img = MakeImage(c.desc);
		std::string stem = d / Stem(c);
		// The source image has to survive the run byte for byte, whether or not a cut image was
		// made from it.
		EXPECT_TRUE(SameBytes(ReadFile(d / c.name), img)) << c.name;
		if (c.cut == kNoCut) {
			EXPECT_EQ(DerivedOf(stem), "") << c.name;
		} else {
			EXPECT_EQ(DerivedOf(stem), ".cut") << c.name;
			// c.cut is the expected length of the .cut file, so a case can ask for less than CutOf
			// returns.
			EXPECT_TRUE(SameBytes(ReadFile(stem + ".cut"),
			    CutOf(img).substr(0, (size_t)c.cut))) << c.name;
		}
	}
	// Header, one ROM bank and one VROM bank: 24592 bytes, spelt out so that the check does not
	// rest on CutOf.
	EXPECT_EQ(ReadFile(d / "D100.cut").size(), 16u + 16384 + 8192);
}

TEST(DoubledImages, OnlyTwoBankImagesUnderDashD)
{
	TempDir d;
	/* Four identical banks: never compared, so never doubled. */
	std::string bank = MakeImage(Desc(1, 0, 0)).substr(16);
	// The length 7 is needed because the literal holds zero bytes; without it the string would end
	// after the bank count. Nine more zeros fill the 16-byte header.
	std::string four = std::string("NES\x1a\x04\x00\x00", 7) + std::string(9, '\0') +
	    bank + bank + bank + bank;
	WriteFile(d / "FOUR.NES", four);
	// All 16384 positions agree, so only the lack of -d in the second run keeps this image from a
	// note and a .cut file.
	WriteFile(d / "D100.NES", MakeImage(Desc(2, 1, 0, 0, 16384)));
	RunResult r = RunCartlog(d.Path(), { "-d", "FOUR.NES" });
	EXPECT_EQ(r.Out, AsText(Table(Row("FOUR.NES", "   |H...|  64kB|      |"))));
	r = RunCartlog(d.Path(), { "-cp", "D100.NES" });
	EXPECT_EQ(r.Out, AsText(Table(Row("D100.NES", "   |H...|  32kB|   8kB|"))));
	EXPECT_FALSE(Exists(d / "FOUR.cut"));
	EXPECT_FALSE(Exists(d / "D100.cut"));
}

TEST(Split, SplitsIntoPrmPrgAndChr)
{
	TempDir d;
	// line1 follows from the flags alone. For 0x43, bit 0 gives V, bit 1 gives E, and mapper 4
	// gives the letters NT N and the M after S.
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
	// The second round starts from files of 100000 bytes, longer than most ROM sections here but
	// shorter than the 131072 bytes of M2, so old files must both shrink and grow. M2 has no VROM
	// and gets no old .chr, since the check below expects none.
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

TEST(Split, ShortImagesKeepWhatWasRead)
{
	/* Each image ends somewhere in its sections: its .prg and .chr hold
	 * exactly the bytes that were there, and a section that the data never
	 * reached gets no file. */
	const struct {
		const char *name;
		ImageDesc desc;
		const char *cols, *note;
		// Zero and -1 differ: HDRONLY ends at byte 16, just where its ROM would start, and leaves
		// an empty .prg. NOTRAIN has 28 bytes, ends inside its trainer and leaves no .prg.
		long prg, chr;	/* the bytes that each holds; -1: not made */
	} cases[] = {
		{ "HDRONLY.NES", Desc(2, 1, 0, -32768 - 8192), kCols32, kShortNote, 0, -1 },
		{ "SHORTV.NES", Desc(1, 1, 0, -5), kCols16, kShortNote, 16384, 8187 },
		{ "ROM0.NES", Desc(0, 1, 0), "   |H...|   0kB|   8kB|", kRomNote, -1, 8192 },
		{ "NOTRAIN.NES", Desc(1, 1, 4, -8192 - 16384 - 500), "   |H.T.|  16kB|   8kB|",
		  kShortNote, -1, -1 },
		/* A section cut to its first byte: one byte, once. */
		{ "VROM1.NES", Desc(1, 1, 0, -8191), kCols16, kShortNote, 16384, 1 },
		{ "ROM1.NES", Desc(1, 1, 0, -8192 - 16383), kCols16, kShortNote, 1, -1 },
	};
	TempDir d;
	std::vector<std::string> args = { "-p" };
	std::string rows;
	for (const auto &c : cases) {
		WriteFile(d / c.name, MakeImage(c.desc));
		args.push_back(c.name);
		rows += Row(c.name, c.cols, c.note);
	}
	/* Left by an earlier run: emptied, though no byte comes for it. */
	WriteFile(d / "HDRONLY.prg", "the ROM of an earlier image");
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Out, AsText(Table(rows)));
	for (const auto &c : cases) {
		const std::string img = MakeImage(c.desc), stem = d / StemOf(c.name);
		const size_t rom = 16 + TrainerOf(img), vrom = rom + 16384 * (size_t)c.desc.Rom;
		// The .prm needs only the header, which is whole in every case, and flags 0 and 4 give the
		// same line.
		EXPECT_TRUE(SameBytes(ReadFile(stem + ".prm"), kPrm0)) << c.name;
		// The test for a negative count must come before substr, which throws when the start lies
		// past the end: for NOTRAIN, rom is 528 in an image of 28 bytes.
		EXPECT_TRUE(SameBytes(ReadFile(stem + ".prg"),
		    c.prg < 0 ? kMissing : img.substr(rom, (size_t)c.prg))) << c.name;
		EXPECT_TRUE(SameBytes(ReadFile(stem + ".chr"),
		    c.chr < 0 ? kMissing : img.substr(vrom, (size_t)c.chr))) << c.name;
	}
}

TEST(Split, RandomImagesComeBackWhole)
{
	TempDir d;
	std::vector<std::string> args = { "-dp" };
	std::vector<ImageDesc> descs;
	// A fixed start value gives the same 60 images on every run, so a failing index can be
	// reproduced.
	uint32_t x = 2024;
	for (int i = 0; i < 60; i++) {
		x = x * 1664525u + 1013904223u;
		ImageDesc s = Desc((int)(x >> 8) % 5, (int)(x >> 12) % 4, (int)(x >> 16) & 0xff);
		// Equal has a meaning only for two ROM banks; the remainder by 16385 lets it reach 16384,
		// a full copy.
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
		// A section with no banks counts as empty without reading its file; kMissing would
		// otherwise end up in the joined image.
		std::string prg = s.Rom ? ReadFile(stem + ".prg") : "";
		std::string chr = s.Vrom ? ReadFile(stem + ".chr") : "";
		// The trainer goes into neither file, so it is taken from the image along with the header.
		EXPECT_EQ(img.substr(0, 16 + trainer) + prg + chr, img) << i;
		// A cut image needs two banks, no trainer and at least half the positions equal: 8192 of
		// 16384 is 50 percent, and 8191 is too few.
		bool cut = s.Rom == 2 && s.Equal >= 8192 && !trainer;
		EXPECT_TRUE(SameBytes(ReadFile(stem + ".cut"), cut ? CutOf(img) : kMissing)) << i;
	}
}

}  // namespace
