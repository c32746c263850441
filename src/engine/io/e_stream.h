// Byte streams over files.
//
// EStream is the abstract file stream that the file system's openers build (the disc stream over a file of
// the game disc, the host stream over the development host's file service). A stream remembers the parts of
// the path it was opened with and its size; it is used by one thread at a time and takes no lock. Streams
// and their buffers come from MainHeap; a stream is ended with Close, which also deletes it.
//
// Positions and sizes are u32. Seek's whence: 0 from the start, 1 relative to the current position, 2 the
// offset counts back from the end (position = size - offset). A read never delivers bytes past `size`: the
// line readers and every reader of stored data see the end of the file as a read that delivers nothing.
//
// Besides raw bytes a stream reads the engine's stored formats, which are big-endian: the ReadBE* helpers
// answer false on a short read. Object graphs are read from a stream as from a storable stream (the readers
// are in e_storable.h); their bodies are read through EStorable::ReadFromFile.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"

class EStorable;
class EString;
class EHashTable;
class EList;

constexpr u32 kStreamKeyUnset = 0x80000000u;   // "unset" or "any" in selection keys and stream fields
constexpr u32 kPathPartBytes  = 256;           // a path part holds at most 255 characters

// Splits a path into drive ("c:" when the second character is ':'), directory (through the last '/' or
// '\', separator kept), name and extension (from the last '.' after the directory, dot kept). Each output
// is optional (null) and holds at most kPathPartBytes - 1 characters plus a terminator.
void ESplitPath(const char* path, char* drive, char* directory, char* name, char* extension);

class EStream {
public:
    EStream();

    // Virtual slots: 1 destructor, 2 Close, 3 Read, 4 Write, 5 Seek, 6 Tell, 7 GetStatus, 8 GetError,
    // 9 GetHandle, 10 ReservedQuery.
    virtual ~EStream();
    virtual void  Close() = 0;                                 // closes the file and deletes the stream
    virtual u32   Read(void* buffer, u32 count) = 0;           // bytes delivered
    virtual u32   Write(const void* buffer, u32 count) = 0;    // bytes written
    virtual u32   Seek(s32 offset, s32 whence) = 0;            // the new position
    virtual u32   Tell() = 0;
    virtual u32   GetStatus() { return 1; }
    virtual u32   GetError() { return 0; }                     // 0: the stream is healthy
    virtual void* GetHandle() = 0;                             // the underlying file record or handle
    virtual u32   ReservedQuery() { return 0; }

    // Fills drive, directory, base name and extension (without its dot, at most three characters) from
    // the path, freeing copies held before.
    void SetPath(const char* path);
    // Formats with the engine's formatter into a 1024-byte buffer (longer text is cut) and writes the
    // text when it is not empty.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Empties the string, then reads bytes up to and including a NUL (or the end of the file) and appends
    // the text before the NUL.
    void ReadString(EString& text);

    // Big-endian fields; false on a short read (the value is then 0).
    bool ReadBE32(u32& value);
    bool ReadBE16(u16& value);
    bool ReadU8(u8& value);
    bool ReadBEF32(f32& value);
    u32  Remaining();                                          // size - Tell(), 0 past the end

    // Object graphs and their container fields read from a file stream (format in e_storable.h).
    EStream& ReadObjectRef(EStorable*& object);
    EStream& ReadObjectRef(EStorable*& object, EVector<EStorable*>& made);   // see EStorableStream's
    EStorable* ReadObjects(u32 count);
    EStream& ReadEmbedded(EStorable& object);
    EStream& ReadRefTable(EHashTable& table);
    EStream& ReadValueTable(EHashTable& table);
    EStream& ReadRefVector(EVector<EStorable*>& vector);      // count, then the references
    EStream& ReadRefList(EList& list);                        // count, then the references

    u32         GetSize() const { return mSize; }
    u32         GetVariant() const { return mVariant; }
    u32         GetDevice() const { return mDevice; }
    u32         GetOpenParam() const { return mOpenParam; }
    const char* GetDrive() const { return mDrive; }
    const char* GetDirectory() const { return mDirectory ? mDirectory : ""; }
    const char* GetBaseName() const { return mBaseName ? mBaseName : ""; }
    const char* GetExtension() const { return mExtension; }

    // Graph-reading state: set while a graph is being read from this stream.
    u32         mInGraph;
    EStorable** mObjectTable;
    u32         mObjectCount;

protected:
    void SetKeys(u32 device, u32 variant, u32 openParam);
    // The position a seek lands on (whence 0 from the start, 1 from `position`, any other `offset` bytes
    // back from the end), kept within 0..size.
    static u32 SeekTarget(u32 position, u32 size, s32 offset, s32 whence);

    u32   mOpenParam;      // the third open parameter; always unset in this system
    u32   mVariant;
    u32   mDevice;
    u32   mSize;

private:
    void  FreePathCopies();

    char  mDrive[4];
    char* mDirectory;
    char* mBaseName;
    char  mExtension[4];
};
