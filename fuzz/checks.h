// What the fuzz targets check after each run, and their scratch files.
#pragma once

#include <string>
#include <vector>

#include "tests/files.h"

// Moves into a fresh directory of its own, so that derived files land there;
// it is removed, with all that it holds, when the process exits.
void EnterScratchDirectory();

// Stops the fuzzer with msg when cond does not hold.
void Require(bool cond, const char *msg);

// The one row of a table: what lies between its head and its foot, which
// must be there.
std::string TableRow(const std::string &table);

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
