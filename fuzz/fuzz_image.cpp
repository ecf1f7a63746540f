// The whole per-image path on the fuzzer's bytes: header, scan with every
// option on, the derived files and the row, checked against what must hold.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "cli/listing.h"
#include "common/options.h"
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

	UseANSI = size > 7 && (data[7] & 1);
	CheckSize = CheckDouble = WriteHeader = WritePRM = 1;
	std::string out = Capture([](FILE *f) { ListFile(f, "img.nes"); });

	Require(ReadFile("img.nes") == image, "the input changed");
	CheckRow(out, "img.nes", image);
	CheckDerived("img", image);
	return 0;
}
