// The whole-file buffered stream: opening reads the entire file into one buffer, reads, writes and seeks
// work on that buffer, and closing writes the buffer back when a write changed it.
//
// Every operation answers 0 on success or one of the codes below; a refused call leaves the stream as it
// was. Counts are in and out: on return they hold the bytes actually moved. The buffer comes from MainHeap,
// 64-byte aligned, its capacity a multiple of 4096 strictly greater than the length it was sized for; bytes
// of the buffer that no file byte or write filled are zero, so a file that grows past its old end (a write
// after a seek beyond the size, a larger SetSize) gets zeros there, never stale heap bytes.
//
// Files go through the game file class (foundation/ctgfile.h), so paths stay below the disc's root. Writing
// back needs a device that takes writes: on the read-only disc a flush answers -50 and the stream stays
// dirty, and Close reports that code (the buffer is released all the same). The stream is used by one
// thread at a time.
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"

class FileStream {
public:
    static constexpr s32 kOk             = 0;
    static constexpr s32 kDeleteFailed   = -39;
    static constexpr s32 kNoSuchFile     = -40;   // the file to delete does not exist
    static constexpr s32 kCreateFailed   = -42;
    static constexpr s32 kFileExists     = -43;   // the file to create already exists
    static constexpr s32 kNotOpened      = -45;   // write or set size without Open
    static constexpr s32 kGrowFailed     = -46;   // the buffer could not grow: the write was cut
    static constexpr s32 kAlreadyOpen    = -47;
    static constexpr s32 kShortRead      = -48;
    static constexpr s32 kNotOpen        = -49;
    static constexpr s32 kBadRequest     = -50;   // bad position or length; the file failed to open, fit or flush

    static constexpr u32 kGrowStep       = 4096;
    static constexpr u32 kBufferAlign    = 64;
    static constexpr u32 kMaxBytes       = 0x7FFFF000u;   // the largest image: positions are signed 32-bit

    FileStream();
    virtual ~FileStream();                         // closes the stream when it is open
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    s32         Open(const char* path);
    s32         Create(const char* path);
    s32         Delete(const char* path);
    s32         Close();                           // the flush's code when a flush was due
    s32         Flush();
    s32         Read(void* destination, u32& count);
    s32         Write(const void* source, u32& count);
    s32         Seek(s32 position);                // may lie beyond the size
    s32         GetSize(u32& out) const;
    s32         SetSize(s32 size);                 // size and position become size; dirty is kept
    s32         IsOpen() const;                    // 1 when the file image is in memory
    s32         GetPath(FixedString& out) const;
    void        SetPath(const char* path);

    u32         GetCapacity() const { return mCapacity; }
    s32         GetPosition() const { return mPosition; }
    bool        IsDirty() const { return mDirty; }

private:
    bool        Grow(u32 length);                  // the capacity holds length bytes; false when out of memory
    static u32  CapacityFor(u32 length);           // the next multiple of 4096 above length

    FixedString mPath;                             // over mPathText
    char        mPathText[kPathCapacity];
    bool        mOpened;
    bool        mDirty;
    u8*         mBuffer;
    u32         mCapacity;
    s32         mPosition;
    u32         mSize;
};
