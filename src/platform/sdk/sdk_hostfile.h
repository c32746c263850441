// The development host's file service: files the console program keeps on the machine it runs on, by
// name, in one host folder (the cards folder, beside the memory-card images).
//
// Contract a caller can rely on:
// - The service is absent until the host program gives it its folder (SubSetHostFileFolder): until then,
//   and after the folder is taken away, every operation answers -1.
// - A name never leaves the folder: an empty name, an absolute one ('/' or '\' first, or a drive such as
//   "c:"), one with an empty, "." or ".." segment, one of HOSTFILE_NAME_MAX characters or more, and one
//   whose last segment names a card image ("....card", "....card.tmp") is refused. Names are split at '/'
//   and '\'; every folder on the way must already exist inside the folder, and no segment may be a
//   symbolic link, so a link cannot lead out of it. Only regular files open.
// - HostFileOpen opens an existing file: for reading, or with `write` for reading and writing (its bytes
//   kept). HostFileCreate makes the file, or empties an existing one, for reading and writing.
// - HostFileRead and HostFileWrite move the file position and answer the bytes moved (a read answers
//   fewer at the end of the file), -1 on failure. HostFileSeek (whence 0 start, 1 current, 2 end) answers
//   the new position, -1 for a position before the start or past 0x7FFFFFFF.
// - Handles are small numbers from 0; a closed handle, or one never given, answers -1.
// - HostFileRename gives a regular file a new name inside the folder (both names checked as above), in
//   one step: a regular file already under the new name is replaced, and a reader sees either the old
//   file or the new one, never a part of each. A missing source, a source or target that is not a regular
//   file (a folder, a link) answers -1 and changes nothing.
#pragma once

#include <string>

#include "sdk_types.h"

constexpr u32 HOSTFILE_NAME_MAX = 256;
constexpr s32 HOSTFILE_MAX_OPEN = 16;

s32 HostFileInit(void);                                         // 0, or -1 while the service is absent
s32 HostFileOpen(const char* name, BOOL write);                 // a handle, or -1
s32 HostFileCreate(const char* name);                           // a handle, or -1
s32 HostFileClose(s32 handle);                                  // 0, or -1
s32 HostFileRead(s32 handle, void* buffer, u32 length);
s32 HostFileWrite(s32 handle, const void* buffer, u32 length);
s32 HostFileSeek(s32 handle, s32 offset, s32 whence);
s32 HostFileRename(const char* from, const char* to);            // 0, or -1

// Host side: the folder the service keeps its files in, made when it does not exist yet. An empty folder
// takes the service away (open handles are closed). The host entry point gives it the cards folder.
void SubSetHostFileFolder(const std::string& folder);
