// Quick-data resource files: a source's ResFile record of the object data set, seen as a resource file.
//
// Object types keep their data in the prepared records of the "KinsObjects" quick data, not in files of
// their own. A `QuickDataResFile` lets the object database reach every source the way it reaches a resource
// file: its data word is the source's 72-byte ResFile record (set before opening; null = closed), it holds
// no resources (every resource query answers nothing, without an error) and it adds one operation, GetString,
// that reads the texts of the record's string lists. No operation sets the last-error word: it stays 0.
//
// Operations with a rule of their own: GetInterface answers 16 and 17; Create and Delete answer -95; Open
// tells the object database and answers 0 (the path is not used); IsOpen is 1 while a record is set; GetPath
// gives the record's name in the "ResFile" element; GetResourceName and MakeUniqueName empty their text;
// GetResourceId and GetResourceAux set their out to 0. Every other operation does nothing and answers 0.
//
// String lists: the address at byte 16 of the record leads to 12-byte records sorted by ascending 16-bit id
// (at byte 8), the count in the word before the first; each record's first word leads to a counted array of
// text addresses. Every read stays inside the quick-data image.
#pragma once

#include "simulator/core/resfile.h"

class QuickDataResFile : public ResFile {
public:
    static constexpr u32 kStringListBytes = 12;

    QuickDataResFile() = default;
    ~QuickDataResFile() override;   // tells the object database the file closes

    ResFile*      GetInterface(u32 number) override;                 // itself for 16 and 17, else null
    s32           Create(const FixedString&) override { return kResFileUnsupported; }
    s32           Delete(const FixedString&) override { return kResFileUnsupported; }
    s32           Open(const FixedString& path) override;            // 0
    s32           Suspend() override { return 0; }
    s32           Resume() override { return 0; }
    s32           Close() override { return 0; }
    s32           Flush() override { return 0; }
    bool          IsWritable() override { return false; }
    s32           GetPath(FixedString& path) override;               // the record's name in its element
    bool          IsOpen() override { return GetData() != nullptr; }
    u16           CountTypes() override { return 0; }
    u32           GetTypeAt(s32) override { return 0; }
    u16           CountResources(u32) override { return 0; }
    ResourceBlob* FindResource(u32, s16, ResSwapCallback) override { return nullptr; }
    ResourceBlob* FindResourceByName(u32, const FixedString&, ResSwapCallback) override { return nullptr; }
    ResourceBlob* GetResourceAt(u32, s32, ResSwapCallback) override { return nullptr; }
    ResourceBlob* FindResourceEx(u32, s16, u32, ResSwapCallback) override { return nullptr; }
    s32           GetResourceName(ResourceBlob*, FixedString& name) override;   // empties name
    u32           GetResourceType(ResourceBlob*) override { return 0; }
    s32           GetResourceId(ResourceBlob*, s16& id) override { id = 0; return 0; }
    s32           GetResourceAux(ResourceBlob*, s16& value) override { value = 0; return 0; }
    u32           GetResourceFlagsHigh(ResourceBlob*) override { return 0; }
    s32           MakeUniqueName(u32, FixedString& name) override;              // empties name
    s16           GetUnusedId(u32) override { return 0; }
    s32           ReleaseResource(ResourceBlob*) override { return 0; }
    s32           UnsupportedOperation() override { return 0; }
    bool          IsByteSwapped(ResourceBlob*) override { return false; }
    s32           ChangeResourceId(ResourceBlob*, s16) override { return 0; }
    s32           AddResource(ResourceBlob*, u32, s16, const FixedString&, u32) override { return 0; }
    s32           AddResourceEx(ResourceBlob*, u32, s16, const FixedString&, u32, u32) override { return 0; }
    s32           WriteResource(ResourceBlob*) override { return 0; }
    s32           RemoveResource(ResourceBlob*) override { return 0; }
    s32           SetResourceInfo(ResourceBlob*, s16, const FixedString&, u32) override { return 0; }

    // Empties out; then appends text `index` (from 1) of the string list with the id, when there is one.
    virtual s32   GetString(FixedString& out, u16 id, u32 index) const;

    // The ResFile record this file presents (the object database's cache key).
    void          SetRecord(const u8* record) { SetData(const_cast<u8*>(record)); }
    const u8*     GetRecord() const { return static_cast<const u8*>(GetData()); }
};
