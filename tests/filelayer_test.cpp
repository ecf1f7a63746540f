// The file layer on real files in a scratch directory: the two ways of
// reading an input agree, short inputs end where their bytes end, failed
// writes stay failures of writing, and no derived file is the input or the
// table.  Then the same seen from outside: the binary over a disk that
// fails and an image cut while it is copied.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/copy.h"
#include "common/derived.h"
#include "common/input.h"
#include "common/signals.h"
#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"
#endif

namespace {

#ifndef _WIN32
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

Outcome
Walk(InFile *in, const std::string &dir, const std::vector<Step> &steps)
{
	Outcome o;
	OutFile a, b;
	std::string image = dir + "/G.nes";
	CreateDerived(&a, image.c_str(), ".prg", in);
	CreateDerived(&b, image.c_str(), ".chr", in);
	static char buf[1 << 20];
	for (const Step &s : steps) {
		OutFile none = NoOutput();
		OutFile *x = strchr(s.to, 'a') ? &a : &none;
		OutFile *y = strchr(s.to, 'b') ? &b : &none;
		if (s.op == 'r')
			o.counts.push_back(ReadFull(in, buf, (long)s.n));
		else if (s.op == 's')
			o.counts.push_back(SkipBytes(in, s.n));
		else
			o.counts.push_back(CopyBytes(in, s.n, x, y));
	}
	EXPECT_EQ(CloseOut(&a), 0);
	EXPECT_EQ(CloseOut(&b), 0);
	o.a = ReadFile(dir + "/G.prg");
	o.b = ReadFile(dir + "/G.chr");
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

TEST(FileLayer, ByOffsetAndInOrderTheCountsAndBytesAgree)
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
	TempDir scratch;
	WriteFile(scratch / "data", data);
	for (size_t i = 0; i < cases.size(); i++) {
		const Outcome want = Expected(data, cases[i]);

		TempDir d1;
		InFile in;
		ASSERT_EQ(OpenInput(&in, (scratch / "data").c_str()), 0);
		Outcome reg = Walk(&in, d1.Path(), cases[i]);
		EXPECT_TRUE(in.Regular) << i;
		CloseInput(&in);

		TempDir d2;
		int p[2];
		ASSERT_EQ(pipe(p), 0);
		std::thread feed([&] {
			/* Whatever the steps leave is drained below, so every
			 * byte is taken and the write end closes cleanly. */
			size_t off = 0;
			while (off < data.size()) {
				ssize_t w = write(p[1], data.data() + off, data.size() - off);
				if (w <= 0)
					break;
				off += (size_t)w;
			}
			close(p[1]);
		});
		InFile piped;
		memset(&piped, 0, sizeof piped);
		piped.Fd = p[0];
		Outcome ord = Walk(&piped, d2.Path(), cases[i]);
		EXPECT_FALSE(piped.Regular) << i;
		char rest[4096];
		while (ReadFull(&piped, rest, sizeof rest) > 0)
			;
		feed.join();
		CloseInput(&piped);

		EXPECT_EQ(reg.counts, want.counts) << i;
		EXPECT_EQ(ord.counts, want.counts) << i;
		EXPECT_TRUE(SameBytes(reg.a, want.a)) << i;
		EXPECT_TRUE(SameBytes(reg.b, want.b)) << i;
		EXPECT_TRUE(SameBytes(ord.a, want.a)) << i;
		EXPECT_TRUE(SameBytes(ord.b, want.b)) << i;
	}
}

TEST(FileLayer, SpanStopsAtTheSizeAndNeverGoesBelowNothing)
{
	struct Case {
		long long pos, n, want;
	} cases[] = {
		{ 0, 0, 0 }, { 0, 100, 100 }, { 0, 101, 100 }, { 0, 1LL << 40, 100 },
		{ 40, 59, 59 }, { 40, 60, 60 }, { 40, 61, 60 },
		{ 99, 1, 1 }, { 99, 2, 1 }, { 100, 0, 0 }, { 100, 1, 0 },
		{ 120, 5, 0 },	/* read past a size that was since outgrown */
	};
	for (const Case &c : cases) {
		InFile in;
		memset(&in, 0, sizeof in);
		in.Regular = 1;
		in.Size = 100;
		in.Pos = c.pos;
		EXPECT_EQ(Span(&in, c.n), c.want) << c.pos << " " << c.n;
	}
}

// Opens path as the tool opens an image, reads its 16-byte header and
// learns its size, as the walk has done by the time it copies a section.
::testing::AssertionResult
OpenPastHeader(InFile *in, const std::string &path)
{
	char hdr[16];
	if (OpenInput(in, path.c_str()) != 0)
		return ::testing::AssertionFailure() << "cannot open " << path;
	if (ReadFull(in, hdr, 16) != 16)
		return ::testing::AssertionFailure() << path << " has no header";
	StatInput(in);
	if (!in->Regular || in->Size <= 16)
		return ::testing::AssertionFailure() << path << " has nothing past a header";
	return ::testing::AssertionSuccess();
}

TEST(FileLayer, AnInputShrunkAfterItsStatEndsWhereItsBytesEnd)
{
	const std::string data = Pattern(16 + 2 * BlockSize);
	for (const char *to : { "", "a", "ab" }) {
		TempDir d;
		WriteFile(d / "G.nes", data);
		InFile in;
		ASSERT_TRUE(OpenPastHeader(&in, d / "G.nes"));
		ASSERT_EQ(truncate((d / "G.nes").c_str(), 16 + 20000), 0);

		OutFile a, b, none = NoOutput();
		CreateDerived(&a, (d / "G.nes").c_str(), ".prg", &in);
		CreateDerived(&b, (d / "G.nes").c_str(), ".chr", &in);
		OutFile *x = strchr(to, 'a') ? &a : &none;
		OutFile *y = strchr(to, 'b') ? &b : &none;
		EXPECT_EQ(CopyBytes(&in, 2 * BlockSize, x, y), 20000) << to;
		EXPECT_EQ(in.Pos, 16 + 20000) << to;
		/* And nothing follows where the data ended. */
		EXPECT_EQ(SkipBytes(&in, 1), 0) << to;
		EXPECT_EQ(CloseOut(&a), 0);
		EXPECT_EQ(CloseOut(&b), 0);
		const std::string got = data.substr(16, 20000);
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), strchr(to, 'a') ? got : "")) << to;
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.chr"), strchr(to, 'b') ? got : "")) << to;
		CloseInput(&in);
	}
}

