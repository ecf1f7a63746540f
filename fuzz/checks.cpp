/*
 * Works out from an image's bytes alone what its table row and derived files must be, and aborts
 * at the first difference. LayoutOf reads the header into a Layout, which CheckRow and
 * CheckDerived then measure the image against; messages and whole tables are checked against the
 * arguments instead. Every check ends in Require. Names are relative, so EnterScratchDirectory
 * must come before the fixtures are written or restored: RestoreFixtures empties whatever
 * directory is current.
 */
#include "fuzz/checks.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tests/e2e.h"
#include "tools/imagegen.h"

// Kept here because an atexit handler takes no argument. It is constructed before the handler is
// registered, so it is destroyed only after the handler has run.
static std::string Scratch;

/* Empties the scratch directory, then removes it. */
static void
LeaveScratchDirectory()
{
	if (chdir(Scratch.c_str()) == 0)
		for (const std::string &name : NamesIn("."))
			(void)unlink(name.c_str());
	if (chdir("/") == 0)
		(void)rmdir(Scratch.c_str());
}

void
EnterScratchDirectory()
{
	Scratch = NewScratchDir("cartlog-fuzz-");
	if (chdir(Scratch.c_str()) != 0 || atexit(LeaveScratchDirectory) != 0)
		abort();
}

void
Require(bool cond, const char *msg)
{
	if (!cond) {
		fprintf(stderr, "check failed: %s\n", msg);
		// abort runs no atexit handler, so after a failed check the scratch directory stays with
		// its files.
		abort();
	}
}

static std::string
StripColours(const std::string &s)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] == '\x1b') {
			size_t m = s.find('m', i);
			Require(m != std::string::npos, "unterminated escape");
			std::string seq = s.substr(i, m + 1 - i);
			Require(seq == "\x1b[31m" || seq == "\x1b[35m" || seq == "\x1b[0m",
			    "unknown escape sequence");
			// The loop's own increment then steps past the 'm'.
			i = m;
			continue;
		}
		out += s[i];
	}
	return out;
}

// What the image's header promises, worked out here from scratch.
struct Layout {
	bool valid = false;
	int rom = 0, vrom = 0;
	size_t trainer = 0;
	size_t expected = 0;
};

static Layout
LayoutOf(const std::string &image)
{
	Layout l;
	if (image.size() < 16 || image.compare(0, 4, "NES\x1a", 4) != 0)
		return l;
	l.valid = true;
	// Through unsigned char, or a count of 128 and up would turn negative where char is signed.
	l.rom = (unsigned char)image[4];
	l.vrom = (unsigned char)image[5];
	l.trainer = TrainerOf(image);
	// With 2 ROM banks, 1 VROM bank and no trainer: 16 + 32768 + 8192 = 40976 bytes.
	l.expected = 16 + l.trainer + (size_t)l.rom * 16384 + (size_t)l.vrom * 8192;
	return l;
}

// Equal positions of the two banks, as far as the data goes.
static int
EqualPositions(const std::string &image, const Layout &l)
{
	size_t base = 16 + l.trainer;
	int count = 0;
	for (size_t i = 0; i < 16384; i++) {
		size_t j = base + 16384 + i;
		// j is the higher of the two offsets, so this one test bounds both reads. Positions
		// missing from the second bank count as different.
		if (j < image.size() && image[base + i] == image[j])
			count++;
	}
	return count;
}

static bool
CutDue(const std::string &image, const Layout &l)
{
	// Half the bank must match, but the file need not be whole: a second bank cut after 8192
	// bytes, all equal to the first's, is still due.
	return l.rom == 2 && l.trainer == 0 &&
	    image.size() > 16 + 16384 && EqualPositions(image, l) >= 8192;
}

std::string
TableRow(const std::string &table)
{
	const std::string head = kHead, foot = kBorder;
	// The length comes first, so that head and foot cannot overlap and the subtraction below
	// cannot wrap.
	Require(table.size() >= head.size() + foot.size() &&
	    table.compare(0, head.size(), head) == 0 &&
	    table.compare(table.size() - foot.size(), foot.size(), foot) == 0,
	    "table without its head or its foot");
	return table.substr(head.size(), table.size() - head.size() - foot.size());
}

void
CheckRow(const std::string &coloured, const std::string &name,
    const std::string &image)
{
	std::string out = StripColours(coloured);
	Layout l = LayoutOf(image);
	std::string start = RowStart(name);
	Require(out.compare(0, start.size(), start) == 0, "row does not start with the name");
	if (!l.valid) {
		const char *msg = image.size() < 16 ? " Couldn't read header |\n" :
		    " Invalid header       |\n";
		Require(out == start + msg, "wrong error row");
		return;
	}
	// Columns 0 to 54 and a line end: this keeps the indexing and the substr below in range.
	Require(out.size() >= 55 + 1, "row too short");
	for (size_t pos : { 0u, 31u, 35u, 40u, 47u, 54u })
		Require(out[pos] == '|', "row columns out of place");
	std::string notes = out.substr(55);
	Require(!notes.empty() && notes.back() == '\n', "row without a line end");
	notes.pop_back();
	Require(notes.find('\n') == std::string::npos, "more than one line");

	/* The notes that must be there, in their order. */
	bool too_short = image.size() < l.expected;
	std::string want;
	if (l.rom == 0)
		want += "[Invalid ROM size]";
	if (too_short)
		want += "[File is too short]";
	else if (image.size() > l.expected)
		want += "[File is too long]";
	// Unlike in CutDue, the file must be whole and a trainer does not matter. The percentage is
	// rounded down: 8192 equal positions give 50, 16383 give 99.
	if (!too_short && l.rom == 2) {
		int eq = EqualPositions(image, l);
		if (eq >= 8192)
			want += "[" + std::to_string(eq * 100 / 16384) + " percent doubled]";
	}
	Require(notes == (want.empty() ? "" : " " + want), "wrong notes");
}

