// What the file layer's system calls share: flags of open(2) that not every
// system has, how much one call is asked to move, and the calls whose
// types differ between Windows and the rest.
#pragma once

#include <fcntl.h>
#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

// Linux moves bytes in the kernel: copy_file_range(2) between files, and
// sendfile(2) to the null device.  Every other system, and a Linux build
// with CARTLOG_PORTABLE, moves each of them through the block: macOS has
// neither call, and though FreeBSD has had copy_file_range(2) since 13.0,
// its sendfile(2) sends to sockets alone, and no BSD runs the suite here.
#if defined(__linux__) && !defined(CARTLOG_PORTABLE)
#define CARTLOG_KERNEL_MOVES 1
#endif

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

// Puts the descriptor fd at offset at.  Returns 0, or -1.
inline int
SeekTo(int fd, long long at)
{
#ifdef _WIN32
	return _lseeki64(fd, at, SEEK_SET) == at ? 0 : -1;
#else
	return lseek(fd, (off_t)at, SEEK_SET) == (off_t)at ? 0 : -1;
#endif
}

// One read(2) of up to n bytes, n as OneCall gives it.
inline long long
ReadSome(int fd, void *buf, size_t n)
{
#ifdef _WIN32
	return read(fd, buf, (unsigned)n);
#else
	return read(fd, buf, n);
#endif
}

// One write(2) of up to n bytes, n as OneCall gives it.
inline long long
WriteSome(int fd, const void *buf, size_t n)
{
#ifdef _WIN32
	return write(fd, buf, (unsigned)n);
#else
	return write(fd, buf, n);
#endif
}
