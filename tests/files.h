// Whole-file reads and writes for the tests and the fuzz checks.
#pragma once

#include <string>

// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string &path);

// Creates or truncates path and writes bytes into it.
void WriteFile(const std::string &path, const std::string &bytes);

bool Exists(const std::string &path);

// Creates a new directory named prefix and something unique in the
// system's temporary directory and returns its path; aborts when it cannot.
std::string NewScratchDir(const char *prefix);
