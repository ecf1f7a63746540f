/*
 * Reads and writes the header as 16 raw bytes, so copies keep even those that nothing here
 * interprets.
 */
#include "image/romheader.h"

#include <string.h>

#include "fileio/derived.h"
#include "fileio/input.h"

int
ReadHeader(InFile *in, RomHeader *h)
{
	return ReadUpTo(in, h, HeaderSize) == HeaderSize ? 0 : -1;
}

int
CheckMagic(const RomHeader *h)
{
	return memcmp(h->Magic, "NES\x1a", 4) == 0;
}

unsigned
Mapper(const RomHeader *h)
{
	// Flags of 0x43 give mapper 4.
	return h->Flags >> 4;
}

int
WriteHeaderCopy(const RomHeader *h, InFile *in)
{
	OutFile out;

	CreateDerived(&out, ".hdr", in);
	WriteOut(&out, h, HeaderSize);
	return CloseOut(&out);
}
