// Path helpers over zero-terminated strings.
//
// Paths use "/" as the separator: every helper that names a result first turns backslashes into "/"
// ("normalised"). ":" ends a drive or device prefix. Nothing allocates. Each helper that writes a result
// takes the destination's capacity in bytes (terminator included) and cuts a result that does not fit;
// destination and source may be the same array.
#pragma once

#include "base/e_types.h"

constexpr u32 kPathCollapseBytes = 260;    // dot collapsing works on paths shorter than this; longer are cut

void EPathToSlashes(char* path);                                                    // in place
void EPathToBackslashes(char* path);                                                // in place
void EPathMakeSafe(char* text);            // in place: each of " # * / : < > ? \ | becomes "_"

void EPathAsDirectory(char* destination, u32 capacity, const char* source);         // "/" appended unless empty or there
void EPathStripDrive(char* destination, u32 capacity, const char* source);          // drops "X:" at the start
// Drops a final "/" except from "/" alone and a drive root (letter, ":", "/").
void EPathStripTrailingSlash(char* destination, u32 capacity, const char* source);
void EPathFileName(char* destination, u32 capacity, const char* source);            // after the last "/", else ":"
void EPathBaseName(char* destination, u32 capacity, const char* source);            // file name less its extension
void EPathDirectory(char* destination, u32 capacity, const char* source);           // through the last "/" or ":", else "./"
void EPathExtension(char* destination, u32 capacity, const char* source);           // after the last "." of the file name
// Resolves "." and ".." segments: 'a/b/../c' gives 'a/c', 'a/./b' gives "a/b". A path starting with "../"
// gives "", and a name that starts with "." right after a separator loses both ('a/.b' gives "ab").
void EPathCollapseDots(char* destination, u32 capacity, const char* source);