TEST(FileLayer, AnInputThatGrowsIsReadAsItWasAtItsStat)
{
	const std::string data = Pattern(16 + 1000);
	TempDir d;
	WriteFile(d / "G.nes", data);
	InFile in;
	ASSERT_TRUE(OpenPastHeader(&in, d / "G.nes"));
	WriteFile(d / "G.nes", data + Pattern(5000));
	OutFile a;
	CreateDerived(&a, (d / "G.nes").c_str(), ".prg", &in);
	EXPECT_EQ(CopyBytes(&in, 3000, &a, nullptr), 1000);
	EXPECT_FALSE(MoreData(&in));
	EXPECT_EQ(CloseOut(&a), 0);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), data.substr(16)));
	CloseInput(&in);
}

// A reader at a fifo that the tool writes to: it keeps the pipe at one
// page, so that a writer of a whole block must wait for it, and once it
// has read cut_after bytes it cuts victim to cut_to bytes; then it reads
// to the end and saves what it got to save.  Join tells whether it cut.
class CuttingReader : public FifoChild {
public:
	CuttingReader(const std::string &fifo, size_t cut_after,
	    const std::string &victim, long cut_to, const std::string &save)
	    : FifoChild(fifo, O_RDONLY | O_NONBLOCK,
		  [](int fd) { return fcntl(fd, F_SETPIPE_SZ, 4096) >= 0; },
		  [=](int fd) { return Read(fd, cut_after, victim, cut_to, save); })
	{
	}
private:
	static int Read(int fd, size_t cut_after, const std::string &victim,
	    long cut_to, const std::string &save)
	{
		std::string got;
		char buf[4096];
		bool cut = false;
		for (;;) {
			ssize_t r = read(fd, buf, sizeof buf);
			if ((r < 0 && errno == EAGAIN) || (r == 0 && got.empty())) {
				usleep(1000);	/* no writer yet, or no byte */
				continue;
			}
			if (r <= 0)
				break;
			if (got.empty())	/* the writer is here to stay */
				fcntl(fd, F_SETFL, 0);
			got.append(buf, (size_t)r);
			if (!cut && got.size() >= cut_after) {
				if (truncate(victim.c_str(), cut_to) != 0)
					return 2;
				cut = true;
			}
		}
		WriteFile(save, got);
		return cut ? 0 : 3;
	}
};

