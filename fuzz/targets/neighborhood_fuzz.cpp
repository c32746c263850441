// The neighbourhood's 'NGBH' record and the families' 'FAMI' records: any bytes read as each record alone,
// then both put into a neighbourhood file as chunks, the neighbourhood loaded from it, saved and loaded back.
//
// Whatever was read: a family's member count never reaches past the record, a record that loads saves and
// loads back to the same family (money capped), a loaded neighbourhood holds family 0, keeps its families in
// family order with no empty scenario family (of a number no other family has), and a saved neighbourhood loads
// back with the same families and values. The one family a reload may drop is the empty second family of a
// scenario number the file held twice: the first load dropped only the first of that number, the reload drops
// the one left (see ExpectedAfterReload).
//
// Input: three parts (fuzz::Split): u32 'NGBH' version (big-endian) then the 'NGBH' record; the 'FAMI'
// record; u16 chunk ids (big-endian) under which the 'FAMI' record is put into the file.
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/game/support/recon_bytes.h"
#include "fuzz_target.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/reconblob.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"

namespace {

// Reads a record from its bytes in one exact-size block, so that a read past the stream's end is seen.
s32 ReadRecord(ReconStreamable& object, u32 typeId, u32 version, const fuzz::Bytes& record)
{
    const fuzz::Bytes header = recontest::LE().u32v(0).u32v(version).u32v(typeId).bytes;
    fuzz::ExactCopy data(nullptr, header.size() + record.size());
    std::memcpy(data.Data(), header.data(), header.size());
    if (!record.empty())
        std::memcpy(data.Data() + header.size(), record.data(), record.size());
    ResourceBlob blob{u32(data.Size()), data.Data(), 0};
    return ReconBlob::ReadInto(object, blob, nullptr);
}

void PutChunk(NghResFile& file, u32 type, s16 id, u32 version, const fuzz::Bytes& record)
{
    const fuzz::Bytes header = recontest::LE().u32v(0).u32v(version).u32v(type).bytes;
    ResourceBlob* blob = NewResourceBlob(u32(header.size() + record.size()));
    if (!blob)
        return;
    std::memcpy(blob->data, header.data(), header.size());
    if (!record.empty())
        std::memcpy(blob->data + header.size(), record.data(), record.size());
    char name[4];
    file.AddResource(blob, type, id, FixedString(name, 4), 0);
}

void ResolveMarker(RefWString& text) { text = text.Substr(1, 10); }

void SameFamily(const Family& a, const Family& b)
{
    if (a.GetLot() != b.GetLot() || a.GetCreationOrder() != b.GetCreationOrder() ||
        a.GetPropertyValue() != b.GetPropertyValue() || a.GetFriendCount() != b.GetFriendCount() ||
        a.GetFlags() != b.GetFlags() || a.GetMemberCount() != b.GetMemberCount())
        fuzz::Fail("a saved family loads back to other values");
    if (b.GetMoney() != (a.GetMoney() > kFamilyMoneyCap ? kFamilyMoneyCap : a.GetMoney()))
        fuzz::Fail("a saved family's money is not capped");
    for (s32 i = 0; i < a.GetMemberCount(); ++i)
        if (*const_cast<Family&>(a).GetMemberAt(i) != *const_cast<Family&>(b).GetMemberAt(i))
            fuzz::Fail("a saved family loads back with other members");
}

void CheckFamilies(Neighborhood& neighborhood, const bool* sharedNumbers)
{
    if (!neighborhood.GetFamilyByNumber(0))
        fuzz::Fail("a loaded neighbourhood has no family 0");
    for (s32 i = 0; i + 1 < neighborhood.GetFamilyCount(); ++i) {
        const Family* a = neighborhood.GetFamilyAt(i);
        const Family* b = neighborhood.GetFamilyAt(i + 1);
        if (a->GetCreationOrder() < b->GetCreationOrder() ||
            (a->GetCreationOrder() == b->GetCreationOrder() && a->GetNumber() < b->GetNumber()))
            fuzz::Fail("the families are not in family order");
    }
    // The load looks at the first family of each number only: when the file held two (a plain and a progress
    // family may share a number), the second is left as it is.
    for (s32 number = 20; number <= 27; ++number)
        if (Family* family = neighborhood.GetFamilyByNumber(number))
            if (!sharedNumbers[number - 20] && family->GetMemberCount() == 0)
                fuzz::Fail("an empty scenario family survived the load");
    if (neighborhood.GetFamilyAt(neighborhood.GetFamilyCount()) || neighborhood.GetFamilyAt(-1))
        fuzz::Fail("a family was found outside the list");
}

// The family numbers a saved neighbourhood loads back with: its own, in its order, less what the load's rule
// drops again. The load deletes the first family of each scenario number when it has no members; a file with two
// families of one such number (a plain and a progress family) keeps the second through the first load, and as
// the only one of its number the reload deletes it when it is empty. A family with members is never dropped.
std::vector<s32> ExpectedAfterReload(const Neighborhood& neighborhood)
{
    std::vector<const Family*> families;
    for (s32 i = 0; i < neighborhood.GetFamilyCount(); ++i)
        families.push_back(neighborhood.GetFamilyAt(i));
    for (s32 number = 20; number <= 27; ++number)
        for (auto at = families.begin(); at != families.end(); ++at)
            if ((*at)->GetNumber() == number) {
                if ((*at)->GetMemberCount() == 0)
                    families.erase(at);
                break;
            }
    std::vector<s32> numbers;
    for (const Family* family : families)
        numbers.push_back(family->GetNumber());
    return numbers;
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 3);
    const fuzz::Bytes& ngbh = parts[0];
    const fuzz::Bytes& fami = parts[1];
    const fuzz::Bytes& ids = parts[2];
    if (ngbh.size() < 4)
        return;
    const u32 version = u32(ngbh[0]) << 24 | u32(ngbh[1]) << 16 | u32(ngbh[2]) << 8 | ngbh[3];
    const fuzz::Bytes record(ngbh.begin() + 4, ngbh.end());
    Neighborhood::SetHooks(NeighborhoodHooks{nullptr, nullptr, &ResolveMarker});

