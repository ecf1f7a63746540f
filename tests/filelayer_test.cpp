// The file layer on real files in a scratch directory: the two ways of
// reading an input agree, an input that shrinks or grows is read at one
// length, failed writes stay failures of writing, and no derived file is
// the input or the table.  The binary over the same faults is in
// inputs_e2e_test.cpp and outputs_e2e_test.cpp.
#include <algorithm>
#include <climits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "fileio/derived.h"
#include "fileio/input.h"
#include "fileio/move.h"
#include "fileio/run.h"
#include "fileio/sys.h"
#include "fileio/signals.h"
#include "tests/harness.h"

namespace {

// Each test a run of the file layer's own, ended with the test.  What the
// whole process shares and a test here may change, the limits on it and
// the write signals, are put back after each test however it ended.
class FileLayer : public ::testing::Test {
protected:
	void SetUp() override
	{
		BeginFileRun(&run_);
#ifndef _WIN32
		getrlimit(RLIMIT_FSIZE, &fsize_);
		getrlimit(RLIMIT_NOFILE, &nofile_);
		sigaction(SIGPIPE, nullptr, &pipe_);
		sigaction(SIGXFSZ, nullptr, &xfsz_);
#endif
	}
	void TearDown() override
	{
		EndFileRun(&run_);
#ifndef _WIN32
		setrlimit(RLIMIT_FSIZE, &fsize_);
		setrlimit(RLIMIT_NOFILE, &nofile_);
		sigaction(SIGPIPE, &pipe_, nullptr);
		sigaction(SIGXFSZ, &xfsz_, nullptr);
#endif
	}
	// Opens path as an image of this test's run; the name lasts as long
	// as the test, as an input's must.
	int Open(InFile *in, const std::string &path)
	{
		names_.push_back(path);
		return OpenInput(in, &run_, names_.back().c_str());
	}
	FileRun run_;
	std::list<std::string> names_;
#ifndef _WIN32
	struct rlimit fsize_, nofile_;
	struct sigaction pipe_, xfsz_;
#endif
};

// Tells whether the input is read no further than its length at the look.
bool
HeldToSize(const InFile *in)
{
	return WithinSize(in, LLONG_MAX) < LLONG_MAX;
}

// The length of the file at path, or -1.
long long
SizeOnDisk(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

#ifndef _WIN32
// The descriptor that the next open would get: a file that holds one more
// makes it higher.
int
LowestFreeDescriptor()
{
	int fd = open(".", O_RDONLY);
	if (fd >= 0)
		close(fd);
	return fd;
}
#endif

// Bytes that differ from one offset to the next.
std::string
Pattern(size_t n)
{
	std::string s(n, '\0');
	uint32_t x = 7;
	for (size_t i = 0; i < n; i++) {
		x = x * 1103515245u + 12345;
		s[i] = (char)(x >> 16);
	}
	return s;
}

// One step over an input: read into memory, skip, or copy to the outputs
// named in "to" ("a", "b", "ab").
struct Step {
	char op;	// 'r', 's' or 'c'
	long long n;
	const char *to;
};

// What the steps gave: each step's count, then the bytes of a and b.
struct Outcome {
	std::vector<long long> counts;
	std::string a, b;
};

// Walks the input in, whose derived files go beside it.
Outcome
Walk(InFile *in, const std::vector<Step> &steps)
{
	Outcome o;
	OutFile a, b;
	const std::string stem = StemOf(in->Name);
	LookAtInput(in);
	CreateDerived(&a, ".prg", in);
	CreateDerived(&b, ".chr", in);
	static char buf[1 << 20];
	for (const Step &s : steps) {
		OutFile none = NoOutput();
		OutFile *x = strchr(s.to, 'a') ? &a : &none;
		OutFile *y = strchr(s.to, 'b') ? &b : &none;
		if (s.op == 'r')
			o.counts.push_back(ReadUpTo(in, buf, s.n));
		else if (s.op == 's')
			o.counts.push_back(SkipBytes(in, s.n));
		else
			o.counts.push_back(CopyBytes(in, s.n, x, y));
	}
	EXPECT_EQ(CloseOut(&a), 0);
	EXPECT_EQ(CloseOut(&b), 0);
	o.a = ReadFile(stem + ".prg");
	o.b = ReadFile(stem + ".chr");
	return o;
}

// What the steps must give on data: counts cut at its end, outputs that
// hold what was copied to them, in order.
Outcome
Expected(const std::string &data, const std::vector<Step> &steps)
{
	Outcome o;
	size_t pos = 0;
	for (const Step &s : steps) {
		size_t k = std::min((size_t)s.n, data.size() - pos);
		o.counts.push_back((long long)k);
		if (s.op == 'c' && strchr(s.to, 'a'))
			o.a += data.substr(pos, k);
		if (s.op == 'c' && strchr(s.to, 'b'))
			o.b += data.substr(pos, k);
		pos += k;
	}
	return o;
}

#ifndef _WIN32
// A fifo at path, fed with data by a writer of its own, which is there
// until the scope ends.
void
Piped(const std::string &path, const std::string &data, std::unique_ptr<Feeder> *feeder)
{
	feeder->reset(new Feeder(path, data));
}

// Reads what is left of a piped input, so that its writer can finish.
void
ReadRest(InFile *in)
{
	char rest[4096];
	while (ReadUpTo(in, rest, sizeof rest) > 0)
		;
}
#endif

TEST_F(FileLayer, ByOffsetAndInOrderTheCountsAndBytesAgree)
{
	const std::string data = Pattern(3 * BlockSize + 1000);
	const long long all = (long long)data.size();
	const std::vector<std::vector<Step>> cases = {
		{ { 'r', 16, "" }, { 'c', 16384, "a" }, { 'c', 8192, "ab" } },
		{ { 'r', 16, "" }, { 's', 512, "" }, { 'c', BlockSize + 1, "b" } },
		/* Each kind of step past the end: fewer, then none. */
		{ { 's', 100, "" }, { 'c', all, "ab" }, { 'c', 5, "a" } },
		{ { 's', all - 10, "" }, { 's', 11, "" }, { 's', 1, "" } },
		{ { 'c', all - 10, "a" }, { 'r', 11, "" }, { 'r', 1, "" } },
		/* Nothing asked, and more than there is at the first step. */
		{ { 'c', 0, "ab" }, { 's', 0, "" }, { 'c', all + 1, "ab" } },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Outcome want = Expected(data, cases[i]);

		TempDir d1;
		WriteFile(d1 / "G.nes", data);
		InFile in;
		ASSERT_EQ(Open(&in, d1 / "G.nes"), 0);
		Outcome reg = Walk(&in, cases[i]);
		EXPECT_TRUE(HeldToSize(&in)) << i;
		CloseInput(&in);
		EXPECT_EQ(reg.counts, want.counts) << i;
		EXPECT_TRUE(SameBytes(reg.a, want.a)) << i;
		EXPECT_TRUE(SameBytes(reg.b, want.b)) << i;
#ifndef _WIN32
		TempDir d2;
		std::unique_ptr<Feeder> feeder;
		Piped(d2 / "G.nes", data, &feeder);
		InFile piped;
		ASSERT_EQ(Open(&piped, d2 / "G.nes"), 0);
		Outcome ord = Walk(&piped, cases[i]);
		EXPECT_FALSE(HeldToSize(&piped)) << i;
		ReadRest(&piped);
		CloseInput(&piped);
		EXPECT_TRUE(feeder->Join()) << i;
		EXPECT_EQ(ord.counts, want.counts) << i;
		EXPECT_TRUE(SameBytes(ord.a, want.a)) << i;
		EXPECT_TRUE(SameBytes(ord.b, want.b)) << i;
#endif
	}
}

TEST_F(FileLayer, WithinSizeStopsAtTheSizeAndNeverGoesBelowNothing)
{
	struct Case {
		long long pos, n, want;
	} cases[] = {
		{ 0, 0, 0 }, { 0, 100, 100 }, { 0, 101, 100 }, { 0, 1LL << 40, 100 },
		{ 40, 59, 59 }, { 40, 60, 60 }, { 40, 61, 60 },
		{ 99, 1, 1 }, { 99, 2, 1 }, { 100, 0, 0 }, { 100, 1, 0 },
		{ 120, 5, 0 },	/* read past a size that was since outgrown */
	};
	TempDir d;
	WriteFile(d / "G.nes", Pattern(100));
	for (const Case &c : cases) {
		InFile in;
		ASSERT_EQ(Open(&in, d / "G.nes"), 0);
		LookAtInput(&in);
		ASSERT_TRUE(HeldToSize(&in));
		Advance(&in, c.pos);
		EXPECT_EQ(WithinSize(&in, c.n), c.want) << c.pos << " " << c.n;
		CloseInput(&in);
	}
}

// Reads the 16-byte header of the image just opened as in and learns its
// size, as the walk has done by the time it copies a section.
::testing::AssertionResult
PastHeader(InFile *in)
{
	char hdr[16];
	if (ReadUpTo(in, hdr, 16) != 16)
		return ::testing::AssertionFailure() << in->Name << " has no header";
	LookAtInput(in);
	if (!HeldToSize(in) || WithinSize(in, 1) == 0)
		return ::testing::AssertionFailure() << in->Name << " has nothing past a header";
	return ::testing::AssertionSuccess();
}

TEST_F(FileLayer, AnInputShrunkAfterItsStatEndsWhereItsBytesEnd)
{
#ifdef _WIN32
	GTEST_SKIP() << "no truncate(2) of a file that is open";
#else
	const std::string data = Pattern(16 + 2 * BlockSize);
	for (const char *to : { "", "a", "ab" }) {
		TempDir d;
		WriteFile(d / "G.nes", data);
		InFile in;
		ASSERT_EQ(Open(&in, d / "G.nes"), 0);
		ASSERT_TRUE(PastHeader(&in));
		ASSERT_EQ(truncate((d / "G.nes").c_str(), 16 + 20000), 0);

		OutFile a, b, none = NoOutput();
		CreateDerived(&a, ".prg", &in);
		CreateDerived(&b, ".chr", &in);
		OutFile *x = strchr(to, 'a') ? &a : &none;
		OutFile *y = strchr(to, 'b') ? &b : &none;
		EXPECT_EQ(CopyBytes(&in, 2 * BlockSize, x, y), 20000) << to;
		EXPECT_EQ(InputPos(&in), 16 + 20000) << to;
		/* And nothing follows where the data ended. */
		EXPECT_EQ(SkipBytes(&in, 1), 0) << to;
		EXPECT_EQ(CloseOut(&a), 0);
		EXPECT_EQ(CloseOut(&b), 0);
		const std::string got = data.substr(16, 20000);
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), strchr(to, 'a') ? got : "")) << to;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), strchr(to, 'b') ? got : "")) << to;
		CloseInput(&in);
	}
