// Images named for what they test, each with the row it must get: the
// length verdicts and the doubled banks, which the scan's tests and the
// inputs' tests both run.
#pragma once

#include <string>
#include <vector>

#include "tests/harness.h"
#include "tools/imagegen.h"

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

// The name less its extension, from its last '.': what its derived
// names are made from.
std::string Stem(const Case &c);

// The rows of the cases, in order.
std::string Rows(const std::vector<Case> &cases);

// The options, then every case's name.
std::vector<std::string> Args(const std::string &opts, const std::vector<Case> &cases);

// Writes each case's image into d.
void Write(const TempDir &d, const std::vector<Case> &cases);

// Images of every length verdict: exact, long, short, trainers, no banks.
const std::vector<Case> &SizeCases();

// Two-bank images at and around the doubled threshold, with their cuts.
const std::vector<Case> &DoubledCases();
