// Shared pieces of the end-to-end tests: the table's fixed lines, rows, the
// notes, and the derived files as a sound run writes them.
#pragma once

#include <string>

#include "tests/files.h"
#include "tools/imagegen.h"

static const char kBorder[] =
    "+------------------------------+---+----+------+------+\n";
static const char kHead[] =
    "+------------------------------+---+----+------+------+\n"
    "| File                         |Map|Type| ROM  | VROM |\n"
    "+------------------------------+---+----+------+------+\n";

// The notes that a row can carry, in the order they come.
static const char kRomNote[] = "[Invalid ROM size]";
static const char kShortNote[] = "[File is too short]";
static const char kLongNote[] = "[File is too long]";
static const char kCutNote[] = "[Failed writing cut image]";
static const char kPasNote[] = "[Failed writing PASOFAMI files]";
static const char kHdrNote[] = "[Failed writing header]";

// The .prm file of a horizontal image of mapper 0 without a battery, as
// nearly every test image is.
static const std::string kPrm0 = PrmFile("H         SLR   S          X022A");

// The columns of the rows of the images that the tests use most: 16 kB and
// 8 kB, 32 kB and 8 kB, 256 kB and 8 kB, all mapper 0 and horizontal.
static const char kCols16[] = "   |H...|  16kB|   8kB|";
static const char kCols32[] = "   |H...|  32kB|   8kB|";
static const char kCols256[] = "   |H...| 256kB|   8kB|";

// A whole table as the tool prints it: head, the given rows, bottom border.
inline std::string
Table(const std::string &rows)
{
	return std::string(kHead) + rows + kBorder;
}

// How every row for name begins: the name padded to its column.
inline std::string
RowStart(const std::string &name)
{
	std::string padded = name;
	if (padded.size() < 28)
		padded.resize(28, ' ');
	return "| " + padded + " |";
}

// A file row: name, then the columns after it ("   |H...|  16kB|   8kB|"),
// then the notes (none: a bare line end).
inline std::string
Row(const std::string &name, const std::string &columns,
    const std::string &notes = "")
{
	return RowStart(name) + columns + (notes.empty() ? "" : " " + notes) + "\n";
}

// The derived files that lie beside stem, as ".hdr .prm .prg .chr .cut"
// or the part of it that exists ("" for none).
inline std::string
DerivedOf(const std::string &stem)
{
	std::string have;
	for (const char *ext : kDerivedExts)
		if (Exists(stem + ext))
			have += (have.empty() ? "" : " ") + std::string(ext);
	return have;
}

// The derived file of img with extension ext, as a sound run writes it.
// For a horizontal image of mapper 0 without a battery only, whose .prm is
// kPrm0, and for the extensions of kDerivedExts: any other is a test
// failure.
std::string DerivedBytes(const std::string &img, const std::string &ext);

// The columns of the row of an image of desc's shape, for the shapes that
// kCols16, kCols32 and kCols256 are: any other is a test failure.
std::string ColumnsOf(const ImageDesc &desc);
