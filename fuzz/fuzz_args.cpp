// The option pass and the listing on fuzzer-chosen arguments, run over a
// few fixed images in a scratch directory.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "cli/listing.h"
#include "fuzz/checks.h"

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	EnterScratchDirectory();
	WriteFixtures();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	/* Arguments are separated by NUL bytes.  A '/' would let a name reach
	 * outside the scratch directory, so it becomes '_'. */
	std::vector<std::string> args = { "cartlog" };
	std::string cur;
	for (size_t i = 0; i < size && args.size() < 64; i++) {
		if (data[i] == 0) {
			args.push_back(cur);
			cur.clear();
		} else {
			cur += data[i] == '/' ? '_' : (char)data[i];
		}
	}
	args.push_back(cur);
	std::vector<char *> argv;
	for (auto &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	int argc = (int)args.size();

	int status = 0;
	std::string out;
	std::string err = Capture([&](FILE *e) {
		/* Listing closes its output itself. */
		out = Capture([&](FILE *o) {
			status = Listing(argc, argv.data(), o, e);
		}, true);
	});

	Require(status == 0, "the listing failed on a scratch file");
	CheckOptionMessages(err, args);
	CheckTable(out, args);
	RestoreFixtures();
	return 0;
}
