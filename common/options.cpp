/*
 * Holds the shared option flags and counter, all zero at start.
 */
#include "common/options.h"

int16_t UseANSI;
int16_t WriteHeader;
int16_t CheckSize;
int16_t WritePRM;
int16_t CheckDouble;

int16_t SuspCount;
