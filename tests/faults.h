// Runs of the tool under the suite's failure library, and what they must
// give: the same table and derived files as a sound run over a model, or a
// note in the row, whatever the fault.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/harness.h"
#include "tools/imagegen.h"

// The builds that a fault case is for: those that take the kernel's path
// (copy_file_range, and sendfile to the null device), those that move every
// byte through the block, or both.
enum FaultPath { AnyPath, KernelPath, BlockPath };

#ifdef CARTLOG_FAULTY_READS
// A run with the failure library loaded, and the rest of env given.
RunOptions WithFailureLibrary(const std::vector<std::string> &env = {});

// Runs cartlog with args in dir as RunCartlog does, with o, under the
// failure library with the rules faults, and fails the test, naming it,
// for each rule that struck no call: a rule that strikes nothing shows
// nothing.
RunResult RunUnderFaults(const std::string &dir, const std::vector<std::string> &args,
    const std::string &faults, RunOptions o = RunOptions());

// Images under names that make the failure library misbehave, each beside
// its model: the image whose row and derived files the misbehaving one must
// give, under the same name with its first letter changed to the model's.
struct Misbehaving {
	TempDir d;
	std::vector<std::string> bad, model;
	void Add(const std::string &name, const std::string &img,
	    const std::string &model_name, const std::string &model_img);
};

// Every kind of image failing at each edge: "E5016-P.nes", whose disk
// fails from byte 5016 on, beside "C5016-P.nes", the same image cut there.
void FailingDisk(Misbehaving *disk);

// Every kind of image on a file system that misbehaves as prefix asks
// ("S-P.nes"), beside the same image on a sound one ("M-P.nes").
void OddFileSystem(Misbehaving *fs, const std::string &prefix);

// The table with the name of each file row that begins with from begun
// with to instead, the model's first letter; the head is left alone.
std::string Renamed(std::string s, char from, char to);

// Runs opts over the misbehaving images under the failure library and over
// their models without it: the same table, the same derived files.
void ExpectWhatTheModelsGive(const Misbehaving &m, const char *opts, char to);

// One image under faults beside its model, in dir: bad, which the caller
// has made (a file, or a fifo with its feeder), and model, a file holding
// what the faults should leave of it, named like bad but for its first
// letter.  Runs opts over each, bad under the failure library with faults:
// status 0, the same table, the same derived files.  Returns the table of
// the run over the model.
std::string ExpectAsItsModel(const std::string &dir, const char *opts,
    const std::string &bad, const std::string &model, const std::string &faults);

// The options that walk an image, each on its own and together.
extern const char *const kScanOptions[6];

// One fault of the system under one run of the tool over G.nes: the
// notes of its row, and what each derived file then holds.
struct Fault {
	const char *what;
	const char *faults;	// FAULTS for the failure library
	ImageDesc desc;
	const char *opts;
	const char *before;	// G.hdr's bytes before the run, when not ""
	std::string notes;
	const char *derived;	// the derived files there after the run
	// What each derived file holds: as the image gives it unless named
	// here, with its bytes.
	std::vector<std::pair<std::string, std::string>> held;
	FaultPath path = AnyPath;	// the builds it is for
};

// Runs each case: the row, the derived files and their bytes as it says,
// the image untouched, every rule of its faults striking, and the run gone
// on to its end.  A case that this build cannot make fault is left out
// (LeftOutHere), and named.
void ExpectEachFault(const std::vector<Fault> &cases);
#endif

// Tells whether faults strike the kernel's copies, which only Linux's own
// path makes (copy_file_range, sendfile): a build that moves every byte
// through the block never makes them.
bool StrikesTheKernelPath(const std::string &faults);

// Tells whether this build leaves out the case what, of faults, for path:
// one for the kernel's path, or that StrikesTheKernelPath, where the tool
// never takes it; one for the block's where the kernel copies.  Where it
// does, the test's output names the case and says why.
bool LeftOutHere(const char *what, const std::string &faults, FaultPath path = AnyPath);
