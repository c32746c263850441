// The grandparent table (see grandparenttable.h).
#include "description/grandparenttable.h"

#include <cstdio>

#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/resourceblob.h"

// Keeps two lists of grandparents, each entry owning its description and holding a portrait
// reference taken from the texture set. Loading empties the table and fills it through `Stream`,
// or builds numbered defaults when the resource cannot be read. Portraits are requested in a
// separate step once both lists have entries, and loading the table again drops them. Since an
// entry does not release its own portrait, the paths that empty the lists call `ReleasePortraits`
// first.
GrandparentTable::~GrandparentTable()
{
    Clear();
}

void GrandparentTable::ReleasePortraits()
{
    for (std::vector<GrandparentEntry>* list : {&mGrandmothers, &mGrandfathers})
        for (GrandparentEntry& entry : *list)
            if (entry.portrait) {
                gTextureSet.Release(entry.portrait, true);
                // Nulled so that a second call, such as `Clear` after a load into the table, does
                // not release the same reference twice.
                entry.portrait = nullptr;
            }
}

void GrandparentTable::Clear()
{
    ReleasePortraits();
    mGrandmothers.clear();
    mGrandfathers.clear();
}

bool GrandparentTable::Load(bool force)
{
    // Only the grandmothers are tested: while that list is empty the load goes ahead even without
    // `force`.
    if (!mGrandmothers.empty() && !force)
        return true;
    Clear();
    if (!DescriptionTable::LoadResource(*this, kChunkId, kResourceId))
        BuildDefaults();
    return true;
}

void GrandparentTable::BuildDefaults()
{
    Clear();
    for (u32 isMale : {0u, 1u}) {
        std::vector<GrandparentEntry>& list = List(isMale);
        list.reserve(kEntryCount);
        for (u32 i = 0; i < kEntryCount; ++i) {
            list.push_back(GrandparentEntry{std::make_unique<KinDescription>()});
            KinDescription& d = *list.back().description;
            d.isMale = isMale;
            // Zeroed, so the digits copied below end in a terminator: entry 25 becomes "25" in
            // wide units.
            char16_t number[KinDescription::kNameUnits] = {};
            char text[KinDescription::kNameUnits];
            std::snprintf(text, sizeof text, "%i", int(i));
            for (u32 c = 0; text[c] != 0; ++c)
                number[c] = char16_t(text[c]);
            d.SetName(0, isMale ? u"grandpa" : u"grandma");
            d.SetName(1, number);
        }
    }
}

void GrandparentTable::Stream(Recon& stream, u32)
{
    if (stream.GetMode() == Recon::kLoad)
        ReleasePortraits();   // the entries they belong to are about to go
    // Grandfathers are passed first because the streamer puts the male count and list ahead of the
    // female ones; swapping the arguments would exchange the genders of a stored table.
    DescriptionTable::StreamLists(stream, kVersion, mGrandfathers, mGrandmothers, kEntryCount);
}

ResourceBlob* GrandparentTable::MakeBlob()
{
    return ReconBlob::FromObject(*this, kVersion);
}

bool GrandparentTable::ReadBlob(const u8* data, u32 size)
{
    if (DescriptionTable::ReadBlob(*this, kChunkId, data, size))
        return true;
    // Replaces whatever part of the blob was read, so the table is usable even when false is
    // returned.
    BuildDefaults();
    return false;
}

bool GrandparentTable::WriteFile()
{
    return DescriptionTable::WriteFile(*this, kVersion, kFileName, "w");
}

bool GrandparentTable::LoadPortraits()
{
    if (mGrandmothers.empty() || mGrandfathers.empty())
        return false;
    // The references held from an earlier call are given back before the pointers are overwritten
    // below.
    ReleasePortraits();
    // At most the entries each list holds: a short table must not be read past its end.
    for (u32 isMale : {0u, 1u}) {
        std::vector<GrandparentEntry>& list = List(isMale);
        for (u32 i = 0; i < kEntryCount && i < list.size(); ++i) {
            char name[32];
            GetPortraitName(isMale, i, name, sizeof name);
            list[i].portrait = gTextureSet.Get(EResourceNameToId(name));
        }
    }
    return true;
}

const GrandparentEntry* GrandparentTable::Get(u32 isMale, u32 index) const
{
    const std::vector<GrandparentEntry>& list = List(isMale);
    return index < list.size() ? &list[index] : nullptr;
}

bool GrandparentTable::SetDescription(u32 isMale, u32 index, const KinDescription& description)
{
    std::vector<GrandparentEntry>& list = List(isMale);
    // The description pointer is tested as well as the index, because the new value is copied into
    // the existing object rather than replacing it.
    if (index >= kEntryCount || index >= list.size() || !list[index].description)
        return false;
    *list[index].description = description;
    return true;
}

void GrandparentTable::GetPortraitName(u32 isMale, u32 index, char* out, u32 capacity)
{
    // With no capacity `out` is left untouched. Otherwise index 3 gives "am_grandparent_3" for a
    // male.
    if (capacity != 0)
        std::snprintf(out, capacity, "%s_grandparent_%i", isMale ? "am" : "af", int(index));
}
