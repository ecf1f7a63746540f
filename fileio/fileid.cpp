#include "fileio/fileid.h"

#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

int
LookAt(int fd, FileFacts *facts)
{
	struct stat st;

	memset(facts, 0, sizeof *facts);
	if (fstat(fd, &st) != 0)
		return -1;
	facts->Regular = S_ISREG(st.st_mode);
	facts->Size = (long long)st.st_size;
#ifdef _WIN32
	/* The C runtime's st_ino is always 0 here; the file system knows.  A
	 * console or a pipe has no identity. */
	BY_HANDLE_FILE_INFORMATION info;
	HANDLE h = (HANDLE)_get_osfhandle(fd);
	if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info)) {
		facts->Known = 1;
		facts->Id.Dev = info.dwVolumeSerialNumber;
		facts->Id.Ino = ((unsigned long long)info.nFileIndexHigh << 32) |
		    info.nFileIndexLow;
	}
#else
	facts->Known = 1;
	facts->Id.Dev = (unsigned long long)st.st_dev;
	facts->Id.Ino = (unsigned long long)st.st_ino;
#endif
	return 0;
}

int
SameFile(const FileId *a, const FileId *b)
{
	return a->Dev == b->Dev && a->Ino == b->Ino;
}
