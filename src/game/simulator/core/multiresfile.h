// The multi-file resource set: up to eight opened resource files (members) presented as one.
//
// Readers get the answer of the first member, in record order, that has what they ask for; counts add up
// over the members and positions run through the members' lists in order (a resource two members hold is
// counted twice, while the union of types lists each type once). Writers add through the set, which picks
// the first member that accepts the resource's type and is writable; per-resource operations go to the
// member that holds the blob.
//
// Each member record carries a type filter: in exclude mode (a new member's) the member accepts every type
// not listed; in include-only mode only the listed ones. The first list entry fixes the mode: a later call
// of the other kind changes nothing.
//
// The set never owns its members: removing them or destroying the set leaves them open and alive; only the
// forwarded Close, Suspend and Resume reach them. The set itself does not create, open or name a file: the
// set classes derived from it supply Create, Delete, Open and GetPath and add their members with AddFile.
// Errors go to the last-error word: -98 a lookup found nothing, -99 no member holds the blob, -95 not
// supported, -94 no writable member accepts the type, -92 a member refused the type, or a member's own code.
#pragma once

#include "containers/e_growvector.h"
#include "simulator/core/resfile.h"

class MultiResFile : public ResFile {
public:
    static constexpr u32 kMaxFiles = 8;

    MultiResFile();
    ~MultiResFile() override;                                                    // members are left alone

    ResFile*      GetInterface(u32 number) override;                             // 15 and 16
    s32           Suspend() override;
    s32           Resume() override;
    s32           Close() override;
    s32           Flush() override;
    bool          IsWritable() override;
    bool          IsOpen() override;
    u16           CountTypes() override;
    u32           GetTypeAt(s32 position) override;
    u16           CountResources(u32 type) override;
    ResourceBlob* FindResource(u32 type, s16 id, ResSwapCallback swap) override;
    ResourceBlob* FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap) override;
    ResourceBlob* GetResourceAt(u32 type, s32 position, ResSwapCallback swap) override;
    ResourceBlob* FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap) override;
    s32           GetResourceName(ResourceBlob* blob, FixedString& name) override;
    u32           GetResourceType(ResourceBlob* blob) override;
    s32           GetResourceId(ResourceBlob* blob, s16& id) override;
    s32           GetResourceAux(ResourceBlob* blob, s16& value) override;
    u32           GetResourceFlagsHigh(ResourceBlob* blob) override;
    s32           MakeUniqueName(u32 type, FixedString& name) override;          // an empty name: "anonymous 0"
    s16           GetUnusedId(u32 type) override;                                // the first member's answer
    s32           ReleaseResource(ResourceBlob* blob) override;
    bool          IsByteSwapped(ResourceBlob* blob) override;
    s32           ChangeResourceId(ResourceBlob* blob, s16 id) override;
    s32           AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) override;
    s32           AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 variant,
                                u32 flags) override;                             // replaces a resource of that type and id
    s32           WriteResource(ResourceBlob* blob) override;
    s32           RemoveResource(ResourceBlob* blob) override;
    s32           SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32 variant) override;
    virtual bool  CanWriteType(u32 type);                                        // a writable member accepts it

    void          AddFile(ResFile* file);                                        // a ninth is ignored
    void          RemoveFile(ResFile* file);                                     // every record of the file
    u16           CountFiles() const;
    ResFile*      GetFile(s32 index) const;                                      // 0-based; null outside
    void          ExcludeType(ResFile* file, u32 type);
    void          IncludeOnlyType(ResFile* file, u32 type);

private:
    struct Member {
        ResFile*     file = nullptr;
        EVector<u32> filter;
        bool         exclude = true;
    };

    Member*       RecordOf(ResFile* file);
    static bool   Accepts(const Member& member, u32 type);
    void          UnionOfTypes(EVector<u32>& types);
    s32           ForwardToAll(s32 (ResFile::*operation)());                     // Close, Suspend, Resume
    template <typename Call>
    auto          ToHolder(Call call);                                           // per-blob forwarding
    template <typename Call>
    s32           ToWritableHolder(Call call);

    Member        mMembers[kMaxFiles];
};
