// Process-wide option flags and the doubled-bank counter.
#pragma once

#include <stdint.h>

extern int16_t UseANSI;     // -a: colour error messages and notes
extern int16_t WriteHeader; // -h: write a .hdr copy of each header
extern int16_t CheckSize;   // -c: check each file's length against its header
extern int16_t WritePRM;    // -p: split each image into .prm, .prg and .chr
extern int16_t CheckDouble; // -d: look for 32 kB images with repeated banks

// Positions at which the two ROM banks of the last scanned image agree.
extern int16_t SuspCount;