void
CheckDerived(const std::string &stem, const std::string &image)
{
	Layout l = LayoutOf(image);
	std::string hdr = ReadFile(stem + ".hdr"), prm = ReadFile(stem + ".prm");
	std::string prg = ReadFile(stem + ".prg"), chr = ReadFile(stem + ".chr");
	std::string cut = ReadFile(stem + ".cut");
	if (!l.valid) {
		for (const std::string *f : { &hdr, &prm, &prg, &chr, &cut })
			Require(*f == kMissing, "derived file for an invalid image");
		return;
	}
	Require(hdr == image.substr(0, 16), "header copy differs");
	Require(prm.size() == 71 && prm.back() == '\x1a', "bad .prm");

	size_t rom = (size_t)l.rom * 16384, vrom = (size_t)l.vrom * 8192;
	size_t at = 16 + l.trainer;
	bool trainer_whole = image.size() >= at;
	// substr throws when it starts past the end, hence the test for a whole trainer.
	std::string have = trainer_whole ? image.substr(at) : "";
	// A file that ends just where its ROM section starts is due an empty .prg, not a missing one.
	if (!trainer_whole || rom == 0)
		Require(prg == kMissing, ".prg where no ROM section starts");
	else
		Require(prg == have.substr(0, rom), ".prg differs");
	// VROM starts only after a complete ROM section; this also keeps substr(rom, vrom) from
	// throwing.
	if (!trainer_whole || vrom == 0 || have.size() < rom)
		Require(chr == kMissing, ".chr where no VROM section starts");
	else
		Require(chr == have.substr(rom, vrom), ".chr differs");
	size_t total = (prg == kMissing ? 0 : prg.size()) +
	    (chr == kMissing ? 0 : chr.size());
	Require(total + 16 <= image.size(), "sections hold more than the input");

	if (CutDue(image, l)) {
		Require(cut == CutOf(image), ".cut differs");
	} else {
		Require(cut == kMissing, ".cut that was not due");
	}
}

static const char *const kFixtures[] = { "a.nes", "b.nes", "c.nes", "d" };

static std::string
Fixture(int i)
{
	// The explicit length keeps the NUL in the seventh byte, which a plain C string would end at.
	std::string h("NES\x1a\x02\x01\x00", 7);
	h.resize(16, '\0');
	std::string bank(16384, '\0');
	for (size_t j = 0; j < bank.size(); j++)
		bank[j] = (char)(j * 31 + (size_t)i);
	std::string vrom(8192, 'v');
	switch (i) {
	case 0:
		return h + bank + bank + vrom;		/* doubled */
	case 1:
		// Bit 0x04 announces the 512-byte trainer. The banks are doubled here too, but the trainer
		// means that no .cut is due.
		h[6] = 0x14;
		return h + std::string(512, 't') + bank + bank + vrom;
	case 2:
		return h + bank;			/* short */
	default:
		h[4] = 0;
		// The header promises 16 + 8192 = 8208 bytes, and the "x" makes it 8209.
		return h + vrom + "x";			/* no ROM, too long */
	}
}

void
WriteFixtures()
{
	for (int i = 0; i < 4; i++)
		WriteFile(kFixtures[i], Fixture(i));
}

void
RestoreFixtures()
{
	/* Drop whatever the run created, so that the directory stays small. */
	DIR *d = opendir(".");
	if (d != nullptr) {
		// Passes over "." and ".." alone: a name such as ".prm" goes too.
		for (struct dirent *e; (e = readdir(d)) != nullptr;)
			if (e->d_name[0] != '.' || (e->d_name[1] != '\0' &&
			    strcmp(e->d_name, "..") != 0))
				unlink(e->d_name);
		closedir(d);
	}
	// The fixtures were removed with the rest, so any change the run made to them is undone.
	WriteFixtures();
}

void
CheckOptionMessages(const std::string &err, const std::vector<std::string> &args)
{
	std::string want;
	for (size_t i = 1; i < args.size(); i++) {
		if (args[i].empty() || args[i][0] != '-')
			continue;
		// One message for each unknown letter, repeats included: "-axz" gives one for x, then one
		// for z. A lone "-" gives none.
		for (size_t j = 1; j < args[i].size(); j++)
			if (strchr("acdhp", args[i][j]) == nullptr)
				want += "cartlog: Unknown option -" + std::string(1, args[i][j]) + "\n";
	}
	Require(err == want, "wrong option messages");
}

void
CheckTable(const std::string &out, const std::vector<std::string> &args)
{
	/* Colours never touch the lines or the names compared here, and the
	 * names may hold escape bytes of their own: nothing is stripped. */
	const std::string head = kHead;
	Require(out.compare(0, head.size(), head) == 0, "table head missing");
	size_t at = head.size();
	for (size_t i = 1; i < args.size(); i++) {
		// Options may stand anywhere among the names. An empty argument counts as a name and must
		// have its row.
		if (!args[i].empty() && args[i][0] == '-')
			continue;
		std::string start = RowStart(args[i]);
		Require(out.compare(at, start.size(), start) == 0, "row missing or out of order");
		// Searching past the row's start keeps a line end inside the name from being taken for the
		// row's own.
		size_t end = out.find('\n', at + start.size());
		Require(end != std::string::npos, "row without a line end");
		at = end + 1;
	}
	Require(out.substr(at) == kBorder, "bottom border missing");
}