TEST(FileLayer, WhenTheSecondCopyGetsLessTheFirstIsTakenBack)
{
	/* The first output gets two blocks; while the second, a fifo, is
	 * given its first block, the input is cut after that block. */
	TempDir d;
	const std::string data = Pattern(16 + 2 * BlockSize);
	WriteFile(d / "G.nes", data);
	CuttingReader reader(d / "G.chr", BlockSize / 2, d / "G.nes", 16 + BlockSize,
	    d / "got");
	InFile in;
	ASSERT_TRUE(OpenPastHeader(&in, d / "G.nes"));
	OutFile a, b;
	CreateDerived(&a, (d / "G.nes").c_str(), ".prg", &in);
	CreateDerived(&b, (d / "G.nes").c_str(), ".chr", &in);
	ASSERT_TRUE(Writable(&b));
	EXPECT_EQ(CopyBytes(&in, 2 * BlockSize, &a, &b), BlockSize);
	EXPECT_EQ(in.Pos, 16 + BlockSize);
	EXPECT_EQ(CloseOut(&a), 0);
	EXPECT_EQ(CloseOut(&b), 0);
	CloseInput(&in);
	ASSERT_TRUE(reader.Join());
	const std::string first = data.substr(16, BlockSize);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), first));
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), first));
}

TEST(FileLayer, AnOutputThatFailsPartwayLeavesTheCountToTheInput)
{
	const std::string data = Pattern(16 + 40000);
	TempDir d;
	WriteFile(d / "G.nes", data);
	ASSERT_EQ(symlink("/dev/full", (d / "G.chr").c_str()), 0);
	CatchWriteSignals();	/* past the limit: EFBIG, not SIGXFSZ */
	struct rlimit old, lim;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);

	for (bool regular : { true, false }) {
		InFile in;
		std::thread feed;
		int p[2] = { -1, -1 };
		if (regular) {
			ASSERT_EQ(OpenInput(&in, (d / "G.nes").c_str()), 0);
		} else {
			ASSERT_EQ(pipe(p), 0);
			memset(&in, 0, sizeof in);
			in.Fd = p[0];
			feed = std::thread([&] {
				ASSERT_EQ(write(p[1], data.data(), data.size()),
				    (ssize_t)data.size());
				close(p[1]);
			});
		}
		char hdr[16];
		ASSERT_EQ(ReadFull(&in, hdr, 16), 16);
		(void)unlink((d / "G.prg").c_str());
		OutFile a, full;
		CreateDerived(&a, (d / "G.nes").c_str(), ".prg", &in);
		CreateDerived(&full, (d / "G.nes").c_str(), ".chr", &in);
		ASSERT_TRUE(Writable(&full));

		lim = old;
		lim.rlim_cur = 10000;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
		long long got = CopyBytes(&in, 30000, &a, &full);
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
		/* Both outputs failed; the input had every byte, and what
		 * follows still reads from where the copy ended. */
		EXPECT_EQ(got, 30000) << regular;
		EXPECT_TRUE(a.Failed) << regular;
		EXPECT_TRUE(full.Failed) << regular;
		char next[16];
		EXPECT_EQ(ReadFull(&in, next, 16), 16);
		EXPECT_EQ(std::string(next, 16), data.substr(16 + 30000, 16)) << regular;
		EXPECT_NE(CloseOut(&a), 0);
		EXPECT_NE(CloseOut(&full), 0);
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), data.substr(16, 10000))) << regular;
		if (!regular) {
			char rest[4096];
			while (ReadFull(&in, rest, sizeof rest) > 0)
				;
			feed.join();
		}
		CloseInput(&in);
	}
}