    {
        Neighborhood alone;
        ReadRecord(alone, kNeighborhoodTypeId, version, record);
        Family family;
        if (ReadRecord(family, kFamilyTypeId, kFamilyRecordVersion, fami) == 0) {
            family.SetNumber(1);
            ResourceBlob* saved = ReconBlob::FromObject(family, kFamilyRecordVersion);
            if (!saved)
                fuzz::Fail("a loaded family could not be saved");
            Family again;
            if (ReconBlob::ReadInto(again, *saved, nullptr) != 0)
                fuzz::Fail("a saved family does not load");
            FreeResourceBlob(saved);
            if (again.GetNameString().Length() > family.GetNameString().Length())
                fuzz::Fail("a saved family's name grew");
            SameFamily(family, again);
        }
    }

    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    {
        NghResFile file;
        PutChunk(file, kNeighborhoodTypeId, 1, version, record);
        bool shared[8] = {};
        u32 seen[8] = {};
        for (size_t i = 0; i + 1 < ids.size() && i < 16; i += 2) {
            const u16 id = u16(ids[i] << 8 | ids[i + 1]);
            PutChunk(file, kFamilyTypeId, s16(id), kFamilyRecordVersion, fami);
            const u32 number = id & ~u32(kProgressChunkBit);
            if (id != 0xFFFF && number >= 20 && number <= 27)
                shared[number - 20] = ++seen[number - 20] > 1;
        }
        neighborhood.Load(file);
        CheckFamilies(neighborhood, shared);

        NghResFile saved;
        if (neighborhood.Save(saved, kNeighborhoodSaveVersion) != 0)
            fuzz::Fail("a loaded neighbourhood could not be saved");
        Neighborhood again;
        gNeighborhood = &again;
        if (again.Load(saved) != 0)
            fuzz::Fail("a saved neighbourhood does not load");
        CheckFamilies(again, shared);
        const std::vector<s32> expected = ExpectedAfterReload(neighborhood);
        if (again.GetFamilyCount() != s32(expected.size()))
            fuzz::Fail("a saved neighbourhood loads back with other families");
        for (s32 i = 0; i < again.GetFamilyCount(); ++i)
            if (again.GetFamilyAt(i)->GetNumber() != expected[size_t(i)])
                fuzz::Fail("a saved neighbourhood loads back with other families");
        for (s32 v = 0; v < kNeighborhoodValueCount; ++v)
            if (v != kValueTutorialStage && again.GetValue(v) != neighborhood.GetValue(v))
                fuzz::Fail("a saved neighbourhood loads back with other values");
        gNeighborhood = &neighborhood;
    }
    gNeighborhood = nullptr;
    Neighborhood::SetHooks(NeighborhoodHooks{});
}

