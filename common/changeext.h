// Derived file names: the input's name with another extension.
#pragma once

#include <stddef.h>

// Replaces the extension of the last path component of name (a buffer of
// size bytes) with ext, which includes its dot, or appends ext when that
// component has no dot.  Returns name, or NULL (name unchanged) when the
// result would not fit.
char *ChangeExt(char *name, size_t size, const char *ext);

// Copies name into buf (size bytes) and changes its extension to ext.
// Returns buf, or NULL when the result would not fit.
char *DeriveName(char *buf, size_t size, const char *name, const char *ext);
