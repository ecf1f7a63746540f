/*
 * Moves whole files between disk and strings, lists and makes directories, and captures what a
 * function prints to a stream. Capture ties the helpers together: it takes a directory from
 * NewScratchDir, lets the callback write a file there, reads it back with ReadFile and removes
 * both. Windows and POSIX get separate bodies where their directory calls differ.
 */
#include "tests/files.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

const char kMissing[] = "<missing>";

const char *const kDerivedExts[5] = { ".hdr", ".prm", ".prg", ".chr", ".cut" };

std::string
StemOf(const std::string &name)
{
	// Just the last dot counts: "a.b.nes" gives "a.b", and ".nes" gives an empty stem.
	size_t dot = name.rfind('.');
	return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string
ReadFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	if (!f)
		return kMissing;
	std::ostringstream s;
	// An empty file inserts nothing and sets failbit on s, yet str() still gives "", distinct from
	// kMissing.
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

#ifdef _WIN32
std::vector<std::string>
NamesIn(const std::string &dir)
{
	std::vector<std::string> names;
	// The length -1 makes n count the terminating null too.
	int n = MultiByteToWideChar(CP_UTF8, 0, (dir + "\\*").c_str(), -1, nullptr, 0);
	std::vector<wchar_t> wdir((size_t)n);
	MultiByteToWideChar(CP_UTF8, 0, (dir + "\\*").c_str(), -1, wdir.data(), n);
	WIN32_FIND_DATAW fd;
	HANDLE h = FindFirstFileW(wdir.data(), &fd);
	if (h == INVALID_HANDLE_VALUE)
		return names;
	do {
		// A UTF-16 unit takes at most three bytes in UTF-8, so four per unit leaves room.
		char name[4 * MAX_PATH];
		WideCharToMultiByte(CP_UTF8, 0, fd.cFileName, -1, name, sizeof name,
		    nullptr, nullptr);
		if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
			names.push_back(name);
	} while (FindNextFileW(h, &fd));
	FindClose(h);
	// The system promises no order, so sorting keeps comparisons stable.
	std::sort(names.begin(), names.end());
	return names;
}
#else
std::vector<std::string>
NamesIn(const std::string &dir)
{
	std::vector<std::string> names;
	DIR *d = opendir(dir.c_str());
	if (d == nullptr)
		return names;
	while (struct dirent *e = readdir(d))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
	closedir(d);
	std::sort(names.begin(), names.end());
	return names;
}
#endif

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
	// The process id separates parallel processes, i the directories within one; just a name
	// already taken moves on to the next.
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
	// mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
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
		// Closing flushes the buffered output, so it must come before ReadFile; a second close
		// would be undefined.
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
