#include "tests/files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

std::string
ReadFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	if (!f)
		return "<missing>";
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

void
WriteFile(const std::string &path, const std::string &bytes)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f.write(bytes.data(), (std::streamsize)bytes.size());
}

bool
Exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}
