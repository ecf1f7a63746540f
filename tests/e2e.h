// Shared pieces of the end-to-end tests.
#pragma once

#include <string>

#include "tests/files.h"

static const char kBorder[] =
    "+------------------------------+---+----+------+------+\n";
static const char kHead[] =
    "+------------------------------+---+----+------+------+\n"
    "| File                         |Map|Type| ROM  | VROM |\n"
    "+------------------------------+---+----+------+------+\n";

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
	for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" })
		if (Exists(stem + ext))
			have += (have.empty() ? "" : " ") + std::string(ext);
	return have;
}
