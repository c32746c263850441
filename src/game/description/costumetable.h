// The costume table: the whole outfits the simulation puts on a person for a while (swimsuits, pyjamas,
// career uniforms, creature suits), one description per costume and gender, found by the costume's name.
//
// In each entry `firstName` is the costume name and `lastName` "male" or "female". Both lists stay sorted by
// the costume name narrowed to 8 bits and compared as C strings ("PJ" before "artist1"). The game registry
// makes the one table at start-up and loads it from the "binaries" resource "costumes.bin" (chunk 'CCST'), or
// builds the default table of 81 naked-base costumes a gender when there is none or it does not read. Entries
// are owned by the table; the pointers handed out stay valid until the next Load, BuildDefaults or Clear.
// Application thread only.
#pragma once

#include "description/descriptiontable.h"

struct ResourceBlob;

class CostumeTable : public ReconStreamable {
public:
    static constexpr u32 kChunkId = MakeResType("CCST");
    static constexpr u32 kVersion = 2;
    static constexpr u32 kResourceId = 0x4C967A29;           // "costumes.bin" of the "binaries" set
    static constexpr const char* kFileName = "costumes.bin";
    static constexpr u32 kCostumeCount = 81;                 // the default table's costumes a gender

    CostumeTable() = default;
    ~CostumeTable() override = default;

    void                  Clear();
    bool                  Load();                             // true, whether read or built
    void                  BuildDefaults();
    void                  Stream(Recon& stream, u32 version) override;   // the chunk streamer
    u32                   GetTypeId() const override { return kChunkId; }
    // The table's stored blob (header and stream), null when it cannot be made; the caller frees it.
    ResourceBlob*         MakeBlob();
    bool                  ReadBlob(const u8* data, u32 size); // false, and the defaults, when it does not read
    bool                  WriteFile();                        // true when every byte reached "costumes.bin"

    // The costume of that name, else (for a name not beginning with "PJ") the gender's "PJ"; else null.
    const KinDescription* Find(u32 isMale, const char* name) const;
    const KinDescription* Get(u32 isMale, u32 index) const;   // null past the end
    u32                   Count(u32 isMale) const { return u32(List(isMale).size()); }
    bool                  SetByName(u32 isMale, const char* name, const KinDescription& description);
    bool                  SetByIndex(u32 isMale, u32 index, const KinDescription& description);

    // The name of costume number `number` of the default table (0 "naked" .. 80 "swimsuit3"), or null.
    static const char*    GetCostumeName(u32 number);

private:
    DescriptionTable::List&       List(u32 isMale) { return isMale ? mMales : mFemales; }
    const DescriptionTable::List& List(u32 isMale) const { return isMale ? mMales : mFemales; }
    s32                           IndexOf(u32 isMale, const char* name) const;   // exact match, or -1
    static void                   Dress(KinDescription& entry, u32 isMale, const char* costume);
    static void                   Sort(DescriptionTable::List& list);

    DescriptionTable::List mMales;
    DescriptionTable::List mFemales;
};
