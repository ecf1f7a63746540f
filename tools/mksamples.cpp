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
	struct {
		const char *name;
		int rom, vrom, flags;
		long delta;
		int equal;
	} samples[] = {
		{ "plain.nes", 2, 1, 0x01, 0, -1 },
		{ "doubled.nes", 2, 1, 0x10, 0, 15000 },
		{ "trainer.nes", 1, 1, 0x46, 0, -1 },
		{ "short.nes", 8, 0, 0x20, -4000, -1 },
		{ "padded.nes", 1, 2, 0x30, 128, -1 },
		{ "norom.nes", 0, 1, 0x00, 0, -1 },
	};
	for (const auto &s : samples) {
		ImageDesc desc;
		desc.Rom = s.rom;
		desc.Vrom = s.vrom;
		desc.Flags = s.flags;
		desc.Delta = s.delta;
		desc.Equal = s.equal;
		if (SaveImage(std::string(argv[1]) + "/" + s.name, desc) != 0)
			return 1;
	}
	return 0;
}