#endif
}

TEST_F(FileLayer, AnInputThatGrowsIsReadAsItWasAtItsStat)
{
	/* Read, skipped, and copied to one output and to two. */
	const std::string data = Pattern(16 + 1000), more = Pattern(5000);
	for (const char *how : { "r", "s", "a", "ab" }) {
		TempDir d;
		WriteFile(d / "G.nes", data);
		InFile in;
		ASSERT_EQ(Open(&in, d / "G.nes"), 0);
		ASSERT_TRUE(PastHeader(&in));
		WriteFile(d / "G.nes", data + more);
		OutFile a, b, none = NoOutput();
		CreateDerived(&a, ".prg", &in);
		CreateDerived(&b, ".chr", &in);
		OutFile *x = strchr(how, 'a') ? &a : &none;
		OutFile *y = strchr(how, 'b') ? &b : &none;
		static char buf[4000];
		long long got = how[0] == 'r' ? ReadUpTo(&in, buf, 3000) :
		    how[0] == 's' ? SkipBytes(&in, 3000) : CopyBytes(&in, 3000, x, y);
		EXPECT_EQ(got, 1000) << how;
		EXPECT_EQ(InputPos(&in), 16 + 1000) << how;
		EXPECT_FALSE(ReadOneMore(&in)) << how;
		EXPECT_EQ(CloseOut(&a), 0);
		EXPECT_EQ(CloseOut(&b), 0);
		CloseInput(&in);
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), x == &a ? data.substr(16) : "")) << how;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), y == &b ? data.substr(16) : "")) << how;
	}
}

