// The costume table (see costumetable.h).
#include "description/costumetable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "simulator/core/resourceblob.h"

namespace {

// The costume names by number: the first six and the last five stand alone, the numbers between are ten
// careers of seven levels each.
constexpr const char* kFirstCostumes[] = {"naked", "swimsuit", "PJ", "marriage", "workout", "sci_fi_jumpsuit"};
// Careers are indexed by quotient, so their order here fixes the number of each costume: moving
// one renames the costumes of that career in the default table.
constexpr const char* kCareers[] = {"athlete", "doctor",   "scientist", "business", "mobster",
                                    "politician", "artist", "fashion",  "military", "law_enforcement"};
constexpr const char* kLastCostumes[] = {"yeti", "panda", "robot", "swimsuit2", "swimsuit3"};
constexpr u32 kCareerLevels = 7;
constexpr u32 kFirstCount = std::size(kFirstCostumes);
constexpr u32 kCareerCostumes = u32(std::size(kCareers)) * kCareerLevels;
// 6 + 10 * 7 + 5 = 81. A name added to or removed from one list stops the build until
// `kCostumeCount` agrees, which keeps the index arithmetic below inside the arrays.
static_assert(kFirstCount + kCareerCostumes + std::size(kLastCostumes) == CostumeTable::kCostumeCount);

struct NamedCostumes {
    char names[CostumeTable::kCostumeCount][KinDescription::kNameUnits];
    NamedCostumes()
    {
        // Numbers 6 to 75 split into career and level: 6 gives "athlete1", 13 gives (13 - 6) / 7 =
        // 1 and level 1, so "doctor1", and 75 gives "law_enforcement7". Number 76 is then the
        // first of the last names, "yeti".
        for (u32 i = 0; i < CostumeTable::kCostumeCount; ++i) {
            if (i < kFirstCount)
                std::snprintf(names[i], sizeof names[i], "%s", kFirstCostumes[i]);
            else if (i < kFirstCount + kCareerCostumes)
                std::snprintf(names[i], sizeof names[i], "%s%u", kCareers[(i - kFirstCount) / kCareerLevels],
                              unsigned((i - kFirstCount) % kCareerLevels + 1));
            else
                std::snprintf(names[i], sizeof names[i], "%s", kLastCostumes[i - kFirstCount - kCareerCostumes]);
        }
    }
};

const NamedCostumes& Names()
{
    // Built on the first call and kept until the program ends, so the pointers `GetCostumeName`
    // hands out do not go stale.
    static const NamedCostumes names;
    return names;
}

const char* GenderName(u32 isMale) { return isMale ? "male" : "female"; }

void SetNarrowName(KinDescription& d, u32 field, const char* text)
{
    // Zeroed first, and the loop leaves the last unit alone, so the copy is terminated even when
    // `text` is cut. `text` must not be null.
    char16_t wide[KinDescription::kNameUnits] = {};
    for (u32 i = 0; i + 1 < KinDescription::kNameUnits && text[i] != 0; ++i)
        wide[i] = char16_t(u8(text[i]));
    d.SetName(field, wide);
}

bool NameBefore(const KinDescription& a, const KinDescription& b)
{
    // Names are narrowed before comparing so that sorting and searching use one order. A name
    // sorts before a longer one it begins: "swimsuit" comes before "swimsuit2".
    char left[KinDescription::kNameUnits], right[KinDescription::kNameUnits];
    DescriptionTable::NarrowName(a.firstName, left);
    DescriptionTable::NarrowName(b.firstName, right);
    return std::strcmp(left, right) < 0;
}

} // namespace

const char* CostumeTable::GetCostumeName(u32 number)
{
    return number < kCostumeCount ? Names().names[number] : nullptr;
}

void CostumeTable::Clear()
{
    mMales.clear();
    mFemales.clear();
}

bool CostumeTable::Load()
{
    // A read that fails midway may leave some entries behind; `BuildDefaults` clears both lists
    // before filling them.
    if (!DescriptionTable::LoadResource(*this, kChunkId, kResourceId))
        BuildDefaults();
    return true;
}

void CostumeTable::Dress(KinDescription& entry, u32 isMale, const char* costume)
{
    // The base comes first because it resets the whole record, names included; names set before it
    // would be lost.
    entry.InitNakedBase(isMale);
    SetNarrowName(entry, 0, costume);
    SetNarrowName(entry, 1, GenderName(isMale));
}

// `IndexOf` searches by halves, so this must run after entries are appended or loaded. Entries of
// equal name keep their relative order.
void CostumeTable::Sort(DescriptionTable::List& list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return NameBefore(*a, *b); });
}

