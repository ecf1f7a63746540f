/*
 * Builds cartridge images in memory from an ImageDesc and takes images apart again, so tests can
 * compare the tool's output with bytes worked out separately. MakeImage lays down header, trainer,
 * ROM and VROM, then applies Equal and last Delta, so cutting or padding acts on the finished
 * image. The part functions read the bank counts and trainer bit back from the header bytes and
 * stop where the image ends.
 */
#include "tools/imagegen.h"

#include <stdio.h>

static const long BankSize = 16384;
static const long VbankSize = 8192;
static const long TrainerSize = 512;

ImageDesc
Desc(int rom, int vrom, int flags, long delta, int equal)
{
	ImageDesc s;
	s.Rom = rom;
	s.Vrom = vrom;
	s.Flags = flags;
	s.Delta = delta;
	s.Equal = equal;
	return s;
}

std::string
MakeImage(const ImageDesc &desc)
{
	std::string img = desc.Magic.substr(0, 4);
	// A short Magic is padded with zeros, which keeps the bank counts at bytes 4 and 5.
	img.resize(4, '\0');
	img += (char)desc.Rom;
	img += (char)desc.Vrom;
	img += (char)desc.Flags;
	for (int i = 0; i < 9; i++)
		img += (char)(0xa0 + i);	// bytes 7 to 15 must travel unchanged
	img.append(desc.Flags & 4 ? TrainerSize : 0, '\x77');

	uint32_t x = desc.Seed * 2654435761u + 12345;
	long sections = desc.Rom * BankSize + desc.Vrom * VbankSize;
	size_t start = img.size();
	for (long i = 0; i < sections; i++) {
		x = x * 1103515245u + 12345;
		img += (char)(x >> 16);
	}
	if (desc.Equal >= 0 && desc.Rom == 2) {
		/* Bank two is bank one with the first 16384 - Equal bytes changed. */
		for (size_t i = 0; i < (size_t)BankSize; i++) {
			char c = img[start + i];
			img[start + BankSize + i] = i < (size_t)(BankSize - desc.Equal) ?
			    (char)(c ^ 0x5a) : c;
		}
		// Needs Equal above 0: otherwise the last bytes must differ, and zeroing both would add an
		// equal position.
		if (desc.ZeroEnd && desc.Equal > 0)
			img[start + BankSize - 1] = img[start + 2 * BankSize - 1] = '\0';
	}
	// Delta must not take off more bytes than the image has.
	if (desc.Delta < 0)
		img.resize(img.size() - (size_t)-desc.Delta);
	for (long i = 0; i < desc.Delta; i++)
		img += (char)(0xe0 + i % 16);
	return img;
}

int
SaveImage(const std::string &path, const ImageDesc &desc)
{
	std::string img = MakeImage(desc);
	FILE *f = fopen(path.c_str(), "wb");
	if (f == NULL || fwrite(img.data(), 1, img.size(), f) != img.size() ||
	    fclose(f) != 0) {
		perror(path.c_str());
		return -1;
	}
	return 0;
}

std::string
HeaderOf(const std::string &image)
{
	return image.substr(0, 16);
}

/* Header byte i, or 0 where the image is shorter. */
static unsigned
Byte(const std::string &image, size_t i)
{
	return i < image.size() ? (unsigned char)image[i] : 0;
}

size_t
TrainerOf(const std::string &image)
{
	return Byte(image, 6) & 4 ? TrainerSize : 0;
}

/* Up to n bytes from pos, or fewer where the image ends. */
static std::string
Part(const std::string &image, size_t pos, size_t n)
{
	return pos < image.size() ? image.substr(pos, n) : "";
}

std::string
RomOf(const std::string &image)
{
	return Part(image, 16 + TrainerOf(image), Byte(image, 4) * BankSize);
}

std::string
VromOf(const std::string &image)
{
	return Part(image, 16 + TrainerOf(image) + Byte(image, 4) * BankSize,
	    Byte(image, 5) * VbankSize);
}

std::string
CutOf(const std::string &image)
{
	std::string hdr = HeaderOf(image);
	if (hdr.size() > 4)
		hdr[4] = 1;
	// Bank two starts BankSize into the ROM; if the image ends before it, that part is empty.
	return hdr + Part(RomOf(image), BankSize, BankSize) + VromOf(image);
}
