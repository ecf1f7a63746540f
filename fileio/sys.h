// What the file layer's system calls share: flags of open(2) that not every
// system has, and how much one call is asked to move.
#pragma once

#include <fcntl.h>
#include <stddef.h>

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

// Of n bytes to move, how many one system call is asked for: all of them,
// up to a gigabyte, which every system takes at once.
inline size_t
OneCall(long long n)
{
	return n < (1LL << 30) ? (size_t)n : (size_t)1 << 30;
}
