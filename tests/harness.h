// Running the real binary in a scratch directory and looking at what it left.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/files.h"

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;
	const std::string &Path() const { return path_; }
	std::string operator/(const std::string &name) const;
private:
	std::string path_;
};

struct RunOptions {
	long FileSizeLimit = -1;	// RLIMIT_FSIZE in bytes, SIGXFSZ ignored
	bool StdoutFull = false;	// standard output on /dev/full
};

struct RunResult {
	int Status = -1;		// exit status, or -1 when killed
	std::string Out;
	std::string Err;
};

// Runs cartlog with args (argv[0] is "cartlog") in directory dir.
RunResult RunCartlog(const std::string &dir, const std::vector<std::string> &args,
    const RunOptions &opt = RunOptions());

// Compares file contents, reporting lengths and the first difference
// rather than pages of bytes.
::testing::AssertionResult SameBytes(const std::string &got, const std::string &want);

// Text as the tool writes it to a console stream on this platform.
std::string Lines(const std::string &text);
