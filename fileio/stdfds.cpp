#include "fileio/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int
GuardStandardDescriptors(void)
{
	int lost = 0;

#ifndef _WIN32
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		int null = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
		/* Below fd only one that could not be guarded is free: the
		 * null device lands there, and is moved up to fd. */
		if (null >= 0 && null != fd) {
			int moved = dup2(null, fd);
			(void)close(null);
			null = moved;
		}
		if (null != fd)
			lost |= 1 << fd;
	}
#endif
	return lost;
}
