// Flags of open(2) that not every system has, as no-ops where it lacks them.
#pragma once

#include <fcntl.h>

#ifndef O_BINARY
#define O_BINARY 0	// only Windows tells text from binary files
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0	// Windows hands no descriptor on unless asked
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0	// Windows has no fifos to wait on
#endif
