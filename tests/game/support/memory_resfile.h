// An in-memory resource file for tests and fuzz targets: resources held as blobs in a list, "files" as a set
// of path names, and a log of the file operations called. It keeps the resource-file contracts the Recon blob
// helpers rely on (last error on every operation, blobs owned until released, removal frees the blob) and
// can be told to refuse adds or writes, and to hold a resource whose data is in the other byte order (the
// swap callback then runs on its first lookup). No test framework here, so the fuzz build can use it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "foundation/fixedstring.h"
#include "simulator/core/resfile.h"

namespace recontest {

class MemoryResFile : public ResFile {
public:
    struct Entry {
        u32           type;
        s16           id;
        std::string   name;
        ResourceBlob* blob;
        bool          written;
        bool          otherByteOrder;   // the swap callback has not run yet
    };

    ~MemoryResFile() override
    {
        for (Entry& e : entries)
            FreeResourceBlob(e.blob);
    }

    // Holds a resource with a copy of `data`, written, as a file that read it would.
    ResourceBlob* Put(u32 type, s16 id, const std::vector<u8>& data, bool otherByteOrder = false)
    {
        ResourceBlob* blob = NewResourceBlob(u32(data.size()));
        if (!blob)
            return nullptr;
        for (size_t i = 0; i < data.size(); ++i)
            blob->data[i] = data[i];
        entries.push_back({type, id, std::string(), blob, true, otherByteOrder});
        return blob;
    }

    // The same, under a name.
    ResourceBlob* PutNamed(u32 type, s16 id, const std::string& name, const std::vector<u8>& data)
    {
        ResourceBlob* blob = Put(type, id, data);
        if (blob)
            entries.back().name = name;
        return blob;
    }

    Entry* EntryOf(const ResourceBlob* blob)
    {
        for (Entry& e : entries)
            if (e.blob == blob)
                return &e;
        return nullptr;
    }