fuzz::Bytes NeighborhoodSeed(u32 version, bool borrowed)
{
    recontest::LE out;
    out.u32v(0);   // replaced below by the version, big-endian
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        out.u16v(u16(i * 3));
    out.wide(u"Pleasantview");
    if (borrowed)
        out.u16v(5);
    fuzz::Bytes bytes = out.bytes;
    bytes[0] = u8(version >> 24);
    bytes[1] = u8(version >> 16);
    bytes[2] = u8(version >> 8);
    bytes[3] = u8(version);
    return bytes;
}

fuzz::Bytes FamilySeed(u32 count, const char16_t* name, s32 lot)
{
    recontest::LE out;
    out.u32v(u32(lot)).u32v(3).u32v(2000000).u32v(500).u32v(2).u32v(5).u32v(count);
    for (u32 i = 0; i < count && i < 4; ++i)
        out.u32v(0x1000 + i);
    out.wide(name);
    return out.bytes;
}

fuzz::Bytes Concat(fuzz::Bytes first, const fuzz::Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Seeds(const fuzz::Seeds& out)
{
    const fuzz::Bytes ids = {0x00, 0x02, 0x40, 0x03, 0x00, 0x15, 0xFF, 0xFF};
    out.Add("current", fuzz::Join({NeighborhoodSeed(97, true), FamilySeed(2, u"Goth", 3), ids}));
    out.Add("old-version", fuzz::Join({NeighborhoodSeed(92, false), FamilySeed(0, u"#Goth", 14), ids}));
    out.Add("marked-name", fuzz::Join({NeighborhoodSeed(93, true), FamilySeed(1, u"#Pleasant", 2), ids}));
    out.Add("member-count-past-the-end", fuzz::Join({NeighborhoodSeed(97, true), FamilySeed(0x40000000, u"X", 0), ids}));
    // A whole player family record under number 3 with bit 0x4000: the family, its inventory and its progress.
    out.Add("progress-family", fuzz::Join({NeighborhoodSeed(97, true),
                                           Concat(FamilySeed(2, u"Goth", 3), recontest::ProgressRecordTail()),
                                           {0x40, 0x03, 0x00, 0x02}}));
    // A plain and a progress family of scenario number 24, both empty: the load drops the first, the reload
    // the second.
    out.Add("scenario-number-twice", fuzz::Join({NeighborhoodSeed(97, true), FamilySeed(0, u"Goth", 0),
                                                 {0x40, 0x18, 0x00, 0x18, 0x00, 0x02}}));
    // The same with a short 'NGBH' and 'FAMI' record, among numbers past 32767 and 255.
    out.Add("scenario-number-twice-short",
            {0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
             0x40, 0x18, 0x10, 0x00, 0x00, 0x18, 0x5D, 0x04, 0x00, 0x00, 0xC1, 0xC1, 0x00, 0xFF, 0x08});
    fuzz::Bytes cut = NeighborhoodSeed(97, true);
    cut.resize(40);
    out.Add("short", fuzz::Join({cut, FamilySeed(1, u"Y", 0), {0x00, 0x01}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, &Input, &Seeds};
