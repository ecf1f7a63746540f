// The pure pieces, called directly: names, rows, the .prm line, the bank
// comparison and the option pass.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/failures.h"
#include "cli/listing.h"
#include "cli/table.h"
#include "common/changeext.h"
#include "common/options.h"
#include "export/pasofami.h"
#include "image/doubled.h"
#include "image/romheader.h"
#include "tests/files.h"

namespace {

// What print writes to a stream of its own.
std::string
Printed(const std::function<void(Stream *)> &print)
{
	return Capture([&](FILE *f) {
		Stream s = StreamOf(f);
		print(&s);
	});
}

// Runs the option pass over one group of letters ("" for none), as a run
// begins: every flag set as they say.  Returns what it says of them.
std::string
Options(const std::string &letters)
{
	std::string group = "-" + letters;
	char *argv[] = { const_cast<char *>("cartlog"), &group[0] };
	return Printed([&](Stream *err) { ParseOptions(letters.empty() ? 1 : 2, argv, err); });
}

RomHeader
Header(int rom, int vrom, int flags)
{
	RomHeader h;
	// Four bytes are copied, without the zero that ends the literal.
	memcpy(h.Magic, "NES\x1a", 4);
	h.ROMBanks = (unsigned char)rom;
	h.VROMBanks = (unsigned char)vrom;
	h.Flags = (unsigned char)flags;
	memset(h.Rest, 0, sizeof h.Rest);
	return h;
}

TEST(ChangeExt, ReplacesOrAppendsInTheLastComponent)
{
	// Only a dot in the last path component starts an extension, and the last such dot counts:
	// a.b.nes keeps a.b, while roms.d/GAME has its dot in the directory and gets .hdr appended. A
	// closing dot is an empty extension and is replaced, not doubled.
	struct Case {
		const char *name, *ext, *want;
	} cases[] = {
		{ "GAME.NES", ".hdr", "GAME.hdr" },
		{ "GAME", ".hdr", "GAME.hdr" },
		{ "a.b.nes", ".prm", "a.b.prm" },
		{ "roms.d/GAME", ".hdr", "roms.d/GAME.hdr" },
		{ "../GAME", ".chr", "../GAME.chr" },
		{ "roms.d/GAME.nes", ".cut", "roms.d/GAME.cut" },
		{ "./G.nes", ".prg", "./G.prg" },
		{ "GAME.", ".hdr", "GAME.hdr" },
		{ ".nes", ".hdr", ".hdr" },
		/* A name that is all extension, in a directory. */
		{ "roms/.nes", ".hdr", "roms/.hdr" },
		{ "roms/.hidden", ".hdr", "roms/.hdr" },
		{ "a.d/.x.nes", ".prg", "a.d/.x.prg" },
		{ "", ".hdr", ".hdr" },
#ifdef _WIN32
		{ "roms.d\\GAME", ".hdr", "roms.d\\GAME.hdr" },
		{ "C:GAME", ".hdr", "C:GAME.hdr" },
		{ "a.d\\G.nes", ".prg", "a.d\\G.prg" },
#else
		/* Here both are ordinary characters of a file name. */
		{ "roms.d\\GAME", ".hdr", "roms.hdr" },
		{ "x.d:GAME", ".hdr", "x.hdr" },
#endif
	};
	for (const Case &c : cases) {
		char buf[64];
		snprintf(buf, sizeof buf, "%s", c.name);
		// EXPECT_EQ on char pointers compares addresses, so this checks that the caller's own
		// buffer comes back. The text is compared on the next line.
		EXPECT_EQ(ChangeExt(buf, sizeof buf, c.ext), buf) << c.name;
		EXPECT_STREQ(buf, c.want) << c.name;
	}
}

TEST(ChangeExt, AgainReplacesTheExtensionItPutThere)
{
	// Three changes in one buffer must not pile up into GAME.prm.prg.chr.
	char buf[32] = "GAME";
	ChangeExt(buf, sizeof buf, ".prm");
	ChangeExt(buf, sizeof buf, ".prg");
	EXPECT_STREQ(ChangeExt(buf, sizeof buf, ".chr"), "GAME.chr");
}

TEST(ChangeExt, RefusesWhatWouldNotFitAndLeavesTheNameAlone)
{
	/* Each result at its exact fit and one byte short of it; the bytes
	 * past the given size must stay as they were. */
	struct Case {
		// The size includes the closing zero: GAME.hdr needs 8 + 1 = 9 bytes. GAME.n itself fits
		// in 8, so its refusal there shows that the result is what gets measured.
		const char *name;
		size_t size;
		const char *ext, *want;	// want NULL: refused, name unchanged
	} cases[] = {
		{ "GAME.n", 9, ".hdr", "GAME.hdr" },
		{ "GAME.n", 8, ".hdr", nullptr },
		{ "GAME", 9, ".hdr", "GAME.hdr" },
		{ "GAME", 8, ".hdr", nullptr },
		{ "GAMEBOY", 9, ".hdr", nullptr },
		{ "GAME.nes", 9, ".hdr", "GAME.hdr" },
	};
	for (const Case &c : cases) {
		char buf[32];
		// The real buffer is larger than the size passed on, and the Z filler makes a write beyond
		// that size visible without running off the array.
		memset(buf, 'Z', sizeof buf);
		memcpy(buf, c.name, strlen(c.name) + 1);
		char *got = ChangeExt(buf, c.size, c.ext);
		EXPECT_EQ(got, c.want ? buf : nullptr) << c.name << " " << c.size;
		EXPECT_STREQ(buf, c.want ? c.want : c.name) << c.name << " " << c.size;
		EXPECT_EQ(std::string(buf + c.size, sizeof buf - c.size),
		    std::string(sizeof buf - c.size, 'Z')) << c.name << " " << c.size;
	}

	/* DeriveName copies first: the name itself must fit as well. */
	struct Derive {
		// AB.nes and AB.hdr both take 7 bytes with the zero, so 7 is the exact fit. ABCDEFG.n
		// takes 10 and can be copied, but ABCDEFG.hdr would take 12.
		const char *name;
		size_t size;
		const char *want;
	} derives[] = {
		{ "AB.nes", 7, "AB.hdr" },
		{ "AB.nes", 6, nullptr },
		{ "ABCDEFG.n", 10, nullptr },	// the copy fits, the change does not
		{ "LONGNAME", 8, nullptr },
	};
	for (const Derive &c : derives) {
		char out[32];
		memset(out, 'Z', sizeof out);
		char *got = DeriveName(out, c.size, c.name, ".hdr");
		// After a refusal nothing is checked about the first c.size bytes of out, unlike
		// ChangeExt, which must leave the name as it was.
		if (c.want == nullptr) {
			EXPECT_EQ(got, nullptr) << c.name << " " << c.size;
		} else {
			EXPECT_EQ(got, out) << c.name;
			EXPECT_STREQ(out, c.want) << c.name;
		}
		EXPECT_EQ(std::string(out + c.size, sizeof out - c.size),
		    std::string(sizeof out - c.size, 'Z')) << c.name << " " << c.size;
	}
}

TEST(Table, RowsFromHeaders)
{
	Options("");
	struct Case {
		const char *name;
		int rom, vrom, flags;
		const char *notes, *want;
	} cases[] = {
		{ "GAME.NES", 2, 1, 0x01, "",
		  "| GAME.NES                     |   |V...|  32kB|   8kB|\n" },
		{ "M1.NES", 1, 0, 0x10, "",
		  "| M1.NES                       |  1|H...|  16kB|      |\n" },
		{ "M15.NES", 255, 255, 0xf0, "",
		  "| M15.NES                      | 15|H...|4080kB|2040kB|\n" },
		{ "VBT.NES", 1, 1, 0x07, "",
		  "| VBT.NES                      |   |VBT.|  16kB|   8kB|\n" },
		{ "BIT3.NES", 1, 1, 0x08, "",
		  "| BIT3.NES                     |   |H...|  16kB|   8kB|\n" },
		{ "ZERO.NES", 0, 0, 0x00, "[Invalid ROM size][File is too long]",
		  "| ZERO.NES                     |   |H...|   0kB|      |"
		  " [Invalid ROM size][File is too long]\n" },
		{ "a-name-of-exactly-28-chars.n", 1, 1, 0, "",
		  "| a-name-of-exactly-28-chars.n |   |H...|  16kB|   8kB|\n" },
		{ "a-name-of-twenty-nine-chars.n", 1, 1, 0, "",
		  "| a-name-of-twenty-nine-chars.n |   |H...|  16kB|   8kB|\n" },
	};
	for (const Case &c : cases) {
		RomHeader h = Header(c.rom, c.vrom, c.flags);
		EXPECT_EQ(Printed([&](Stream *out) { PrintRow(out, c.name, &h, c.notes); }),
		    c.want);
	}
}

TEST(Table, ErrorRowsAndFixedLines)
{
	Options("");
	EXPECT_EQ(Printed([](Stream *out) { Error(out, "X.NES", "Couldn't open file"); }),
	    "| X.NES                        | Couldn't open file   |\n");
	EXPECT_EQ(Printed([](Stream *out) { Error(out, "", "Couldn't open file"); }),
	    "|                              | Couldn't open file   |\n");
	EXPECT_EQ(Printed([](Stream *out) { PrintHead(out); }),
	    "+------------------------------+---+----+------+------+\n"
	    "| File                         |Map|Type| ROM  | VROM |\n"
	    "+------------------------------+---+----+------+------+\n");
	EXPECT_EQ(Printed([](Stream *out) { PrintFoot(out); }),
	    "+------------------------------+---+----+------+------+\n");
}

TEST(Table, ColoursOnlyErrorsAndNotes)
{
	Options("a");
	RomHeader h = Header(0, 0, 0);
	EXPECT_EQ(Printed([&](Stream *out) { PrintRow(out, "Z", &h, "[Invalid ROM size]"); }),
	    "| Z                            |   |H...|   0kB|      |"
	    "\x1b[35m [Invalid ROM size]\x1b[0m\n");
	EXPECT_EQ(Printed([&](Stream *out) { PrintRow(out, "Z", &h, ""); }),
	    "| Z                            |   |H...|   0kB|      |\n");
	EXPECT_EQ(Printed([](Stream *out) { Error(out, "X", "Invalid header"); }),
	    "| X                            |\x1b[31m Invalid header       \x1b[0m|\n");
	EXPECT_EQ(Printed([](Stream *out) { PrintHead(out); PrintFoot(out); }).find('\x1b'),
	    std::string::npos);
}

std::string
PrmLine1(int flags)
{
	RomHeader h = Header(1, 1, flags);
	unsigned char prm[PrmSize];
	FormatPrm(&h, prm);
	return std::string((const char *)prm, 32);
}

TEST(Pasofami, PrmLineByColumn)
{
	// Bit 0 picks H or V, bit 1 adds E and a mapper other than 0 adds M. Mappers 2 and 4 also put
	// letters after the first column: 0x43 is mapper 4 with both low bits set, hence VNT N, then E
	// and SM.
	struct Case {
		int flags;
		const char *want;
	} cases[] = {
		{ 0x00, "H         SLR   S          X022A" },
		{ 0x13, "V         SLR E SM         X022A" },
		{ 0x20, "HTT C     SLR   SM         X022A" },
		{ 0x43, "VNT N     SLR E SM         X022A" },
		{ 0x30, "H         SLR   SM         X022A" },	// mapper 3: no codes
		{ 0xf4, "H         SLR   SM         X022A" },	// mapper 15, trainer
		{ 0x0e, "H         SLR E S          X022A" },	// bits 2, 3 ignored
	};
	for (const Case &c : cases)
		EXPECT_EQ(PrmLine1(c.flags), c.want) << std::hex << c.flags;
}

TEST(Pasofami, PrmCodeLettersOfEveryMapper)
{
	/* Only mappers 2 and 4 have code letters; every other one, 5 to 15
	 * as much as 1 and 3, has blanks there. */
	const char *const want[16] = {
		"H         SLR   S          X022A", "H         SLR   SM         X022A",
		"HTT C     SLR   SM         X022A", "H         SLR   SM         X022A",
		"HNT N     SLR   SM         X022A", "H         SLR   SM         X022A",
		"H         SLR   SM         X022A", "H         SLR   SM         X022A",
		"H         SLR   SM         X022A", "H         SLR   SM         X022A",
		"H         SLR   SM         X022A", "H         SLR   SM         X022A",
		"H         SLR   SM         X022A", "H         SLR   SM         X022A",
		"H         SLR   SM         X022A", "H         SLR   SM         X022A",
	};
	for (int m = 0; m < 16; m++)
		EXPECT_EQ(PrmLine1(m << 4), want[m]) << "mapper " << m;
}

TEST(Pasofami, PrmFileLayout)
{
	RomHeader h = Header(2, 1, 0x00);
	unsigned char prm[PrmSize];
	FormatPrm(&h, prm);
	EXPECT_EQ(std::string((const char *)prm, PrmSize),
	    PrmFile("H         SLR   S          X022A"));
}

TEST(Doubled, CountsEqualPositionsAndPercent)
{
	unsigned char a[16384], b[16384];
	for (int i = 0; i < 16384; i++)
		a[i] = b[i] = (unsigned char)(i * 7);
	EXPECT_EQ(CountEqual(a, b, 16384), 16384);
	// Flipping one bit in the first half leaves 8192 of 16384 positions equal. Counting over just
	// those first 8192 must then give 0.
	for (int i = 0; i < 8192; i++)
		b[i] ^= 1;
	EXPECT_EQ(CountEqual(a, b, 16384), 8192);
	EXPECT_EQ(CountEqual(a, b, 8192), 0);
	EXPECT_EQ(CountEqual(a, b, 0), 0);

	/* Banks side by side, as the walk reads them, after a byte equal to
	 * bank one's last: only the positions of the banks count. */
	static unsigned char side[1 + 2 * 16384];
	unsigned char *one = side + 1, *two = side + 1 + 16384;
	for (int i = 0; i < 16384; i++)
		one[i] = two[i] = (unsigned char)(i * 7 + 1);
	// The byte before bank one and the byte before bank two, which is bank one's last, are now
	// both 0. A count that started one position early would find them equal.
	one[16383] = two[16383] = side[0] = 0;
	for (int i = 0; i < 8193; i++)
		two[i] ^= 0x5a;
	// 16384 - 8193 = 8191, one short of half. A single stray match would make it 8192, enough for
	// a cut image.
	EXPECT_EQ(CountEqual(one, two, 16384), 8191);
	EXPECT_EQ(CountEqual(one, two, 1), 0);

	// Percentages round down: 12000 of 16384 is 73.2 and gives 73, and 16383 gives 99, so 100
	// means that no position differs.
	struct Case {
		int count;
		long percent;
	} cases[] = { { 16384, 100 }, { 8192, 50 }, { 12000, 73 }, { 16383, 99 } };
	for (const Case &c : cases)
		EXPECT_EQ(DoubledPercent(c.count), c.percent) << c.count;
}

TEST(WriteFailures, EachStreamKeepsItsOwnFirstFailure)
{
	/* Standard error fails first, then the table: each says its own
	 * reason, and a later failure of either changes nothing.  A stream
	 * that says nothing failed has no reason to give. */
	Capture([](FILE *e) {
		Capture([&](FILE *o) {
			Stream err = StreamOf(e), out = StreamOf(o), fine = StreamOf(o);
			NoteWriteError(&err, ENOSPC);
			NoteWriteError(&out, EPIPE);
			NoteWriteError(&err, EIO);
			NoteWriteError(&out, EIO);
			int reason = 0;
			EXPECT_TRUE(WriteFailed(&err, &reason));
			EXPECT_EQ(reason, ENOSPC);
			EXPECT_TRUE(WriteFailed(&out, &reason));
			EXPECT_EQ(reason, EPIPE);
			EXPECT_FALSE(WriteFailed(&fine, &reason));
			EXPECT_EQ(reason, 0);
		});
	});
}

TEST(Usage, NoArgumentsAtAllIsTheUsageUnderTheToolsOwnName)
{
	/* A program started with no argv[0] at all: the table's stream is
	 * left alone. */
	char *argv[] = { nullptr };
	std::string table = "unread";
	std::string usage = Capture([&](FILE *err) {
		table = Capture([&](FILE *out) { EXPECT_EQ(Listing(0, argv, out, err), 1); });
	});
	EXPECT_EQ(usage.substr(0, usage.find("    -a")),
	    "CARTLOG .NES File Processor\nUsage: cartlog [-ahcp] files...\n");
	EXPECT_EQ(table, "");
}

TEST(Options, LettersGroupsAndUnknowns)
{
	struct Case {
		std::vector<const char *> args;
		int a, c, d, h, p;
		const char *err;
	} cases[] = {
		{ { "-ah" }, 1, 0, 0, 1, 0, "" },
		{ { "-a", "-h" }, 1, 0, 0, 1, 0, "" },
		{ { "-xa" }, 1, 0, 0, 0, 0, "cartlog: Unknown option -x\n" },
		{ { "-A" }, 0, 0, 0, 0, 0, "cartlog: Unknown option -A\n" },
		{ { "--c" }, 0, 1, 0, 0, 0, "cartlog: Unknown option --\n" },
		{ { "-" }, 0, 0, 0, 0, 0, "" },
		{ { "G.NES", "-c", "G.NES" }, 0, 1, 0, 0, 0, "" },
		{ { "-cdhpa", "-cc" }, 1, 1, 1, 1, 1, "" },
		{ { "-1p?" }, 0, 0, 0, 0, 1,
		  "cartlog: Unknown option -1\ncartlog: Unknown option -?\n" },
	};
	for (const Case &c : cases) {
		/* Each pass after one that set every flag: none carries over. */
		Options("acdhp");
		std::vector<char *> argv = { const_cast<char *>("cartlog") };
		for (const char *a : c.args)
			argv.push_back(const_cast<char *>(a));
		std::string err = Printed([&](Stream *f) {
			ParseOptions((int)argv.size(), argv.data(), f);
		});
		EXPECT_EQ(err, c.err) << c.args[0];
		EXPECT_EQ(UseANSI, c.a);
		EXPECT_EQ(CheckSize, c.c);
		EXPECT_EQ(CheckDouble, c.d);
		EXPECT_EQ(WriteHeader, c.h);
		EXPECT_EQ(WritePRM, c.p);
	}
	Options("");
}

}  // namespace