TEST(FileLayer, NoDerivedFileIsTheInputOrTheTable)
{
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
	ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(tfd)).c_str(),
	    (d / "G.cut").c_str()), 0);
	WriteFile(d / "G.prm", "an earlier run's");

	SetTableOutput(tfd);
	InFile in;
	ASSERT_EQ(OpenInput(&in, (d / "G.nes").c_str()), 0);
	for (const char *ext : { ".prg", ".chr", ".hdr", ".cut" }) {
		OutFile out;
		CreateDerived(&out, (d / "G.nes").c_str(), ext, &in);
		EXPECT_EQ(out.Fd, -1) << ext;
		EXPECT_TRUE(out.Failed) << ext;
	}
	/* Another file that is there is taken, and emptied; a new one made. */
	for (const char *ext : { ".prm", ".new" }) {
		OutFile out;
		CreateDerived(&out, (d / "G.nes").c_str(), ext, &in);
		EXPECT_TRUE(Writable(&out)) << ext;
		EXPECT_EQ(CloseOut(&out), 0);
		EXPECT_EQ(ReadFile(d / ("G" + std::string(ext))), "") << ext;
	}
	CloseInput(&in);
	SetTableOutput(-1);
	close(tfd);
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img));
	EXPECT_TRUE(SameBytes(ReadFile(d / "table"), table));
}

TEST(FileLayer, ATableThatCannotBeLookedAtKeepsEveryExistingName)
{
	/* A table whose file cannot be told: any existing name may be it. */
	TempDir d;
	WriteFile(d / "G.nes", Pattern(100));
	WriteFile(d / "G.hdr", "old");
	SetTableOutput(1000);	/* no such descriptor: its fstat fails */
	InFile in;
	ASSERT_EQ(OpenInput(&in, (d / "G.nes").c_str()), 0);
	OutFile old, fresh;
	CreateDerived(&old, (d / "G.nes").c_str(), ".hdr", &in);
	CreateDerived(&fresh, (d / "G.nes").c_str(), ".prm", &in);
	SetTableOutput(-1);
	EXPECT_FALSE(Writable(&old));
	EXPECT_TRUE(Writable(&fresh));
	EXPECT_NE(CloseOut(&old), 0);
	EXPECT_EQ(CloseOut(&fresh), 0);
	CloseInput(&in);
	EXPECT_EQ(ReadFile(d / "G.hdr"), "old");
	EXPECT_EQ(ReadFile(d / "G.prm"), "");
}

#ifdef CARTLOG_FAULTY_READS
// Images for the failure library, under names that make it misbehave,
// each beside its model: the image whose row and derived files the
// misbehaving one must give, under the same name with its first letter
// changed to the model's.
struct Misbehaving {
	TempDir d;
	std::vector<std::string> bad, model;
	void Add(const std::string &name, const std::string &img,
	    const std::string &model_name, const std::string &model_img)
	{
		WriteFile(d / name, img);
		WriteFile(d / model_name, model_img);
		bad.push_back(name);
		model.push_back(model_name);
	}
};

// Each kind of image the walk tells apart: its parts, doubled banks and
// the cut image, a trainer, bytes past the sections.
const struct {
	const char *kind;
	ImageDesc desc;
} kImages[] = {
	{ "P", Desc(16, 1) },			/* 256 kB + 8 kB */
	{ "D", Desc(2, 1, 0, 0, 16384) },	/* doubled */
	{ "T", Desc(1, 1, 4) },			/* a trainer */
	{ "L", Desc(1, 1, 0, 300) },		/* too long */
};

// Every kind of image failing at each edge: "E5016-P.nes", whose disk
// fails from byte 5016 on, beside "C5016-P.nes", the same image cut there.
void
FailingDisk(Misbehaving *disk)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		const long n = (long)img.size();
		const long body = 16 + (long)TrainerOf(img);
		const long end = body + im.desc.Rom * 16384L + im.desc.Vrom * 8192L;
		/* In the header, the trainer, each bank and block and the VROM,
		 * at their edges, at the sections' end and the very end. */
		std::vector<long> at = { 10, 16, 17, body + 100, 5016, body + 16383,
			body + 16384, body + 20000, body + BlockSize, end - 8192,
			end - 100, end - 1, end, end + 1, n - 1, n };
		std::sort(at.begin(), at.end());
		at.erase(std::unique(at.begin(), at.end()), at.end());
		for (long a : at) {
			if (a > n)
				continue;
			const std::string tag = std::to_string(a) + "-" + im.kind + ".nes";
			disk->Add("E" + tag, img, "C" + tag, img.substr(0, (size_t)a));
		}
	}
}

// Every kind of image on a file system that misbehaves as prefix asks
// ("S-P.nes"), beside the same image on a sound one ("M-P.nes").
void
OddFileSystem(Misbehaving *fs, const std::string &prefix)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		fs->Add(prefix + im.kind + ".nes", img,
		    "M" + prefix.substr(1) + im.kind + ".nes", img);
	}
}

