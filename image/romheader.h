// The 16-byte header of a .NES image and its copy on disk.
#pragma once

struct InFile;

enum {
	RomBankSize = 16384,	// bytes in one ROM bank
	VromBankSize = 8192,	// bytes in one VROM bank
	TrainerSize = 512,	// bytes of the optional trainer
	HeaderSize = 16,	// bytes of the header
};

// Bits of RomHeader::Flags.
enum {
	FlagVertical = 0x01,	// vertical mirroring (horizontal when clear)
	FlagBattery = 0x02,	// battery-backed RAM
	FlagTrainer = 0x04,	// a trainer follows the header
};

// The header as it lies in the file: raw bytes, no byte-order questions.
struct RomHeader {
	unsigned char Magic[4];	// 'N', 'E', 'S', 0x1A
	unsigned char ROMBanks;	// 16 kB ROM banks
	unsigned char VROMBanks;	// 8 kB VROM banks
	unsigned char Flags;	// FlagVertical, FlagBattery, FlagTrainer, mapper
	unsigned char Rest[9];	// not interpreted, kept in every copy
};

static_assert(sizeof(RomHeader) == HeaderSize, "RomHeader must be 16 bytes");

// Reads the header from the start of in.  Returns 0 when all 16 bytes came.
int ReadHeader(InFile *in, RomHeader *h);

// Tells whether the header begins with "NES" and 0x1A.
int CheckMagic(const RomHeader *h);

// The mapper number, 0 to 15: the upper half of Flags.
unsigned Mapper(const RomHeader *h);

// Writes h to the input's name with its extension changed to .hdr, never
// over the input itself.  Returns 0 when all 16 bytes reached the file.
int WriteHeaderCopy(const RomHeader *h, InFile *in);
