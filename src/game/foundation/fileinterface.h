// The interface of every game file: raw reads and writes, positions, and the typed fields the game stores
// in its files (bytes, 32-bit words and floats most significant byte first, length-prefixed texts).
//
// `CtgFile` (foundation/ctgfile.h) is the one implementation; code that only reads and writes fields takes
// this interface. A file is used by one thread at a time.
#pragma once

#include "base/e_types.h"

class FileInterface {
public:
    virtual ~FileInterface() {}
    virtual u32         Read(void* buffer, u32 size) = 0;            // bytes read
    virtual u32         Write(const void* buffer, u32 size) = 0;     // bytes written
    virtual s32         Seek(u32 position) = 0;                      // from the start
    virtual u32         Tell() = 0;
    virtual u32         Size() = 0;
    virtual s32         SetLength(u32 length) = 0;
    virtual s32         Reserved8() = 0;
    virtual bool        ReadBlock(void* buffer, u32 size) = 0;
    virtual bool        WriteBlock(const void* buffer, u32 size) = 0;
    virtual bool        ReadU8(u8& value) = 0;
    virtual bool        WriteU8(u8 value) = 0;
    virtual bool        ReadU32(u32& value) = 0;
    virtual bool        WriteU32(u32 value) = 0;
    virtual bool        ReadFloat(f32& value) = 0;
    virtual bool        WriteFloat(f32 value) = 0;
    virtual bool        ReadString(char* buffer, u32 capacity) = 0;  // capacity counts the terminator
    virtual bool        WriteString(const char* text) = 0;
    virtual s32         Reserved19() = 0;
    virtual s32         Reserved20() = 0;
    virtual const char* GetName() const = 0;
};
