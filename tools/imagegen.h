// Test images made from a readable description instead of checked-in bytes.
#pragma once

#include <stdint.h>

#include <string>

struct ImageDesc {
	int Rom = 1;			// ROM banks in the header
	int Vrom = 1;			// VROM banks in the header
	int Flags = 0;			// header byte 6; bit 2 adds a trainer
	long Delta = 0;			// bytes added to (or cut from) the end
	int Equal = -1;			// for two ROM banks: equal positions
	std::string Magic = std::string("NES\x1a", 4);
	uint32_t Seed = 1;		// varies the section bytes
};

// The bytes of the image that desc describes.  The trainer holds 0x77,
// the sections pseudo-random bytes; with Equal set, the second ROM bank
// agrees with the first at exactly Equal positions.
std::string MakeImage(const ImageDesc &desc);

// Writes the image that desc describes to path.  Returns 0, or -1 after
// saying why on standard error.
int SaveImage(const std::string &path, const ImageDesc &desc);

// Sections of an image laid out by MakeImage, before Delta is applied.
std::string HeaderOf(const std::string &image);
std::string RomOf(const ImageDesc &desc, const std::string &image);
std::string VromOf(const ImageDesc &desc, const std::string &image);
