// What the tests and the fuzz checks share: whole files, directories,
// captured stream output, and the one derived file whose text is fixed.
#pragma once

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

// What ReadFile gives for a file that cannot be read: no file's bytes.
extern const char kMissing[];

// The file's bytes, or kMissing when it cannot be read.
std::string ReadFile(const std::string &path);

// The extensions of the derived files, in the order the tool makes them.
extern const char *const kDerivedExts[5];

// The name less its extension, from its last '.' (name itself without
// one): what a derived name is made from.
std::string StemOf(const std::string &name);

// Creates or truncates path and writes bytes into it.
void WriteFile(const std::string &path, const std::string &bytes);

bool Exists(const std::string &path);

// The names in directory dir, sorted, in UTF-8 on Windows.
std::vector<std::string> NamesIn(const std::string &dir);

// Makes the directory path (mode 0777 less the umask where modes exist);
// returns false when it cannot.
bool MakeDir(const std::string &path);

// Creates a new directory named prefix and something unique in the
// system's temporary directory and returns its path; aborts when it cannot.
std::string NewScratchDir(const char *prefix);

// Runs print on a stream of its own and returns what it wrote there.  The
// stream is a file in a scratch directory (tmpfile() on Windows uses the
// drive's root, which parallel test processes share); print closes it
// itself when closes is set.
std::string Capture(const std::function<void(FILE *)> &print, bool closes = false);

// A whole .prm file whose first line is line1.
std::string PrmFile(const std::string &line1);