RunOptions
WithFailureLibrary(const std::vector<std::string> &env = {})
{
	RunOptions o;
	o.Env = { std::string("LD_PRELOAD=") + CARTLOG_FAULTY_READS,
		"ASAN_OPTIONS=verify_asan_link_order=0" };
	o.Env.insert(o.Env.end(), env.begin(), env.end());
	return o;
}

// The table with each row's name given the model's first letter.
std::string
Renamed(std::string s, char from, char to)
{
	for (size_t i = 0; i + 2 < s.size(); i++)
		if (s[i] == '|' && s[i + 1] == ' ' && s[i + 2] == from)
			s[i + 2] = to;
	return s;
}

// Runs opts over the misbehaving images under the failure library and over
// their models without it: the same table, the same derived files.
void
ExpectWhatTheModelsGive(const Misbehaving &m, const char *opts, char to)
{
	std::vector<std::string> args = { opts };
	args.insert(args.end(), m.bad.begin(), m.bad.end());
	RunResult bad = RunCartlog(m.d.Path(), args, WithFailureLibrary());
	args = { opts };
	args.insert(args.end(), m.model.begin(), m.model.end());
	RunResult model = RunCartlog(m.d.Path(), args);
	EXPECT_EQ(bad.Status, 0) << opts;
	EXPECT_EQ(bad.Err, "") << opts;
	ASSERT_FALSE(m.bad.empty());
	EXPECT_EQ(Renamed(bad.Out, m.bad[0][0], to), model.Out) << opts;
	for (size_t i = 0; i < m.bad.size(); i++) {
		const std::string e = m.d / m.bad[i], c = m.d / m.model[i];
		const std::string es = e.substr(0, e.size() - 4), cs = c.substr(0, c.size() - 4);
		EXPECT_EQ(DerivedOf(es), DerivedOf(cs)) << opts << " " << m.bad[i];
		for (const char *ext : { ".hdr", ".prm", ".prg", ".chr", ".cut" })
			EXPECT_TRUE(SameBytes(ReadFile(es + ext), ReadFile(cs + ext)))
			    << opts << " " << m.bad[i] << ext;
	}
}

const char *const kScanOptions[] = { "-c", "-d", "-p", "-cd", "-dp", "-cdhp" };

TEST(ReadErrors, GiveWhatTheImageCutThereGives)
{
	for (const char *opts : kScanOptions) {
		Misbehaving disk;
		FailingDisk(&disk);
		ExpectWhatTheModelsGive(disk, opts, 'C');
	}
	/* And the failing disk was failing: its table is not the clean one,
	 * and a byte that reads past the sections is still one too many. */
	Misbehaving disk;
	FailingDisk(&disk);
	RunResult r = RunCartlog(disk.d.Path(), { "-c", "E5016-P.nes", "C5016-P.nes",
	    "E24891-L.nes" }, WithFailureLibrary());
	EXPECT_EQ(r.Out, Table(Row("E5016-P.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]") + Row("C5016-P.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]") + Row("E24891-L.nes", "   |H...|  16kB|   8kB|",
	    "[File is too long]")));
}

TEST(ReadErrors, AStaleSizeGivesWhatTheBytesGive)
{
	/* Z1: one byte more than the file holds, as if exactly one followed
	 * the sections; Z300: many. */
	for (const char *prefix : { "Z1-", "Z300-" })
		for (const char *opts : kScanOptions) {
			Misbehaving fs;
			OddFileSystem(&fs, prefix);
			ExpectWhatTheModelsGive(fs, opts, 'M');
		}
}

TEST(ReadErrors, AFileThatRefusesReadsByOffsetIsReadInOrder)
{
	for (const char *opts : kScanOptions) {
		Misbehaving fs;
		OddFileSystem(&fs, "S-");
		ExpectWhatTheModelsGive(fs, opts, 'M');
	}
	/* The same bytes as from a pipe, too. */
	TempDir d;
	const std::string img = MakeImage(Desc(2, 1, 0, 300, 16384));
	WriteFile(d / "S-G.nes", img);
	RunResult r = RunCartlog(d.Path(), { "-cdhp", "S-G.nes" }, WithFailureLibrary());
	EXPECT_EQ(r.Out, Table(Row("S-G.nes", "   |H...|  32kB|   8kB|",
	    "[File is too long][100 percent doubled]")));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.chr"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "S-G.cut"), CutOf(img)));
}
#endif

