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
	o.Env = { std::string("LD_PRELOAD=") + CARTLOG_FAULTY_READS,
		"ASAN_OPTIONS=verify_asan_link_order=0" };
	o.Env.insert(o.Env.end(), env.begin(), env.end());
	return o;
}

void
Misbehaving::Add(const std::string &name, const std::string &img,
    const std::string &model_name, const std::string &model_img)
{
	WriteFile(d / name, img);
	WriteFile(d / model_name, model_img);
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

void
OddFileSystem(Misbehaving *fs, const std::string &prefix)
{
	for (const auto &im : kImages) {
		const std::string img = MakeImage(im.desc);
		fs->Add(prefix + im.kind + ".nes", img,
		    "M" + prefix.substr(1) + im.kind + ".nes", img);
	}
}

std::string
Renamed(std::string s, char from, char to)
{
	for (size_t i = 0; i + 2 < s.size(); i++)
		if (s[i] == '|' && s[i + 1] == ' ' && s[i + 2] == from)
			s[i + 2] = to;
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
	RunResult r = RunCartlog(dir, { opts, bad }, WithFailureLibrary({ "FAULTS=" + faults }));
	RunResult m = RunCartlog(dir, { opts, model });
	EXPECT_EQ(r.Status, 0) << faults;
	EXPECT_EQ(r.Err, "") << faults;
	EXPECT_EQ(Renamed(r.Out, bad[0], model[0]), m.Out) << faults;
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
	int left_out = 0;
	for (const Fault &c : cases) {
		if (LeftOutHere(c.faults, &left_out))
			continue;
		TempDir d;
		const std::string img = MakeImage(c.desc);
		WriteFile(d / "G.nes", img);
		if (*c.before != '\0')
			WriteFile(d / "G.hdr", c.before);
		RunResult r = RunCartlog(d.Path(), { c.opts, "G.nes" },
		    WithFailureLibrary({ std::string("FAULTS=") + c.faults }));
		const std::string cols = ColumnsOf(c.desc);
		EXPECT_EQ(r.Signal, 0) << c.what;
		EXPECT_EQ(r.Status, 0) << c.what;
		EXPECT_EQ(r.Out, Table(Row("G.nes", cols, c.notes))) << c.what;
		EXPECT_EQ(DerivedOf(d / "G"), c.derived) << c.what;
		for (const char *ext : kDerivedExts) {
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
	if (left_out > 0)
		GTEST_SKIP() << left_out << " of " << cases.size() << " cases: " << kNoKernelPath;
}
#endif

bool
StrikesTheKernelPath(const std::string &faults)
{
	return faults.find("copy_file_range@") != std::string::npos ||
	    faults.find("sendfile@") != std::string::npos;
}

bool
LeftOutHere(const std::string &faults, int *left_out)
{
#ifdef CARTLOG_KERNEL_MOVES
	(void)faults;
	(void)left_out;
	return false;
#else
	if (!StrikesTheKernelPath(faults))
		return false;
	++*left_out;
	return true;
#endif
}

const char kNoKernelPath[] =
    "this build moves every byte through the block, and never makes the "
    "kernel's calls that the faults strike";
