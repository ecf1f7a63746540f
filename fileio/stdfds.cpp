#include "fileio/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

void
GuardStandardDescriptors(void)
{
#ifndef _WIN32
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		/* The lowest free descriptor is fd itself: those below it
		 * are open by now. */
		int null = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
		if (null >= 0 && null != fd)
			(void)close(null);
	}
#endif
}