TEST_F(FileLayer, AHeaderOnlyImageThatGrowsHasNothingMore)
{
	/* Its size at the fstat is just what was read: nothing follows. */
	TempDir d;
	const std::string header = Pattern(16);
	WriteFile(d / "G.nes", header);
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	char hdr[16];
	ASSERT_EQ(ReadUpTo(&in, hdr, 16), 16);
	LookAtInput(&in);
	EXPECT_TRUE(HeldToSize(&in));
	WriteFile(d / "G.nes", header + Pattern(100));
	EXPECT_FALSE(ReadOneMore(&in));
	OutFile a;
	CreateDerived(&a, ".prg", &in);
	EXPECT_EQ(CopyBytes(&in, 100, &a, nullptr), 0);
	EXPECT_EQ(CloseOut(&a), 0);
	CloseInput(&in);
	EXPECT_EQ(ReadFile(d / "G.prg"), "");
}

TEST_F(FileLayer, WhenTheSecondCopyGetsLessTheFirstIsTakenBack)
{
#ifdef _WIN32
	GTEST_SKIP() << "no fifos";
#else
	if (!CanSizePipes())
		GTEST_SKIP() << kNoPipeSize;
	/* The first output gets two blocks; while the second, a fifo, is
	 * given its first block, the input is cut after that block. */
	TempDir d;
	const std::string data = Pattern(16 + 2 * BlockSize);
	WriteFile(d / "G.nes", data);
	FifoReader reader(d / "G.chr", d / "got",
	    CutWhileCopied(d / "G.nes", 16 + BlockSize, BlockSize / 2));
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	ASSERT_TRUE(PastHeader(&in));
	OutFile a, b;
	CreateDerived(&a, ".prg", &in);
	CreateDerived(&b, ".chr", &in);
	ASSERT_TRUE(Writable(&b));
	EXPECT_EQ(CopyBytes(&in, 2 * BlockSize, &a, &b), BlockSize);
	EXPECT_EQ(InputPos(&in), 16 + BlockSize);
	EXPECT_EQ(CloseOut(&a), 0);
	EXPECT_EQ(CloseOut(&b), 0);
	CloseInput(&in);
	EXPECT_TRUE(reader.Join());
	const std::string first = data.substr(16, BlockSize);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), first));
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), first));
#endif
}

