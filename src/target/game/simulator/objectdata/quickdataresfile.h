// Quick-data resource files: a source's ResFile record of the object data set, seen as a resource file.
//
// Object types keep their data in the prepared records of the "KinsObjects" quick data, not in files of
// their own. A `QuickDataResFile` lets the object database reach every source the way it reaches a resource
// file: its data word is the source's 72-byte ResFile record (set before opening; null = closed), it holds
// no resources (every resource query answers nothing, without an error) and it adds one operation, GetString,
// that reads the texts of the record's string lists. No operation sets the last-error word.
//
// String lists: the address at byte 16 of the record leads to 12-byte records sorted by ascending 16-bit id
// (at byte 8), the count in the word before the first; each record's first word leads to a counted array of
// text addresses. Every read stays inside the quick-data image.
#pragma once

#include "text/e_fixedstring.h"
#include "simulator/objectdata/objectdefinition.h"

class QuickDataResFile {
public:
    static constexpr u32 kInterfaceResourceFile = 16;
    static constexpr u32 kInterfaceQuickData = 17;
    static constexpr s32 kUnsupported = -95;
    static constexpr u32 kStringListBytes = 12;

    typedef void (*SwapCallback)(void* data, u32 size);

    QuickDataResFile();
    virtual ~QuickDataResFile();   // tells the object database the file closes
    QuickDataResFile(const QuickDataResFile&) = delete;
    QuickDataResFile& operator=(const QuickDataResFile&) = delete;

    virtual QuickDataResFile* GetInterface(u32 number);            // itself for 16 and 17, else null
    virtual s32  Create(const char*) { return kUnsupported; }
    virtual s32  Delete(const char*) { return kUnsupported; }
    virtual s32  Open(const char* path);                            // 0; the path is not used
    virtual s32  Close() { return 0; }
    virtual s32  Flush() { return 0; }
    virtual s32  GetPath(EFixedString& out) const;                  // the record's name in its element
    virtual s32  IsOpen() const { return mData ? 1 : 0; }
    virtual u16  CountTypes() const { return 0; }
    virtual u16  CountResources(u32) const { return 0; }
    virtual const DefinitionBlob* FindResource(u32, s16, SwapCallback) { return nullptr; }
    virtual void GetResourceName(const DefinitionBlob*, EFixedString& out) const { out.Assign(""); }
    virtual s32  GetResourceId(const DefinitionBlob*, s16* out) const;   // out = 0
    virtual s32  GetResourceAux(const DefinitionBlob*, s16* out) const;  // out = 0
    virtual s32  AddResource(DefinitionBlob*, u32, s16, const char*, u32) { return 0; }
    virtual s32  WriteResource(DefinitionBlob*) { return 0; }
    virtual bool KeepsBlobs() const { return false; }               // an added blob stays the caller's
    // Empties out; then appends text `index` (from 1) of the string list with the id, when there is one.
    virtual s32  GetString(EFixedString& out, u16 id, u32 index) const;

    s32       OpenWithFlags(const char* path, u32 flags);          // every caller passes 0: Open (path)
    s32       GetLastError() const { return mLastError; }
    void      SetLastError(s32 error) { mLastError = error; }
    void      SetData(const u8* record) { mData = record; }
    const u8* GetData() const { return mData; }                    // the ResFile record, the cache's key

private:
    s32       mLastError;
    const u8* mData;
};