    s32 Create(const FixedString& path) override
    {
        log.push_back(std::string("Create ") + path.CStr());
        return Answer(disc.insert(path.CStr()).second ? kResFileOk : kResFileExists);
    }
    s32 Delete(const FixedString& path) override
    {
        log.push_back(std::string("Delete ") + path.CStr());
        return Answer(disc.erase(path.CStr()) ? kResFileOk : kResFileNoSuchFile);
    }
    s32 Open(const FixedString& path) override
    {
        log.push_back(std::string("Open ") + path.CStr());
        if (open)
            return Answer(kResFileAlreadyOpen);
        if (!disc.count(path.CStr()))
            return Answer(kResFileNoSuchFile);
        open = true;
        openPath = path.CStr();
        return Answer(kResFileOk);
    }
    s32  Suspend() override { return UnsupportedOperation(); }
    s32  Resume() override { return UnsupportedOperation(); }
    s32  Close() override
    {
        const bool wasOpen = open;
        open = false;
        return Answer(wasOpen ? kResFileOk : kResFileNotOpen);
    }
    s32  Flush() override
    {
        for (Entry& e : entries)
            e.written = true;
        return Answer(kResFileOk);
    }
    bool IsWritable() override { return true; }
    s32  GetPath(FixedString& path) override
    {
        path.Assign(openPath.c_str());
        return Answer(kResFileOk);
    }
    bool IsOpen() override { return open; }
    u16  CountTypes() override
    {
        std::set<u32> types;
        for (const Entry& e : entries)
            types.insert(e.type);
        Answer(kResFileOk);
        return u16(types.size());
    }
    u32  GetTypeAt(s32) override { return UnsupportedOperation(), 0; }
    u16  CountResources(u32 type) override
    {
        u16 n = 0;
        for (const Entry& e : entries)
            n += e.type == type;
        Answer(kResFileOk);
        return n;
    }
    ResourceBlob* FindResource(u32 type, s16 id, ResSwapCallback swap) override
    {
        ++findCalls;
        for (Entry& e : entries)
            if (e.type == type && e.id == id) {
                if (e.otherByteOrder && swap) {
                    swap(e.blob->data, e.blob->size);
                    e.otherByteOrder = false;
                }
                Answer(kResFileOk);
                return e.blob;
            }
        Answer(kResFileNoSuchResource);
        return nullptr;
    }
    // Names compare without case, as in an IFF file; positions count the resources of the type from 1.
    ResourceBlob* FindResourceByName(u32 type, const FixedString& name, ResSwapCallback) override
    {
        for (Entry& e : entries)
            if (e.type == type && name.Length() != 0 && name.CompareNoCase(e.name.c_str(), s32(e.name.size())) == 0) {
                Answer(kResFileOk);
                return e.blob;
            }
        Answer(kResFileUnknownBlob);
        return nullptr;
    }
    ResourceBlob* GetResourceAt(u32 type, s32 position, ResSwapCallback) override
    {
        s32 n = 0;
        for (Entry& e : entries)
            if (e.type == type && ++n == position) {
                Answer(kResFileOk);
                return e.blob;
            }
        Answer(kResFileNoSuchResource);
        return nullptr;
    }
    s32  GetResourceName(ResourceBlob* blob, FixedString& name) override
    {
        const Entry* e = EntryOf(blob);
        if (!e)
            return Answer(kResFileNoSuchResource);
        name.Assign(e->name.c_str());
        return Answer(kResFileOk);
    }
    u32  GetResourceType(ResourceBlob* blob) override
    {
        const Entry* e = EntryOf(blob);
        Answer(e ? kResFileOk : kResFileNoSuchResource);
        return e ? e->type : 0;
    }
    s32  GetResourceId(ResourceBlob* blob, s16& id) override
    {
        ++idCalls;
        const Entry* e = EntryOf(blob);
        if (!e)
            return Answer(kResFileNoSuchResource);
        id = e->id;
        return Answer(kResFileOk);
    }
    s32  MakeUniqueName(u32, FixedString&) override { return UnsupportedOperation(); }
    s16  GetUnusedId(u32) override { return UnsupportedOperation(), s16(0); }
    s32  ReleaseResource(ResourceBlob* blob) override
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].blob == blob) {
                entries.erase(entries.begin() + long(i));
                return Answer(kResFileOk);
            }
        return Answer(kResFileUnknownBlob);
    }
    bool IsByteSwapped(ResourceBlob* blob) override
    {
        const Entry* e = EntryOf(blob);
        return e && e->otherByteOrder;
    }
    s32  ChangeResourceId(ResourceBlob* blob, s16 id) override
    {
        Entry* e = EntryOf(blob);
        if (!e)
            return Answer(kResFileUnknownBlob);
        e->id = id;
        return Answer(kResFileOk);
    }
    s32  AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) override
    {
        if (refuseAdd != kResFileOk)
            return Answer(refuseAdd);
        if (!blob || EntryOf(blob))
            return Answer(kResFileUnknownBlob);
        entries.push_back({type, id, name.CStr(), blob, false, false});
        lastAddFlags = flags;
        return Answer(kResFileOk);
    }
    s32  WriteResource(ResourceBlob* blob) override
    {
        Entry* e = EntryOf(blob);
        if (!e)
            return Answer(kResFileUnknownBlob);
        if (refuseWrite != kResFileOk)
            return Answer(refuseWrite);
        e->written = true;
        return Answer(kResFileOk);
    }
    s32  RemoveResource(ResourceBlob* blob) override
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].blob == blob) {
                FreeResourceBlob(blob);
                entries.erase(entries.begin() + long(i));
                return Answer(kResFileOk);
            }
        return Answer(kResFileUnknownBlob);
    }
    s32  SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32) override
    {
        Entry* e = EntryOf(blob);
        if (!e)
            return Answer(kResFileUnknownBlob);
        e->id = id;
        e->name = name.CStr();
        return Answer(kResFileOk);
    }

    std::vector<Entry>       entries;
    std::set<std::string>    disc;          // paths of the files that exist
    std::vector<std::string> log;           // "Open path", "Create path", "Delete path" in call order
    bool                     open = false;
    std::string              openPath;
    s32                      refuseAdd = kResFileOk;
    s32                      refuseWrite = kResFileOk;
    u32                      lastAddFlags = 0;
    int                      findCalls = 0;
    int                      idCalls = 0;

private:
    s32 Answer(s32 code)
    {
        SetLastError(code);
        return code;
    }
};

} // namespace recontest
