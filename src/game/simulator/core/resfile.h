// The resource file: one interface over every container of game resources.
//
// An IFF file, a set of member files, the neighbourhood file and a quick-data table presented as a file are
// all reached through `ResFile`. A resource is named by a four-character type (the 32-bit value with its
// first character most significant) and a 16-bit id, optionally a variant byte and a name; its data travels
// as a `ResourceBlob`. Readers look resources up and get blobs that the file keeps until `ReleaseResource`;
// writers add blobs, write them and remove them.
//
// Nothing throws. Every operation sets the file's last-error word (0 on success) unless a class says
// otherwise, and many also return the code; callers test `GetLastError` after operations that return a blob,
// a count or nothing. The codes are shared by all files (kResFile* below); the file stream's own codes
// (-39 to -50) pass through unchanged. Unsupported operations set kResFileUnsupported and change nothing.
//
// This class is the base every resource file derives from: it holds the last error and a data word (null
// here; a quick-data file keeps its table there), gives the base rules of the operations that have one, and
// the two helpers `OpenWithFlags` and `ReleaseAndFree`. Resource files are used on the Application thread.
#pragma once

#include "base/e_types.h"
#include "simulator/core/resourceblob.h"

class FixedString;

// Result codes shared by every resource file.
constexpr s32 kResFileOk               = 0;
constexpr s32 kResFileBadChunk         = -1;    // a stored chunk no longer matches its type, is too large, or no blob could be made
constexpr s32 kResFileCannotDelete     = -39;
constexpr s32 kResFileNoSuchFile       = -40;
constexpr s32 kResFileCannotCreate     = -42;
constexpr s32 kResFileExists           = -43;
constexpr s32 kResFileNotWritable      = -45;
constexpr s32 kResFileAlreadyOpen      = -47;   // also an IFF map offset that leads to no live map
constexpr s32 kResFileShortRead        = -48;
constexpr s32 kResFileNotOpen          = -49;
constexpr s32 kResFileBadPosition      = -50;   // also: the stream could not be opened, or nothing to resume
constexpr s32 kResFileNoVariants       = -91;
constexpr s32 kResFileMemberRefused    = -92;
constexpr s32 kResFileNotIff           = -93;
constexpr s32 kResFileNoWritableMember = -94;
constexpr s32 kResFileUnsupported      = -95;
constexpr s32 kResFileNoSuchResource   = -98;   // also an unknown blob in a query
constexpr s32 kResFileUnknownBlob      = -99;   // in a writing operation; also a name that matches nothing
constexpr s32 kResFileBadTypePosition  = -100;
constexpr s32 kResFileNoMemory         = -200;
constexpr s32 kResFileNoMemberForPath  = -250;

// Numbers `GetInterface` answers to.
constexpr u32 kInterfaceObjectFileSet = 13;
constexpr u32 kInterfaceExtensionSet  = 14;
constexpr u32 kInterfaceMultiFileSet  = 15;
constexpr u32 kInterfaceResFile       = 16;
constexpr u32 kInterfaceQuickDataFile = 17;

// Converts one resource's data from the other byte order in place; a file that stores a byte-order flag
// calls it once per load.
typedef void (*ResSwapCallback)(u8* data, u32 size);

// `OpenWithFlags` flags.
constexpr u32 kOpenCreateIfMissing = 1;   // create the file when the open fails
constexpr u32 kOpenRecreate        = 2;   // delete first (see OpenWithFlags)

class ResFile {
public:
    ResFile();

    // Virtual operations, in slot order. Positions are 1-based.
    virtual ~ResFile();                                                               // a derived file closes itself
    virtual ResFile*      GetInterface(u32 number);                                   // base: itself for 16, else null
    virtual s32           Create(const FixedString& path) = 0;                        // a new empty file
    virtual s32           Delete(const FixedString& path) = 0;
    virtual s32           Open(const FixedString& path) = 0;                          // an existing file
    virtual s32           Suspend() = 0;                                              // remembers the path and closes
    virtual s32           Resume() = 0;                                               // reopens the remembered path
    virtual s32           Close() = 0;                                                // writes what is pending
    virtual s32           Flush() = 0;                                                // writes every added, unwritten resource
    virtual bool          IsWritable() = 0;
    virtual s32           GetPath(FixedString& path) = 0;
    virtual bool          IsOpen() = 0;
    virtual u16           CountTypes() = 0;
    virtual u32           GetTypeAt(s32 position) = 0;                                // 0 outside
    virtual u16           CountResources(u32 type) = 0;
    virtual ResourceBlob* FindResource(u32 type, s16 id, ResSwapCallback swap) = 0;
    virtual ResourceBlob* FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap) = 0;
    virtual ResourceBlob* GetResourceAt(u32 type, s32 position, ResSwapCallback swap) = 0;
    virtual ResourceBlob* FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap); // base: variant 0 only
    virtual s32           GetResourceName(ResourceBlob* blob, FixedString& name) = 0;
    virtual u32           GetResourceType(ResourceBlob* blob) = 0;
    virtual s32           GetResourceId(ResourceBlob* blob, s16& id) = 0;
    virtual s32           GetResourceAux(ResourceBlob* blob, s16& value);             // no file supports it
    virtual u32           GetResourceFlagsHigh(ResourceBlob* blob);                   // base: 0 (the variant)
    virtual s32           MakeUniqueName(u32 type, FixedString& name) = 0;            // until no resource of the type has it
    virtual s16           GetUnusedId(u32 type) = 0;
    virtual s32           ReleaseResource(ResourceBlob* blob) = 0;                    // writes it if never written, stops owning it
    virtual s32           UnsupportedOperation();                                     // no file supports it
    virtual bool          IsByteSwapped(ResourceBlob* blob) = 0;                      // data still in the other byte order
    virtual s32           ChangeResourceId(ResourceBlob* blob, s16 id) = 0;
    virtual s32           AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) = 0;
    virtual s32           AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 variant,
                                        u32 flags);                                   // base: no name, no variant
    virtual s32           WriteResource(ResourceBlob* blob) = 0;
    virtual s32           RemoveResource(ResourceBlob* blob) = 0;                     // also frees its data
    virtual s32           SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32 variant) = 0;

    s32     GetLastError() const { return mLastError; }
    void    SetLastError(s32 error) { mLastError = error; }
    void*   GetData() const { return mData; }
    void    SetData(void* data) { mData = data; }

    s32     OpenWithFlags(const FixedString& path, u32 flags);   // the last step's code
    s32     ReleaseAndFree(ResourceBlob* blob);                   // release, then free the blob; the last error

    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;

private:
    s32     mLastError;
    void*   mData;
};

// The 32-bit type of a four-character code: the first character most significant ('Rcon' is 0x52636F6E).
constexpr u32 MakeResType(const char (&code)[5])
{
    return (u32(u8(code[0])) << 24) | (u32(u8(code[1])) << 16) | (u32(u8(code[2])) << 8) | u32(u8(code[3]));
}