TEST_F(FileLayer, TakingBackKeepsTheSizeItLeavesAndWritesGoOnFromThere)
{
	TempDir d;
	WriteFile(d / "G.nes", Pattern(100));
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	const std::string bytes = Pattern(100);
	OutFile out;
	CreateDerived(&out, ".prg", &in);
	WriteOut(&out, bytes.data(), 100);
	TakeBack(&out, 30);
	EXPECT_EQ(SizeOnDisk(d / "G.prg"), 70);
	TakeBack(&out, 20);
	EXPECT_EQ(SizeOnDisk(d / "G.prg"), 50);
	WriteOut(&out, "tail", 4);
	/* More than it holds cannot be taken back. */
	OutFile small;
	CreateDerived(&small, ".chr", &in);
	WriteOut(&small, "ab", 2);
	TakeBack(&small, 3);
	EXPECT_FALSE(Writable(&small));
	EXPECT_EQ(CloseOut(&out), 0);
	EXPECT_NE(CloseOut(&small), 0);
	CloseInput(&in);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), bytes.substr(0, 50) + "tail"));
}

TEST_F(FileLayer, WhatAFifoWasGivenCannotBeTakenBack)
{
#ifdef _WIN32
	GTEST_SKIP() << "no fifos";
#else
	TempDir d;
	WriteFile(d / "G.nes", Pattern(100));
	ASSERT_EQ(mkfifo((d / "G.chr").c_str(), 0666), 0);
	int hold = open((d / "G.chr").c_str(), O_RDWR);
	ASSERT_GE(hold, 0);
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	OutFile out;
	CreateDerived(&out, ".chr", &in);
	ASSERT_TRUE(Writable(&out));
	WriteOut(&out, "abcdef", 6);
	TakeBack(&out, 2);
	EXPECT_FALSE(Writable(&out));
	EXPECT_NE(CloseOut(&out), 0);
	CloseInput(&in);
	close(hold);
#endif
}

TEST_F(FileLayer, AnOutputThatFailsPartwayLeavesTheCountToTheInput)
{
#ifdef _WIN32
	GTEST_SKIP() << "no file size limit, no /dev/full";
#else
	if (!HasFullDevice())
		GTEST_SKIP() << "no /dev/full here";
	const std::string data = Pattern(16 + 40000);
	CatchWriteSignals();	/* past the limit: EFBIG, not SIGXFSZ */
	for (bool regular : { true, false }) {
		TempDir d;
		std::unique_ptr<Feeder> feeder;
		if (regular)
			WriteFile(d / "G.nes", data);
		else
			Piped(d / "G.nes", data, &feeder);
		ASSERT_EQ(symlink("/dev/full", (d / "G.chr").c_str()), 0);
		InFile in;
		ASSERT_EQ(Open(&in, d / "G.nes"), 0);
		char hdr[16];
		ASSERT_EQ(ReadUpTo(&in, hdr, 16), 16);
		OutFile a, full;
		CreateDerived(&a, ".prg", &in);
		CreateDerived(&full, ".chr", &in);
		ASSERT_TRUE(Writable(&full));

		struct rlimit lim = fsize_;
		lim.rlim_cur = 10000;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
		long long got = CopyBytes(&in, 30000, &a, &full);
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fsize_), 0);
		/* Both outputs failed; the input had every byte, and what
		 * follows still reads from where the copy ended. */
		EXPECT_EQ(got, 30000) << regular;
		EXPECT_FALSE(Writable(&a)) << regular;
		EXPECT_FALSE(Writable(&full)) << regular;
		char next[16];
		EXPECT_EQ(ReadUpTo(&in, next, 16), 16);
		EXPECT_EQ(std::string(next, 16), data.substr(16 + 30000, 16)) << regular;
		EXPECT_NE(CloseOut(&a), 0);
		EXPECT_NE(CloseOut(&full), 0);
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), data.substr(16, 10000))) << regular;
		if (!regular)
			ReadRest(&in);
		CloseInput(&in);
	}
