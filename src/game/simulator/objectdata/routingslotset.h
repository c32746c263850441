// The routing-slot set of an object type: the 'SLOT' resource of an object file, a list of slot records
// (slotrecord.h) that an object's set-up turns into container slots (kind 0), balloons (kind 1) and routing
// slots (kind 3); records of other kinds are kept but used by nobody.
//
// Stored form: a recon blob (simulator/core/reconblob.h: the 12-byte header with the version, then the Recon
// stream in its byte order) holding a 32-bit record count and the records, each streamed by the blob's
// version (`SlotRecord::Stream`, versions 0 to 10; a newer version reads as 10). A count larger than the
// bytes after it could hold at the smallest record of that version is refused before anything is resized:
// the load fails as a stream that ran out does (kReconErrorShort), and a set whose load failed holds no
// records, so a caller never takes part of a damaged list. A save writes the current version.
//
// The set answers interface 0x2C030753 (the factory makes it for variant 1); it is found by key through the
// object database's file of the key's source, or read straight from a resource file (`LoadFrom`, which the
// balloon loader uses). Application thread only.
#pragma once

#include <vector>

#include "simulator/core/reconblob.h"
#include "simulator/core/resfile.h"
#include "simulator/objectdata/namedresource.h"

class RoutingSlotSet : public Counted<RoutingSlotResource, RoutingSlotResource::kInterface>, public ReconStreamable {
public:
    static constexpr u32 kResourceType = MakeResType("SLOT");
    static constexpr u32 kCountBytes = 4;

    RoutingSlotSet() = default;
    ~RoutingSlotSet() override = default;
    RoutingSlotSet(const RoutingSlotSet&) = delete;
    RoutingSlotSet& operator=(const RoutingSlotSet&) = delete;

    // ---- By key, through the object database ----
    s32     LoadKey(const ResourceKey& key) override;          // the 'SLOT' resource of the key's id
    s32     LoadByIndex(u32 source, s32 index) override;       // the index-th (from 1) 'SLOT' resource
    s32     Save() override;                                   // back as the key's resource
    s32     Reload() override;

    // ---- Records ----
    s32     AddRecord(const SlotRecord& record) override;      // appends a copy; 1
    s32     RemoveRecord(s32 index) override;                  // closes the gap; 0 outside the list
    s32     GetCount() const override { return s32(mRecords.size()); }
    const SlotRecord* GetRecord(s32 index) override;
    const std::vector<SlotRecord>& GetRecords() const { return mRecords; }

    // ---- In a given file ----
    // The 'SLOT' resource of the id in the file: 1 when read (its name and id kept), 0 when there is no
    // file, no such resource or the resource is damaged (then no records).
    s32     LoadFrom(ResFile* file, s16 id);
    s32     LoadFromPosition(ResFile* file, s32 position);   // from 1, as the file counts
    // Replaces the records with those of a blob: false, and no records, when it is damaged.
    bool    ReadBlob(const ResourceBlob& blob);
    s32     SaveTo(ResFile& file);                             // as the key's id: 1 when written

    // ---- The stream ----
    void    Stream(Recon& recon, u32 version) override;
    u32     GetTypeId() const override { return kResourceType; }

private:
    s32     Take(ResFile* file, ResourceBlob* blob);

    std::vector<SlotRecord> mRecords;
    u32     mIndexSource = ResourceKey::kNoSource;   // the last LoadByIndex, for Reload
    s32     mIndex = 0;
};
