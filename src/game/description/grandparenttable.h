// The grandparents: the fixed set of 26 grandmothers and 26 grandfathers the genetics screen offers as a new
// character's parents, each a description with a portrait texture.
//
// The table is read from the "binaries" resource "grandparents.bin" (chunk 'CGGP', grandfathers first in the
// stored form), or built as 26 default descriptions a gender ("grandma"/"grandpa" and the entry number) when
// there is none or it does not read. Portraits ("am_grandparent_N", "af_grandparent_N" of the "textures"
// set) are requested apart, by `LoadPortraits`. Application thread only.
#pragma once

#include "description/descriptiontable.h"

class EResource;
struct ResourceBlob;

struct GrandparentEntry {
    std::unique_ptr<KinDescription> description;
    EResource*                      portrait = nullptr;   // null until the portraits are loaded
};

// The description of an entry, for the shared list streamer (found by argument lookup).
inline KinDescription& DescriptionOf(GrandparentEntry& entry) { return *entry.description; }

class GrandparentTable : public ReconStreamable {
public:
    static constexpr u32 kChunkId = MakeResType("CGGP");
    static constexpr u32 kVersion = 1;
    static constexpr u32 kResourceId = 0x29B32CF6;            // "grandparents.bin" of the "binaries" set
    static constexpr const char* kFileName = "grandparents.bin";
    static constexpr u32 kEntryCount = 26;                    // a gender

    GrandparentTable() = default;
    ~GrandparentTable() override;

    void                    Clear();                          // descriptions deleted, portraits released
    bool                    Load(bool force);                 // true; a table already read stays unless forced
    void                    BuildDefaults();
    void                    Stream(Recon& stream, u32 version) override;
    u32                     GetTypeId() const override { return kChunkId; }
    ResourceBlob*           MakeBlob();                       // the stored blob; the caller frees it
    bool                    ReadBlob(const u8* data, u32 size);   // false, and the defaults, when it does not read
    bool                    WriteFile();                      // true when every byte reached "grandparents.bin"
    bool                    LoadPortraits();                  // false when a list is empty

    const GrandparentEntry* Get(u32 isMale, u32 index) const;   // null past the end
    u32                     Count(u32 isMale) const { return u32(List(isMale).size()); }
    bool                    SetDescription(u32 isMale, u32 index, const KinDescription& description);
    // "am_grandparent_N" or "af_grandparent_N", always terminated within `capacity`.
    static void             GetPortraitName(u32 isMale, u32 index, char* out, u32 capacity);

private:
    std::vector<GrandparentEntry>&       List(u32 isMale) { return isMale ? mGrandfathers : mGrandmothers; }
    const std::vector<GrandparentEntry>& List(u32 isMale) const { return isMale ? mGrandfathers : mGrandmothers; }
    void                                 ReleasePortraits();

    std::vector<GrandparentEntry> mGrandfathers;
    std::vector<GrandparentEntry> mGrandmothers;
};
