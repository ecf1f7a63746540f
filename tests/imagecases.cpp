/*
 * Holds two tables of image cases, each pairing a description of an image with the row expected
 * for it, and turns any such list into files on disk, command arguments and expected output. A
 * test writes the images into a scratch directory, passes their bare names to a run in that same
 * directory, and compares the output with the joined rows. Arguments and rows both follow the
 * order of the list, so one list must serve all three steps.
 */
#include "tests/imagecases.h"

#include "tests/e2e.h"

std::string
Stem(const Case &c)
{
	return StemOf(c.name);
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
	// The options go first as a single word, so an empty string still takes up an argument.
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

// The fourth number given to Desc is bytes beyond or short of the declared size. ROM4SH declares
// 65536 + 16384 bytes and lacks 16385, so it loses all the VROM and the last ROM byte. The top
// size is 255 banks: 255 * 16 = 4080kB and 255 * 8 = 2040kB.
const std::vector<Case> &
SizeCases()
{
	static const std::vector<Case> cases = {
		{ "EXACT.NES", Desc(1, 1, 0), "   |H...|  16kB|   8kB|", "" },
		{ "LONG.NES", Desc(1, 1, 0, 1), "   |H...|  16kB|   8kB|", kLongNote },
		{ "SHORT.NES", Desc(1, 1, 0, -1), "   |H...|  16kB|   8kB|", kShortNote },
		{ "FARLONG.NES", Desc(1, 0, 0, 100000), "   |H...|  16kB|      |", kLongNote },
		{ "TRAINER.NES", Desc(1, 1, 4), "   |H.T.|  16kB|   8kB|", "" },
		{ "NOTRAIN.NES", Desc(1, 1, 4, -512), "   |H.T.|  16kB|   8kB|", kShortNote },
		{ "TRAIN511.NES", Desc(0, 0, 4, -1), "   |H.T.|   0kB|      |",
		  "[Invalid ROM size][File is too short]" },
		{ "HALFTRN.NES", Desc(0, 0, 4, -412), "   |H.T.|   0kB|      |",
		  "[Invalid ROM size][File is too short]" },
		{ "ROM2.NES", Desc(2, 1, 0), "   |H...|  32kB|   8kB|", "" },
		{ "ROM4.NES", Desc(4, 2, 0x21), "  2|V...|  64kB|  16kB|", "" },
		{ "ROM4SH.NES", Desc(4, 2, 0, -16385), "   |H...|  64kB|  16kB|", kShortNote },
		{ "MAX.NES", Desc(255, 255, 0xf3), " 15|VB..|4080kB|2040kB|", "" },
		{ "MAXLONG.NES", Desc(255, 255, 0, 1), "   |H...|4080kB|2040kB|", kLongNote },
		{ "ROM0.NES", Desc(0, 1, 0), "   |H...|   0kB|   8kB|", "[Invalid ROM size]" },
		{ "EMPTY.NES", Desc(0, 0, 0), "   |H...|   0kB|      |", "[Invalid ROM size]" },
		{ "EMPTY1.NES", Desc(0, 0, 0, 1), "   |H...|   0kB|      |",
		  "[Invalid ROM size][File is too long]" },
		{ "HDRONLY.NES", Desc(2, 0, 0, -32768), "   |H...|  32kB|      |", kShortNote },
		{ "INVROM.NES", Desc(2, 1, 0, -8192 - 100), "   |H...|  32kB|   8kB|", kShortNote },
	};
	return cases;
}

namespace {

// Works on its own copy and returns it, so it can wrap a Desc call inside the table below.
ImageDesc
ZeroEnded(ImageDesc d)
{
	d.ZeroEnd = true;
	return d;
}

}  // namespace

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
		/* One short of half, whatever lies before bank one. */
		{ "D49Z.NES", ZeroEnded(Desc(2, 1, 0, 0, 8191)), "   |H...|  32kB|   8kB|", "" },
		{ "DTRAIN.NES", Desc(2, 1, 4, 0, 16384), "   |H.T.|  32kB|   8kB|",
		  "[100 percent doubled]" },
		{ "DLONG.NES", Desc(2, 1, 0, 3, 16384), "   |H...|  32kB|   8kB|",
		  "[File is too long][100 percent doubled]", kWholeCut },
		/* Short after the cut image was begun: it keeps what it was given. */
		{ "DSHORTV.NES", Desc(2, 1, 0, -100, 16384), "   |H...|  32kB|   8kB|",
		  kShortNote, 16 + 16384 + 8092 },
		{ "DSHORT2.NES", Desc(2, 1, 0, -8192 - 6384, 16384),
		  "   |H...|  32kB|   8kB|", kShortNote, 16 + 10000 },
		/* Short before bank two: no cut image. */
		{ "DSHORT1.NES", Desc(2, 1, 0, -8192 - 16384, 16384),
		  "   |H...|  32kB|   8kB|", kShortNote },
		{ "DFEW.NES", Desc(2, 1, 0, -8192 - 16384 + 100, 16384),
		  "   |H...|  32kB|   8kB|", kShortNote },
	};
	return cases;
}

