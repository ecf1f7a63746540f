// Writes a handful of small sample images into a directory, for trying the
// tool out: a plain one, a doubled one, one with a trainer, a short one,
// a padded one and one with no ROM banks.
//   mksamples [--collection] DIRECTORY
// --collection adds what a real collection has beside them, for the
// README's recipes: names in upper and mixed case, a folder below, images
// whose second bank is a true copy of their first (one in upper case, one
// with a trainer), and a set of images without VROM in a folder of their
// own (novrom/).
#include <errno.h>
#include <stdio.h>

#include <string>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "tools/imagegen.h"

namespace {

// Makes the folder path, which may be there already.  Returns 0, or -1.
int
MakeFolder(const std::string &path)
{
#ifdef _WIN32
	int r = _mkdir(path.c_str());
#else
	int r = mkdir(path.c_str(), 0777);
#endif
	return r == 0 || errno == EEXIST ? 0 : -1;
}

}  // namespace

int
main(int argc, char *argv[])
{
	const bool collection = argc == 3 && std::string(argv[1]) == "--collection";
	if (argc != 2 && !collection) {
		fprintf(stderr, "usage: %s [--collection] directory\n", argv[0]);
		return 2;
	}
	const std::string dir = argv[argc - 1];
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
		if (SaveImage(dir + "/" + s.name, s.desc) != 0)
			return 1;
	if (!collection)
		return 0;
	const struct {
		const char *name;
		ImageDesc desc;
	} more[] = {
		{ "copy.nes", Desc(2, 1, 0x00, 0, 16384) },
		{ "COPY2.NES", Desc(2, 1, 0x00, 0, 16384) },
		{ "trainedcopy.nes", Desc(2, 1, 0x04, 0, 16384) },
		{ "GAME.NES", Desc(1, 1, 0x01) },
		{ "Mixed.Nes", Desc(2, 0, 0x10) },
		{ "sub/Deep.NES", Desc(1, 1, 0x20) },
		{ "novrom/first.nes", Desc(2, 0, 0x00) },
		{ "novrom/second.nes", Desc(8, 0, 0x10) },
	};
	for (const auto &s : more) {
		const std::string path = dir + "/" + s.name;
		const size_t slash = path.rfind('/');
		if (MakeFolder(path.substr(0, slash)) != 0 || SaveImage(path, s.desc) != 0)
			return 1;
	}
	return 0;
}
