#include "tests/e2e.h"

#include <gtest/gtest.h>

std::string
DerivedBytes(const std::string &img, const std::string &ext)
{
	if (ext == ".hdr")
		return HeaderOf(img);
	if (ext == ".prm") {
		/* Byte 6 holds the mirroring, the battery and the mapper, and
		 * the trainer's bit, which the .prm does not show. */
		if (((unsigned char)HeaderOf(img)[6] & 0xf3) != 0)
			ADD_FAILURE() << "DerivedBytes knows the .prm of mapper 0, horizontal, alone";
		return kPrm0;
	}
	if (ext == ".prg")
		return RomOf(img);
	if (ext == ".chr")
		return VromOf(img);
	if (ext == ".cut")
		return CutOf(img);
	ADD_FAILURE() << "DerivedBytes knows no derived file " << ext;
	return kMissing;
}

std::string
ColumnsOf(const ImageDesc &desc)
{
	if (desc.Flags == 0 && desc.Vrom == 1) {
		switch (desc.Rom) {
		case 1: return kCols16;
		case 2: return kCols32;
		case 16: return kCols256;
		}
	}
	ADD_FAILURE() << "no columns known for " << desc.Rom << " ROM and " << desc.Vrom <<
	    " VROM banks, flags " << desc.Flags;
	return "";
}
