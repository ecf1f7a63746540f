// Writes a handful of small sample images into a directory, for trying the
// tool out: a plain one, a doubled one, one with a trainer, a short one,
// a padded one and one with no ROM banks.
#include <stdio.h>

#include <string>

#include "tools/imagegen.h"

int
main(int argc, char *argv[])
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s directory\n", argv[0]);
		return 2;
	}
	const struct {
		const char *name;
		ImageDesc desc;
	} samples[] = {
		{ "plain.nes", Desc(2, 1, 0x01) },
		{ "doubled.nes", Desc(2, 1, 0x10, 0, 15000) },
		{ "trainer.nes", Desc(1, 1, 0x46) },
		{ "short.nes", Desc(8, 0, 0x20, -4000) },
		{ "padded.nes", Desc(1, 2, 0x30, 128) },
		{ "norom.nes", Desc(0, 1, 0x00) },
	};
	for (const auto &s : samples)
		if (SaveImage(std::string(argv[1]) + "/" + s.name, s.desc) != 0)
			return 1;
	return 0;
}
