// Writes a synthetic collection shaped like a real one, for the benchmark:
// about a fifth 16 kB + 8 kB images, a quarter 32 kB + 8 kB of which a
// third have doubled banks, the rest 128 kB to 512 kB of ROM with and
// without VROM; one in 25 has bytes past its sections, as older dumps
// often do.  Also writes big.nes (255 + 255 banks, about 6 MB) and
// small.nes (16 kB + 8 kB) for the memory comparison.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tools/imagegen.h"

int
main(int argc, char *argv[])
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s directory count\n", argv[0]);
		return 2;
	}
	std::string dir = argv[1];
	int count = atoi(argv[2]);
	uint32_t x = 1;
	for (int i = 0; i < count; i++) {
		x = x * 1664525u + 1013904223u;
		ImageDesc s;
		s.Seed = x;
		s.Flags = (int)((x >> 8) & 0xf3);	// no trainers
		int kind = i % 20;
		if (kind < 4) {
			s.Rom = 1;
			s.Vrom = 1;
		} else if (kind < 9) {
			s.Rom = 2;
			s.Vrom = 1;
			if (i % 3 == 0)
				s.Equal = 16384 - (int)(x >> 20) % 4000;
		} else {
			static const int roms[] = { 8, 16, 32 };
			static const int vroms[] = { 0, 0, 4, 8, 16 };
			s.Rom = roms[(x >> 12) % 3];
			s.Vrom = vroms[(x >> 16) % 5];
		}
		if (i % 25 == 12)
			s.Delta = 128;
		char name[32];
		snprintf(name, sizeof name, "/g%04d.nes", i);
		if (SaveImage(dir + name, s) != 0)
			return 1;
	}
	ImageDesc big;
	big.Rom = 255;
	big.Vrom = 255;
	ImageDesc small;
	if (SaveImage(dir + "/big.nes", big) != 0 || SaveImage(dir + "/small.nes", small) != 0)
		return 1;
	return 0;
}
