// Test images made from a readable description instead of checked-in bytes,
// and the parts that the tool should take from them.
#pragma once

#include <stdint.h>

#include <string>

struct ImageDesc {
	int Rom = 1;			// ROM banks in the header
	int Vrom = 1;			// VROM banks in the header
	int Flags = 0;			// header byte 6; bit 2 adds a trainer
	long Delta = 0;			// bytes added to (or cut from) the end
	int Equal = -1;			// for two ROM banks: equal positions
	bool ZeroEnd = false;		// with Equal above 0: both banks end in
					// 0x00, the last of the equal positions
	std::string Magic = std::string("NES\x1a", 4);
	uint32_t Seed = 1;		// varies the section bytes
};

// A description in one line: banks, header byte 6, then what Delta and
// Equal say.
ImageDesc Desc(int rom, int vrom, int flags = 0, long delta = 0, int equal = -1);

// The bytes of the image that desc describes.  The trainer holds 0x77,
// the sections pseudo-random bytes; with Equal set, the second ROM bank
// agrees with the first at exactly Equal positions.
std::string MakeImage(const ImageDesc &desc);

// Writes the image that desc describes to path.  Returns 0, or -1 after
// saying why on standard error.
int SaveImage(const std::string &path, const ImageDesc &desc);

// The parts of an image as its header lays them out, each as far as the
// image's bytes go ("" where they end before it).
std::string HeaderOf(const std::string &image);
size_t TrainerOf(const std::string &image);	// 512 or 0, from byte 6
std::string RomOf(const std::string &image);
std::string VromOf(const std::string &image);

// The one-bank cut image of a doubled image: its header with one ROM bank,
// then the second bank and the VROM section, as far as the image goes.
std::string CutOf(const std::string &image);
