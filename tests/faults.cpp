/*
 * Runs cartlog with failures injected by a preloaded library and checks its table and derived
 * files against what a sound run would give. FailingDisk and OddFileSystem fill a Misbehaving with
 * pairs of images, which ExpectWhatTheModelsGive then compares over two runs. ExpectAsItsModel and
 * ExpectEachFault take explicit fault rules instead and go through RunUnderFaults, which also
 * checks that each rule struck. All of this is built only with CARTLOG_FAULTY_READS; the two
 * predicates at the end, which choose cases by build, are always there.
 */
#include "tests/faults.h"

#include <string.h>

#include <algorithm>

#include "fileio/run.h"
#include "fileio/sys.h"
#include "tests/e2e.h"

#ifdef CARTLOG_FAULTY_READS
RunOptions
WithFailureLibrary(const std::vector<std::string> &env)
{
	RunOptions o;
	// AddressSanitizer stops a program at start when another library is loaded ahead of its
	// runtime, as a preloaded one is; the option turns that check off.
	o.Env = { std::string("LD_PRELOAD=") + CARTLOG_FAULTY_READS,
		"ASAN_OPTIONS=verify_asan_link_order=0" };
	o.Env.insert(o.Env.end(), env.begin(), env.end());
	return o;
}

RunResult
RunUnderFaults(const std::string &dir, const std::vector<std::string> &args,
    const std::string &faults, RunOptions o)
{
	// The log has a directory of its own, so it never lies among the files of dir.
	TempDir log;
	const RunOptions lib = WithFailureLibrary({ "FAULTS=" + faults,
	    "FAULTS_STRUCK=" + (log / "struck") });
	o.Env.insert(o.Env.end(), lib.Env.begin(), lib.Env.end());
	RunResult r = RunCartlog(dir, args, o);
	// The newline put in front lets the first line match as the others do: a rule counts only as a
	// whole line, so "copy@1" is not found in "copy@12".
	const std::string struck = "\n" + ReadFile(log / "struck");
	size_t from = 0;
	while (from < faults.size()) {
		size_t to = faults.find(' ', from);
		if (to == std::string::npos)
			to = faults.size();
		const std::string rule = faults.substr(from, to - from);
		// Two spaces in a row, or one at the start, give an empty rule, which is skipped.
		if (!rule.empty()) {
			EXPECT_NE(struck.find("\n" + rule + "\n"), std::string::npos)
			    << rule << " struck no call";
		}
		from = to + 1;
	}
	return r;
}

void
Misbehaving::Add(const std::string &name, const std::string &img,
    const std::string &model_name, const std::string &model_img)
{
	WriteFile(d / name, img);
	WriteFile(d / model_name, model_img);
	// The two lists run in parallel: entry i of one belongs to entry i of the other.
	bad.push_back(name);
	model.push_back(model_name);
}

namespace {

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

}  // namespace

void
FailingDisk(Misbehaving *disk)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		const long n = (long)img.size();
		const long body = 16 + (long)TrainerOf(img);
		// Where header, trainer, ROM and VROM end by the banks' count; for "P", without a trainer,
		// 16 + 262144 + 8192 = 270352.
		const long end = body + im.desc.Rom * 16384L + im.desc.Vrom * 8192L;
		/* In the header, the trainer, each bank and block and the VROM,
		 * at their edges, at the sections' end and the very end. */
		std::vector<long> at = { 10, 16, 17, body + 100, 5016, body + 16383,
			body + 16384, body + 20000, body + BlockSize, end - 8192,
			end - 100, end - 1, end, end + 1, n - 1, n };
		// Offsets can coincide, as end and n do when nothing follows the sections. Duplicates
		// would name the same file twice, and unique drops only neighbours, hence the sort.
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

void
OddFileSystem(Misbehaving *fs, const std::string &prefix)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		// The model's name swaps the prefix's first letter for M, "S-" giving "M-", so prefix must
		// not be empty.
		fs->Add(prefix + im.kind + ".nes", img,
		    "M" + prefix.substr(1) + im.kind + ".nes", img);
	}
}

