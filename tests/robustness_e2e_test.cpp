// Inputs chosen for the paths they decide: every flag value, every bank
// count, odd names, and names given more than once.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

std::string
Header(int rom, int vrom, int flags)
{
	std::string h = std::string("NES\x1a", 4) + (char)rom + (char)vrom + (char)flags;
	h.resize(16, '\x5a');
	return h;
}

ImageDesc
Desc1(int flags)
{
	ImageDesc s;
	s.Rom = 1;
	s.Vrom = 0;
	s.Flags = flags;
	return s;
}

// The columns of a row, worked out independently of the tool's printer.
std::string
Columns(int rom, int vrom, int flags)
{
	char buf[64];
	int m = flags >> 4;
	std::string map = m ? (m < 10 ? "  " : " ") + std::to_string(m) : "   ";
	std::string type = std::string(1, flags & 1 ? 'V' : 'H') + (flags & 2 ? 'B' : '.') +
	    (flags & 4 ? 'T' : '.') + '.';
	snprintf(buf, sizeof buf, "%4dkB", rom * 16);
	std::string romcol = buf;
	snprintf(buf, sizeof buf, "%4dkB", vrom * 8);
	std::string vromcol = vrom ? buf : "      ";
	return map + "|" + type + "|" + romcol + "|" + vromcol + "|";
}

TEST(Robustness, EveryFlagValue)
{
	TempDir d;
	std::vector<std::string> args = { "-c" };
	std::string rows;
	for (int f = 0; f < 256; f++) {
		std::string name = "F" + std::to_string(f) + ".NES";
		std::string img = MakeImage(Desc1(f));
		WriteFile(d / name, img);
		args.push_back(name);
		rows += Row(name, Columns(1, 0, f));
	}
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Lines(Table(rows)));
}

TEST(Robustness, EveryBankCount)
{
	/* Header-only images: every count but zero is short, and the columns
	 * show every width the sizes can take. */
	TempDir d;
	std::vector<std::string> args = { "-cdp" };
	std::string rows;
	for (int n = 0; n < 256; n++) {
		for (int vrom : { 0, 1 }) {
			int rom = vrom ? 1 : n;
			int v = vrom ? n : 0;
			std::string name = (vrom ? "V" : "R") + std::to_string(n);
			WriteFile(d / name, Header(rom, v, 0));
			args.push_back(name);
			std::string notes = rom == 0 ? "[Invalid ROM size]" : "";
			if (rom != 0 || v != 0)
				notes += "[File is too short]";
			rows += Row(name, Columns(rom, v, 0), notes);
		}
	}
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Out, Lines(Table(rows)));
}

TEST(Robustness, OddNames)
{
	TempDir d;
	std::string img = MakeImage(ImageDesc());
	const std::vector<std::string> names = {
		"with space.nes", "ünïcödé.nes", "bad\xff\xfe" "bytes.nes", "-dash.nes",
		"many.dots.in.name.nes", "noext",
	};
	std::vector<std::string> args = { "-hp" };
	std::string rows;
	for (const auto &n : names) {
		WriteFile(d / n, img);
		/* A name that begins with '-' is reached through ./ */
		std::string arg = n[0] == '-' ? "./" + n : n;
		args.push_back(arg);
		rows += Row(arg, "   |H...|  16kB|   8kB|");
	}
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Out, Lines(Table(rows)));
	const std::vector<std::string> stems = {
		"with space", "ünïcödé", "bad\xff\xfe" "bytes", "-dash", "many.dots.in.name", "noext",
	};
	for (const auto &s : stems) {
		EXPECT_TRUE(SameBytes(ReadFile(d / (s + ".hdr")), HeaderOf(img))) << s;
		EXPECT_EQ(ReadFile(d / (s + ".prg")).size(), 16384u) << s;
		EXPECT_EQ(ReadFile(d / (s + ".chr")).size(), 8192u) << s;
	}
	for (const auto &n : names)
		EXPECT_TRUE(SameBytes(ReadFile(d / n), img)) << n;
}

TEST(Robustness, NamedTwiceGivesTheSameRowAndFiles)
{
	TempDir d;
	ImageDesc s;
	s.Rom = 2;
	s.Equal = 16000;
	std::string img = MakeImage(s);
	WriteFile(d / "G.nes", img);
	RunResult r = RunCartlog(d.Path(), { "-cdhp", "G.nes", "./G.nes", "G.nes" });
	std::string cols = "   |H...|  32kB|   8kB|";
	std::string note = "[97 percent doubled]";
	EXPECT_EQ(r.Out, Lines(Table(Row("G.nes", cols, note) + Row("./G.nes", cols, note) +
	    Row("G.nes", cols, note))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(s, img)));
	EXPECT_EQ(ReadFile(d / "G.cut").size(), 16u + 16384 + 8192);
}

}  // namespace
