/*
 * Swaps or appends a name's extension in place; DeriveName works on a copy, leaving the input's
 * name intact.
 */
#include "common/changeext.h"

#include <string.h>

static int
IsSeparator(char c)
{
#ifdef _WIN32
	return c == '/' || c == '\\' || c == ':';
#else
	return c == '/';
#endif
}

char *
ChangeExt(char *name, size_t size, const char *ext)
{
	size_t len = strlen(name);
	size_t base = len;	/* where the last path component starts */
	size_t cut = len;	/* where the extension starts, or the end */

	while (base > 0 && !IsSeparator(name[base - 1]))
		base--;
	// Stopping at base spares dots in directories: dir.x/rom with .prm becomes dir.x/rom.prm.
	for (size_t i = len; i > base; i--) {
		if (name[i - 1] == '.') {
			cut = i - 1;
			break;
		}
	}
	size_t extlen = strlen(ext);
	// The 1 is for the NUL.
	if (cut + extlen + 1 > size)
		return NULL;
	memcpy(name + cut, ext, extlen + 1);
	return name;
}

char *
DeriveName(char *buf, size_t size, const char *name, const char *ext)
{
	size_t len = strlen(name);

	if (len + 1 > size)
		return NULL;
	memcpy(buf, name, len + 1);
	return ChangeExt(buf, size, ext);
}
