// Flags of open(2) that not every system has, as no-ops where it lacks them.
#pragma once

#include <fcntl.h>

#ifndef O_BINARY
#define O_BINARY 0	// only Windows tells text from binary files
#endif
#ifndef O_CLOEXEC
#ifdef _O_NOINHERIT
#define O_CLOEXEC _O_NOINHERIT	// Windows hands descriptors on unless told
#else
#define O_CLOEXEC 0
#endif
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0	// Windows has no fifos to wait on
#endif
