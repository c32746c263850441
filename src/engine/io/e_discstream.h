// Streams over files of the game disc and of the development host.
//
// EDiscStream reads a disc file through the console's DVD interface. The drive only reads whole blocks, so
// the stream keeps a 4096-byte buffer filled from 2048-aligned positions, with lengths that are multiples
// of 32; small sequential reads and seeks inside the buffer cost no drive access. It is read-only, and a
// read never delivers bytes past the file's size. Drive errors are not reported here: the disc monitor
// deals with them.
//
// EHostStream would read and write files through the development host's file service. This system carries
// no such service: every call of it fails, so the host opener never yields a stream and every write-mode
// open through the file system answers null. The stream class is kept so that the opener table and its
// selection rules stay complete.
#pragma once

#include "io/e_stream.h"
#include "sdk_dvd.h"

class EDiscStream : public EStream {
public:
    static constexpr u32 kBufferBytes = 4096;
    static constexpr u32 kBlockAlign  = 2048;

    // The disc opener's factory: the stream, or null when the disc has no such file.
    static EStream* Open(u32 unused, const char* path, const char* mode, u32 device, u32 variant, u32 extra);

    ~EDiscStream() override;
    void  Close() override;
    u32   Read(void* buffer, u32 count) override;
    u32   Write(const void* buffer, u32 count) override;
    u32   Seek(s32 offset, s32 whence) override;
    u32   Tell() override { return mPosition; }
    void* GetHandle() override { return &mFile; }

private:
    EDiscStream();
    void  Refill();

    DVDFileInfo mFile;
    bool        mFileOpen;
    u32         mPosition;
    u8*         mBuffer;          // kBufferBytes from MainHeap, aligned to kBlockAlign
    u32         mBufferOffset;    // where mPosition lies inside the buffer
    u32         mRefill;          // 1: the buffer must be read before use
};

// The development host's file service: files in the host folder the host program names; where it names
// none the service is absent and every operation answers -1.
namespace EHostFile {
s32 Init();
s32 Open(const char* name, bool write);
s32 Create(const char* name);
s32 Close(s32 handle);
s32 Read(s32 handle, void* buffer, u32 length);
s32 Write(s32 handle, const void* buffer, u32 length);
s32 Seek(s32 handle, s32 offset, s32 whence);
s32 Rename(const char* from, const char* to);   // 0, or -1 (a file already under `to` is replaced)
} // namespace EHostFile

class EHostStream : public EStream {
public:
    static constexpr u32 kBufferBytes = 2048;

    // The host opener's factory: the stream, or null when the host file cannot be opened or created. A
    // mode with 'w' empties the file; one with 'a' keeps it and starts at its end; any other reads it.
    static EStream* Open(u32 unused, const char* path, const char* mode, u32 device, u32 variant, u32 extra);

    ~EHostStream() override;
    void  Close() override;
    u32   Read(void* buffer, u32 count) override;   // 0 when the end of the file stops the read early
    u32   Write(const void* buffer, u32 count) override;
    u32   Seek(s32 offset, s32 whence) override;
    u32   Tell() override { return mPosition; }
    void* GetHandle() override { return reinterpret_cast<void*>(intptr_t(mHandle)); }

private:
    EHostStream();
    void  Refill();

    s32   mHandle;
    u32   mPosition;
    u8*   mBuffer;                // kBufferBytes from MainHeap, aligned to 32
    u32   mBufferOffset;
    u32   mRefill;
};