TEST(ReadErrors, AnImageCutWhileItIsCopiedEndsWhereItWasCut)
{
	/* G.prg is a fifo whose reader cuts G.nes after the first block. */
	TempDir d;
	const ImageDesc g = Desc(16, 1);
	const std::string img = MakeImage(g);
	WriteFile(d / "G.nes", img);
	CuttingReader reader(d / "G.prg", BlockSize / 2, d / "G.nes", 16 + BlockSize,
	    d / "got");
	RunResult r = RunCartlog(d.Path(), { "-cp", "G.nes" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("G.nes", "   |H...| 256kB|   8kB|",
	    "[File is too short]")));
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), RomOf(img).substr(0, BlockSize)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prm"),
	    PrmFile("H         SLR   S          X022A")));
	EXPECT_FALSE(Exists(d / "G.chr"));
}

TEST(ReadErrors, AnImageCutToItsLengthWhileItIsCopiedIsNotTooLong)
{
	/* Q.chr is a fifo whose reader cuts the padding off Q.nes after the
	 * first block of its VROM: the size said one byte followed. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 8, 0, 300));
	const long exact = 16 + 16384 + 8 * 8192;
	WriteFile(d / "Q.nes", img);
	CuttingReader reader(d / "Q.chr", BlockSize / 2, d / "Q.nes", exact, d / "got");
	RunResult r = RunCartlog(d.Path(), { "-cp", "Q.nes" });
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("Q.nes", "   |H...|  16kB|  64kB|")));
	ASSERT_TRUE(reader.Join());
	EXPECT_TRUE(SameBytes(ReadFile(d / "got"), VromOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "Q.prg"), RomOf(img)));
	EXPECT_EQ(ReadFile(d / "Q.nes").size(), (size_t)exact);
}

TEST(TableFile, ADerivedFileThatIsTheTableGetsItsNoteAndTheTableStaysWhole)
{
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	const std::string cols = "   |H...|  16kB|   8kB|";
	WriteFile(d / "a.nes", img);
	WriteFile(d / "G.nes", img);

	/* cartlog -h a.nes > a.hdr */
	RunOptions redirect;
	redirect.Stdout = StdoutNamed;
	redirect.StdoutPath = d / "a.hdr";
	RunResult r = RunCartlog(d.Path(), { "-h", "a.nes" }, redirect);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Out, Table(Row("a.nes", cols, "[Failed writing header]")));

	/* Derived names that lead to /dev/stdout, the table in a file. */
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.hdr").c_str()), 0);
	ASSERT_EQ(symlink("/dev/stdout", (d / "G.chr").c_str()), 0);
	redirect.StdoutPath = d / "table";
	r = RunCartlog(d.Path(), { "-hp", "G.nes", "a.nes" }, redirect);
	EXPECT_EQ(r.Out, Table(Row("G.nes", cols,
	    "[Failed writing PASOFAMI files][Failed writing header]") + Row("a.nes", cols)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "G.prg"), RomOf(img)));
	EXPECT_TRUE(SameBytes(ReadFile(d / "a.hdr"), HeaderOf(img)));
}

#ifdef CARTLOG_FAULTY_READS
TEST(TableFile, ATableWhoseFileCannotBeToldKeepsEveryExistingName)
{
	/* cartlog -p x.nes > x.prg, the one fstat of the table failing: an
	 * existing name may be the table, a new one cannot. */
	TempDir d;
	const std::string img = MakeImage(Desc(1, 1));
	WriteFile(d / "x.nes", img);
	WriteFile(d / "x.chr", "an earlier run's");
	RunOptions o = WithFailureLibrary({ "FAULTY_FSTAT_FD=1" });
	o.Stdout = StdoutNamed;
	o.StdoutPath = d / "x.prg";
	RunResult r = RunCartlog(d.Path(), { "-p", "x.nes" }, o);
	EXPECT_EQ(r.Status, 0);
	EXPECT_EQ(r.Err, "");
	EXPECT_EQ(r.Out, Table(Row("x.nes", "   |H...|  16kB|   8kB|",
	    "[Failed writing PASOFAMI files]")));
	EXPECT_EQ(ReadFile(d / "x.chr"), "an earlier run's");
	EXPECT_EQ(ReadFile(d / "x.prm"), PrmFile("H         SLR   S          X022A"));
}
#endif
#endif

}  // namespace
