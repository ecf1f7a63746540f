// The whole per-image path on the fuzzer's bytes: header, scan with every
// option on, the derived files and the row, checked against what must hold.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "cli/listing.h"
#include "fuzz/checks.h"

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	EnterScratchDirectory();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string image((const char *)data, size);
	for (const char *ext : kDerivedExts)
		unlink((std::string("img") + ext).c_str());
	WriteFile("img.nes", image);

	/* A run of its own each time, as the tool makes one. */
	char prog[] = "cartlog", coloured[] = "-acdhp", plain[] = "-cdhp", name[] = "img.nes";
	char *argv[] = { prog, size > 7 && (data[7] & 1) ? coloured : plain, name, nullptr };
	int status = 0;
	std::string table;
	std::string err = Capture([&](FILE *e) {
		/* Listing closes the table's stream itself. */
		table = Capture([&](FILE *o) { status = Listing(3, argv, o, e); }, true);
	});
	Require(status == 0 && err.empty(), "the run failed");
	Require(ReadFile("img.nes") == image, "the input changed");
	CheckRow(TableRow(table), "img.nes", image);
	CheckDerived("img", image);
	return 0;
}
