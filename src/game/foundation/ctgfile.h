// The game's file class and the small file service that opens it.
//
// `CtgFileSystem::Open` opens a path of the game disc through the engine's file system and hands back a
// `CtgFile`: the open stream and the path it was opened with. Typed fields are most significant byte first
// (the console's order); a text is one length byte, or the byte 255 followed by a 32-bit length, then the
// bytes without a terminator.
//
// Contract a caller can rely on:
// - Paths name files below the disc's root only: an absolute path ('/' or '\' first, or a drive such as
//   "c:"), one with a ".." segment, or one of kPathCapacity characters or more opens nothing, and `Exists`
//   answers false for it.
// - The disc is read-only: `Write` hands the bytes to the stream and answers what the stream took, which on
//   the disc is 0. A device that can write (a stream opener registered for update opens) takes them.
// - A typed read (`ReadU8`, `ReadU32`, `ReadFloat`) succeeds only when it got all of its bytes; on failure
//   the value is 0. `ReadBlock` succeeds when at least one byte arrived (callers check counts themselves).
// - `ReadString` stores the text and a terminator only when both fit the capacity it is given and every
//   byte arrived; otherwise it answers false with the buffer emptied.
// - `CtgFileSystem::Create` and `CtgFileSystem::Delete` change nothing on the disc; they answer 1 for a
//   path of the disc and 0 for one that is refused.
#pragma once

#include "foundation/fileinterface.h"
#include "foundation/fixedstring.h"

class EStream;

class CtgFile : public FileInterface {
public:
    static constexpr u8  kLongLengthMarker = 255;   // a text length that follows as a 32-bit word

    CtgFile(EStream* stream, const char* name);     // takes the stream: it is closed with the file
    ~CtgFile() override;
    CtgFile(const CtgFile&) = delete;
    CtgFile& operator=(const CtgFile&) = delete;

    u32         Read(void* buffer, u32 size) override;            // 0 without a stream
    u32         Write(const void* buffer, u32 size) override;     // 0 without a stream
    s32         Seek(u32 position) override;                      // 1
    u32         Tell() override;                                  // 0 without a stream
    u32         Size() override;                                  // the position is kept
    s32         SetLength(u32 length) override;                   // 0: streams have no length of their own
    s32         Reserved8() override { return 0; }
    bool        ReadBlock(void* buffer, u32 size) override;       // at least one byte arrived
    bool        WriteBlock(const void* buffer, u32 size) override;   // all size bytes were written
    bool        ReadU8(u8& value) override;
    bool        WriteU8(u8 value) override;
    bool        ReadU32(u32& value) override;
    bool        WriteU32(u32 value) override;
    bool        ReadFloat(f32& value) override;
    bool        WriteFloat(f32 value) override;
    bool        ReadString(char* buffer, u32 capacity) override;
    bool        WriteString(const char* text) override;
    s32         Reserved19() override { return 0; }
    s32         Reserved20() override { return 1; }
    const char* GetName() const override;

    EStream*    GetStream() const { return mStream; }

private:
    bool        ReadAll(void* buffer, u32 size);                  // every byte arrived

    char        mNameText[kPathCapacity];
    FixedString mName;                                            // the path, over mNameText
    EStream*    mStream;
};

class CtgFileSystem {
public:
    static CtgFile* Open(const char* path, bool writable);         // "r+b" or "rb"; null when it fails
    static void     Close(CtgFile* file);                          // null allowed
    static bool     Exists(const char* path);                      // opens "rb" and closes again
    static s32      Create(const char* path);                      // 1, or 0 for a refused path
    static s32      Delete(const char* path);                      // 1, or 0 for a refused path
    static bool     IsDiscPath(const char* path);                  // relative, without ".." segments
};
