/*
 * Picks the expected bytes by extension; one that matches no test gets the cut image.
 */
#include "tests/e2e.h"

#include "tools/imagegen.h"

std::string
DerivedBytes(const std::string &img, const std::string &ext)
{
	if (ext == ".hdr")
		return HeaderOf(img);
	if (ext == ".prm")
		return kPrm0;
	if (ext == ".prg")
		return RomOf(img);
	if (ext == ".chr")
		return VromOf(img);
	return CutOf(img);
}
