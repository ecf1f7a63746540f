// What the system tells of an open file: which file it is, whatever name
// reached it, its kind and its length.
#pragma once

// A file's identity: the same for every name and descriptor that lead to it.
struct FileId {
	unsigned long long Dev;
	unsigned long long Ino;
};

// What one look at an open file tells.
struct FileFacts {
	int Known;	// Id holds its identity
	int Regular;	// a regular file, whose length Size says
	long long Size;
	FileId Id;
};

// Looks at the file open as fd, with one fstat.  Returns 0, or -1 (facts
// all 0) when the system cannot say.
int LookAt(int fd, FileFacts *facts);

// Tells whether a and b are the same file: the device and the inode both.
int SameFile(const FileId *a, const FileId *b);
