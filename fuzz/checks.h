// What the fuzz targets check after each run, and their scratch files.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/files.h"

// Moves into a fresh directory of its own, so that derived files land there.
void EnterScratchDirectory();

// Stops the fuzzer with msg when cond does not hold.
void Require(bool cond, const char *msg);

// Runs print on a memory stream and returns what it wrote; print closes
// the stream itself when close is false.
template <class F>
std::string
Capture(F print, bool close = true)
{
	char *buf = nullptr;
	size_t len = 0;
	FILE *f = open_memstream(&buf, &len);
	print(f);
	if (close)
		fclose(f);
	std::string s(buf, len);
	free(buf);
	return s;
}

// Checks the row that the tool printed for image, listed under name.
void CheckRow(const std::string &out, const std::string &name,
    const std::string &image);

// Checks the files derived from image under stem (.hdr, .prm, .prg, .chr,
// .cut) against the bytes of the image itself.
void CheckDerived(const std::string &stem, const std::string &image);

// A few small images for the argument fuzzer, and their restoration.
void WriteFixtures();
void RestoreFixtures();

// Checks the unknown-option messages for args (args[0] is the program).
void CheckOptionMessages(const std::string &err,
    const std::vector<std::string> &args);

// Checks that the table has the head, one row per file argument, the foot.
void CheckTable(const std::string &out, const std::vector<std::string> &args);