void CostumeTable::BuildDefaults()
{
    Clear();
    for (u32 isMale : {1u, 0u}) {
        DescriptionTable::List& list = List(isMale);
        list.reserve(kCostumeCount);
        for (u32 i = 0; i < kCostumeCount; ++i) {
            list.push_back(std::make_unique<KinDescription>());
            Dress(*list.back(), isMale, GetCostumeName(i));
        }
        // Sorted only once the list is full: `GetCostumeName` goes by number, while positions in
        // the finished list go by name.
        Sort(list);
    }
}

void CostumeTable::Stream(Recon& stream, u32)
{
    // The version comes from the stream itself, so the parameter is unused. `kCostumeCount` only
    // reserves room here and does not limit how many entries are read.
    const u32 version = DescriptionTable::StreamLists(stream, kVersion, mMales, mFemales, kCostumeCount);
    if (stream.GetMode() != Recon::kLoad)
        return;
    for (u32 isMale : {1u, 0u}) {
        DescriptionTable::List& list = List(isMale);
        // A version-1 table lacks the costumes added since: they come dressed as the naked base, named by
        // the number each takes (79 costumes gain "swimsuit2" and "swimsuit3").
        if (version == 1)
            for (u32 extra = 0; extra < 2; ++extra) {
                list.push_back(std::make_unique<KinDescription>());
                // The new entry is already counted, so with 79 loaded the size is 80 and the
                // number 79, "swimsuit2". This has to happen before the sort, while the size still
                // stands for the number.
                const char* name = GetCostumeName(u32(list.size() - 1));
                Dress(*list.back(), isMale, name ? name : "");
            }
        Sort(list);
    }
}

ResourceBlob* CostumeTable::MakeBlob()
{
    return ReconBlob::FromObject(*this, kVersion);
}

bool CostumeTable::ReadBlob(const u8* data, u32 size)
{
    if (DescriptionTable::ReadBlob(*this, kChunkId, data, size))
        return true;
    BuildDefaults();
    return false;
}

bool CostumeTable::WriteFile()
{
    return DescriptionTable::WriteFile(*this, kVersion, kFileName, "wb");
}

// The key is cut and narrowed like the stored names, so an overlong name is compared by the part
// that fits.
s32 CostumeTable::IndexOf(u32 isMale, const char* name) const
{
    KinDescription key;
    SetNarrowName(key, 0, name);
    const DescriptionTable::List& list = List(isMale);
    const auto at = std::lower_bound(list.begin(), list.end(), key,
                                     [](const auto& entry, const KinDescription& k) { return NameBefore(*entry, k); });
    // The search stops at the first entry not before the key; if the key is not before that entry
    // either, the two names are equal.
    if (at == list.end() || NameBefore(key, **at))
        return -1;
    return s32(at - list.begin());
}

const KinDescription* CostumeTable::Find(u32 isMale, const char* name) const
{
    if (const s32 index = IndexOf(isMale, name); index >= 0)
        return List(isMale)[u32(index)].get();
    // Ends the fallback: without this test a list lacking "PJ" would make the call below repeat
    // itself forever.
    if (std::strncmp(name, "PJ", 2) == 0)
        return nullptr;
    return Find(isMale, "PJ");
}

const KinDescription* CostumeTable::Get(u32 isMale, u32 index) const
{
    const DescriptionTable::List& list = List(isMale);
    return index < list.size() ? list[index].get() : nullptr;
}

bool CostumeTable::SetByName(u32 isMale, const char* name, const KinDescription& description)
{
    const s32 index = IndexOf(isMale, name);
    if (index < 0)
        return false;
    KinDescription& entry = *List(isMale)[u32(index)];
    // The assignment replaces the names too, so both are written again; an entry under another
    // name would break the sorted order.
    entry = description;
    SetNarrowName(entry, 0, name);
    SetNarrowName(entry, 1, GenderName(isMale));
    entry.bakedPages = 0;
    return true;
}

bool CostumeTable::SetByIndex(u32 isMale, u32 index, const KinDescription& description)
{
    DescriptionTable::List& list = List(isMale);
    if (index >= list.size())
        return false;
    KinDescription& entry = *list[index];
    char name[KinDescription::kNameUnits];
    // The entry's name is saved before the assignment overwrites it, so the entry keeps its place
    // in the sorted list whatever name `description` carries.
    DescriptionTable::NarrowName(entry.firstName, name);
    entry = description;
    SetNarrowName(entry, 0, name);
    SetNarrowName(entry, 1, GenderName(isMale));
    entry.bakedPages = 0;
    return true;
}
