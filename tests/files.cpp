#include "tests/files.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fstream>
#include <sstream>
#include <vector>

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

bool
MakeDir(const std::string &path)
{
#ifdef _WIN32
	return _mkdir(path.c_str()) == 0;
#else
	return mkdir(path.c_str(), 0777) == 0;
#endif
}

#ifdef _WIN32
std::string
NewScratchDir(const char *prefix)
{
	char base[MAX_PATH];
	GetTempPathA(sizeof base, base);
	for (int i = 0;; i++) {
		std::string p = std::string(base) + prefix +
		    std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i);
		if (_mkdir(p.c_str()) == 0)
			return p;
		if (errno != EEXIST)
			abort();
	}
}
#else
std::string
NewScratchDir(const char *prefix)
{
	const char *base = getenv("TMPDIR");
	std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" +
	    prefix + "XXXXXX";
	std::vector<char> buf(tmpl.begin(), tmpl.end());
	buf.push_back('\0');
	if (mkdtemp(buf.data()) == nullptr)
		abort();
	return buf.data();
}
#endif

std::string
Capture(const std::function<void(FILE *)> &print, bool closes)
{
	std::string dir = NewScratchDir("cartlog-capture-");
	std::string path = dir + "/capture", got = "<no scratch file>";
	FILE *f = fopen(path.c_str(), "wb");
	if (f != nullptr) {
		print(f);
		if (!closes)
			fclose(f);
		got = ReadFile(path);
		remove(path.c_str());
	}
#ifdef _WIN32
	_rmdir(dir.c_str());
#else
	rmdir(dir.c_str());
#endif
	return got;
}

std::string
PrmFile(const std::string &line1)
{
	return line1 + "\r\n1234567890123456789012345678901234\r\n\x1a";
}