std::string
Renamed(std::string s, char from, char to)
{
	/* File rows alone: the head's "| File" is no name. */
	const std::string head = kHead;
	// Text that does not start with the whole head is scanned from its first line.
	size_t line = s.compare(0, head.size(), head) == 0 ? head.size() : 0;
	while (line < s.size()) {
		// One letter replaces another, so the columns keep their places.
		if (s.compare(line, 2, "| ") == 0 && line + 2 < s.size() && s[line + 2] == from)
			s[line + 2] = to;
		size_t end = s.find('\n', line);
		if (end == std::string::npos)
			break;
		line = end + 1;
	}
	return s;
}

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
	// Guards m.bad[0][0] below. That one letter serves for the whole table, so all the bad names
	// must begin alike.
	ASSERT_FALSE(m.bad.empty());
	EXPECT_EQ(Renamed(bad.Out, m.bad[0][0], to), model.Out) << opts;
	for (size_t i = 0; i < m.bad.size(); i++) {
		const std::string es = StemOf(m.d / m.bad[i]), cs = StemOf(m.d / m.model[i]);
		EXPECT_EQ(DerivedOf(es), DerivedOf(cs)) << opts << " " << m.bad[i];
		for (const char *ext : kDerivedExts)
			EXPECT_TRUE(SameBytes(ReadFile(es + ext), ReadFile(cs + ext)))
			    << opts << " " << m.bad[i] << ext;
	}
}

std::string
ExpectAsItsModel(const std::string &dir, const char *opts, const std::string &bad,
    const std::string &model, const std::string &faults)
{
	RunResult r = RunUnderFaults(dir, { opts, bad }, faults);
	RunResult m = RunCartlog(dir, { opts, model });
	EXPECT_EQ(r.Status, 0) << faults;
	EXPECT_EQ(r.Err, "") << faults;
	EXPECT_EQ(Renamed(r.Out, bad[0], model[0]), m.Out) << faults;
	// Both runs write into dir; the differing first letters keep their derived files apart.
	const std::string bs = StemOf(dir + "/" + bad), ms = StemOf(dir + "/" + model);
	EXPECT_EQ(DerivedOf(bs), DerivedOf(ms)) << faults;
	for (const char *ext : kDerivedExts)
		EXPECT_TRUE(SameBytes(ReadFile(bs + ext), ReadFile(ms + ext))) << faults << " " << ext;
	return m.Out;
}

const char *const kScanOptions[6] = { "-c", "-d", "-p", "-cd", "-dp", "-cdhp" };

void
ExpectEachFault(const std::vector<Fault> &cases)
{
	for (const Fault &c : cases) {
		if (LeftOutHere(c.what, c.faults, c.path))
			continue;
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / "G.nes", img);
		if (*c.before != '\0')
			WriteFile(d / "G.hdr", c.before);
		RunResult r = RunUnderFaults(d.Path(), { c.opts, "G.nes" }, c.faults);
		const std::string cols = ColumnsOf(c.desc);
		EXPECT_EQ(r.Signal, 0) << c.what;
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Out, Table(Row("G.nes", cols, c.notes))) << c.what;
		EXPECT_EQ(DerivedOf(d / "G"), c.derived) << c.what;
		for (const char *ext : kDerivedExts) {
			// Extensions not listed need no look: the DerivedOf comparison above already fails if
			// one of them exists.
			if (strstr(c.derived, ext) == nullptr)
				continue;
			std::string want = DerivedBytes(img, ext);
			for (const auto &h : c.held)
				if (h.first == ext)
					want = h.second;
			EXPECT_TRUE(SameBytes(ReadFile(d / ("G" + std::string(ext))), want))
			    << c.what << " " << ext;
		}
		EXPECT_TRUE(SameBytes(ReadFile(d / "G.nes"), img)) << c.what;
	}
}
#endif

bool
StrikesTheKernelPath(const std::string &faults)
{
	// A rule counts only at the start or after a space, so "xcopy@1" does not match.
	return faults.compare(0, 5, "copy@") == 0 ||
	    faults.find(" copy@") != std::string::npos;
}

bool
LeftOutHere(const char *what, const std::string &faults, FaultPath path)
{
	// Without this, a case left at AnyPath would run in a build that makes no such copies, and
	// RunUnderFaults would fail it for a rule that struck nothing. An explicit BlockPath stays as
	// given.
	if (path == AnyPath && StrikesTheKernelPath(faults))
		path = KernelPath;
#ifdef CARTLOG_KERNEL_MOVES
	if (path != BlockPath)
		return false;
	LeftOut(what, "this build copies in the kernel, and reads by offset only what the "
	    "kernel does not copy: the case is for the path through the block");
#else
	if (path != KernelPath)
		return false;
	LeftOut(what, "this build moves every byte through the block, and never makes the "
	    "kernel's copies, nor opens the null device, that the faults strike");
#endif
	return true;
}
