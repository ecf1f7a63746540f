// Inputs chosen for the paths they decide: every flag value, every bank
// count, odd names, and names given more than once.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

TEST(Robustness, EveryFlagValue)
{
	/* The Map column for each upper half of the flags byte, the Type
	 * column for each value of its three low bits; bit 3 never shows. */
	static const char *const kMap[16] = {
		"   ", "  1", "  2", "  3", "  4", "  5", "  6", "  7",
		"  8", "  9", " 10", " 11", " 12", " 13", " 14", " 15",
	};
	static const char *const kType[8] = {
		"H...", "V...", "HB..", "VB..", "H.T.", "V.T.", "HBT.", "VBT.",
	};
	TempDir d;
	std::vector<std::string> args = { "-c" };
	std::string rows;
	for (int f = 0; f < 256; f++) {
		std::string name = "F" + std::to_string(f) + ".NES";
		WriteFile(d / name, MakeImage(Desc(1, 0, f)));
		args.push_back(name);
		rows += Row(name, std::string(kMap[f >> 4]) + "|" + kType[f & 7] +
		    "|  16kB|      |");
	}
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, AsText(Table(rows)));
}

// A size column: n kB right-aligned in six, the way a reader counts it.
std::string
Kb(int n)
{
	std::string s = std::to_string(n) + "kB";
	return std::string(6 - s.size(), ' ') + s;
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
			std::string h = HeaderOf(MakeImage(Desc(0, 0)));
			h[4] = (char)rom;
			h[5] = (char)v;
			WriteFile(d / name, h);
			args.push_back(name);
			std::string notes = rom == 0 ? "[Invalid ROM size]" : "";
			if (rom != 0 || v != 0)
				notes += "[File is too short]";
			rows += Row(name, "   |H...|" + Kb(rom * 16) + "|" +
			    (v ? Kb(v * 8) : "      ") + "|", notes);
		}
	}
	RunResult r = RunCartlog(d.Path(), args);
	EXPECT_EQ(r.Out, AsText(Table(rows)));
	/* And, spelt out, the rows where a size column changes width. */
	for (const char *row : {
		"| R0                           |   |H...|   0kB|      | [Invalid ROM size]\n",
		"| R6                           |   |H...|  96kB|      | [File is too short]\n",
		"| R7                           |   |H...| 112kB|      | [File is too short]\n",
		"| R62                          |   |H...| 992kB|      | [File is too short]\n",
		"| R63                          |   |H...|1008kB|      | [File is too short]\n",
		"| R255                         |   |H...|4080kB|      | [File is too short]\n",
		"| V1                           |   |H...|  16kB|   8kB| [File is too short]\n",
		"| V12                          |   |H...|  16kB|  96kB| [File is too short]\n",
		"| V13                          |   |H...|  16kB| 104kB| [File is too short]\n",
		"| V124                         |   |H...|  16kB| 992kB| [File is too short]\n",
		"| V125                         |   |H...|  16kB|1000kB| [File is too short]\n",
		"| V255                         |   |H...|  16kB|2040kB| [File is too short]\n",
	})
		EXPECT_NE(r.Out.find(AsText(row)), std::string::npos) << row;
}

TEST(Robustness, OddNames)
{
	TempDir d;
	std::string img = MakeImage(ImageDesc());
	std::vector<std::string> names = {
		"with space.nes", "ünïcödé.nes", "café.nes", "ゼルダの伝説.nes",
		"-dash.nes", "many.dots.in.name.nes", "noext",
	};
#ifndef _WIN32
	/* Bytes that are no UTF-8 at all: a name to Linux, none to Windows. */
	names.push_back("bad\xff\xfe" "bytes.nes");
#endif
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
	EXPECT_EQ(r.Out, AsText(Table(rows)));
	std::vector<std::string> want;
	for (const auto &n : names) {
		std::string stem = n.substr(0, n.rfind(".nes") == n.size() - 4 ? n.size() - 4 : n.size());
		EXPECT_TRUE(SameBytes(ReadFile(d / (stem + ".hdr")), HeaderOf(img))) << stem;
		EXPECT_TRUE(SameBytes(ReadFile(d / (stem + ".prg")), RomOf(img))) << stem;
		EXPECT_TRUE(SameBytes(ReadFile(d / (stem + ".chr")), VromOf(img))) << stem;
		EXPECT_TRUE(SameBytes(ReadFile(d / n), img)) << n;
		for (const char *ext : { "", ".hdr", ".prm", ".prg", ".chr" })
			want.push_back(ext[0] ? stem + ext : n);
	}
	/* Exactly these names, as the directory spells them. */
	std::sort(want.begin(), want.end());
	EXPECT_EQ(NamesIn(d.Path()), want);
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
	EXPECT_EQ(r.Out, AsText(Table(Row("G.nes", cols, note) + Row("./G.nes", cols, note) +
	    Row("G.nes", cols, note))));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_EQ(ReadFile(d / "G.cut").size(), 16u + 16384 + 8192);
}

}  // namespace