#endif
}

TEST_F(FileLayer, NoDerivedFileIsTheInputOrTheTable)
{
#ifdef _WIN32
	GTEST_SKIP() << "links, and /dev/fd";
#else
	TempDir d;
	const std::string img = Pattern(100), table = "the table so far\n";
	WriteFile(d / "G.nes", img);
	WriteFile(d / "table", table);
	int tfd = open((d / "table").c_str(), O_WRONLY | O_APPEND);
	ASSERT_GE(tfd, 0);
	ASSERT_EQ(link((d / "G.nes").c_str(), (d / "G.prg").c_str()), 0);
	ASSERT_EQ(symlink("G.nes", (d / "G.chr").c_str()), 0);
	ASSERT_EQ(link((d / "table").c_str(), (d / "G.hdr").c_str()), 0);
	/* What /dev/stdout leads to when the table goes to that file. */
	ASSERT_EQ(symlink(("/dev/fd/" + std::to_string(tfd)).c_str(),
	    (d / "G.cut").c_str()), 0);
	WriteFile(d / "G.prm", "an earlier run's");

	NameTable(&run_, tfd);
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	for (const char *ext : { ".prg", ".chr", ".hdr", ".cut" }) {
		const int free_before = LowestFreeDescriptor();
		OutFile out;
		CreateDerived(&out, ext, &in);
		/* Refused, and no descriptor kept for it. */
		EXPECT_FALSE(Writable(&out)) << ext;
		EXPECT_EQ(LowestFreeDescriptor(), free_before) << ext;
		EXPECT_NE(CloseOut(&out), 0) << ext;
	}
	/* Another file that is there is taken, and emptied; a new one made. */
	for (const char *ext : { ".prm", ".new" }) {
		OutFile out;
		CreateDerived(&out, ext, &in);
		EXPECT_TRUE(Writable(&out)) << ext;
		EXPECT_EQ(CloseOut(&out), 0);
		EXPECT_EQ(ReadFile(d / ("G" + std::string(ext))), "") << ext;
	}
	CloseInput(&in);
	close(tfd);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "table"), table));
#endif
}

TEST(FileIds, TheSameFileIsTheSameDeviceAndTheSameInode)
{
	const struct {
		FileId a, b;
		int same;
	} cases[] = {
		{ { 8, 1234 }, { 8, 1234 }, 1 },
		{ { 8, 1234 }, { 9, 1234 }, 0 },	/* another device */
		{ { 8, 1234 }, { 8, 1235 }, 0 },
		{ { 0, 0 }, { 0, 0 }, 1 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(SameFile(&c.a, &c.b), c.same) << c.a.Dev << " " << c.b.Ino;
		EXPECT_EQ(SameFile(&c.b, &c.a), c.same) << c.a.Dev << " " << c.b.Ino;
	}
}

TEST_F(FileLayer, ATableThatCannotBeLookedAtKeepsEveryExistingName)
{
	/* A table whose file cannot be told: any existing name may be it. */
	TempDir d;
	WriteFile(d / "G.nes", Pattern(100));
	WriteFile(d / "G.hdr", "old");
	NameTable(&run_, 1000);	/* no such descriptor: its fstat fails */
	InFile in;
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	OutFile old, fresh;
	CreateDerived(&old, ".hdr", &in);
	CreateDerived(&fresh, ".prm", &in);
	EXPECT_FALSE(Writable(&old));
	EXPECT_TRUE(Writable(&fresh));
	EXPECT_NE(CloseOut(&old), 0);
	EXPECT_EQ(CloseOut(&fresh), 0);
	CloseInput(&in);
	EXPECT_EQ(ReadFile(d / "G.hdr"), "old");
	EXPECT_EQ(ReadFile(d / "G.prm"), "");
	/* With no table named, what is there is taken again. */
	NameTable(&run_, -1);
	ASSERT_EQ(Open(&in, d / "G.nes"), 0);
	CreateDerived(&old, ".hdr", &in);
	EXPECT_TRUE(Writable(&old));
	EXPECT_EQ(CloseOut(&old), 0);
	CloseInput(&in);
	EXPECT_EQ(ReadFile(d / "G.hdr"), "");
}

}  // namespace
