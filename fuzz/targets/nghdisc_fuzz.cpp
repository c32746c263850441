// The default neighbourhood file on the disc: a whole file laid out as the disc holds it, its blocks (part 0,
// part 1, a thumbnail and two houses) from the input, read by the file object (NghResFile::ReadFromFile),
// copied into the save cache (CopyDefaultNghToCache, which unpacks and packs every house), the houses'
// contents unpacked again from the disc and from the cache, and the neighbourhood loaded from the file (its
// record, the user-defined types, the neighbours and their type attributes, the families) over the object
// database of fuzz_lot.h.
//
// Whatever the blocks hold, a file that reads has the neighbourhood's family 0 once it is loaded.
//
// Input: six parts (fuzz::Split): u8 options (bit 0: the old layout, version 7), part 0, part 1, thumbnail 1,
// house 1 and house 2 (each a block as the file stores it, little-endian); the other thumbnails are empty and
// houses 3 to 16 are the file tests' own.
#include <vector>

#include "../../tests/game/support/ngh_builders.h"
#include "../../tests/game/support/recon_bytes.h"
#include "fuzz_lot.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/nghsavecache.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"

namespace {

using nghtest::Order;
using nghtest::Tag;

constexpr const char* kName = "DEFAULT.NGH";

void SetUp()
{
    // The drive lists the disc's files when it is first used (the loader's start): the file is there before.
    fuzz::PutDiscFile(kName, nullptr, 0);
    fuzz::LotSetUp();
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 6);
    // The rest of the file (the other thumbnails, empty, and houses 3 to 16) as the file tests' default.
    static const nghtest::Image kDefaults[2] = {nghtest::DefaultImage(Order::Little, 8, 1),
                                                nghtest::DefaultImage(Order::Little, 7, 1)};
    nghtest::Image image = kDefaults[!parts[0].empty() && (parts[0][0] & 1) ? 1 : 0];
    image.part0 = parts[1];
    image.part1 = parts[2];
    image.thumbnails[0] = parts[3];
    image.houses[0] = parts[4];
    image.houses[1] = parts[5];
    const fuzz::Bytes file = image.Write();
    fuzz::PutDiscFile(kName, file.data(), file.size());

    const fuzz::Bytes trees[3] = {treetest::TreeSetImage(optest::WorldTrees()), {}, {}};
    fuzz::Lot lot(trees);
    NghResFile ngh;
    NghResFile::ResetPart1Checksums();
    if (ngh.ReadFromFile(kName) != 0)
        return;
    for (u32 house : {1u, 2u, 16u})
        ngh.LoadHouseContents(house);
    if (CopyDefaultNghToCache(ngh, kName) == 1)
        for (u32 house : {1u, 2u}) {
            ngh.ClearHouseContents(house);
            ngh.LoadHouseContents(house);
        }
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    neighborhood.Load(ngh);
    if (!neighborhood.GetFamilyByNumber(0))
        fuzz::Fail("a loaded neighbourhood has no family 0");
    gNeighborhood = nullptr;
}

// ---- seeds -------------------------------------------------------------------------------------------------

fuzz::Bytes Blob(u32 typeId, u32 version, const fuzz::Bytes& record)
{
    recontest::LE out;
    out.u32v(0).u32v(version).u32v(typeId).raw(record);
    return out.bytes;
}

fuzz::Bytes NeighborhoodRecord()
{
    recontest::LE out;
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        out.u16v(u16(i * 3));
    out.wide(u"Pleasantview");
    out.u16v(5);
    return out.bytes;
}

fuzz::Bytes FamilyRecord(u32 count, const char16_t* name, s32 lot)
{
    recontest::LE out;
    out.u32v(u32(lot)).u32v(3).u32v(20000).u32v(500).u32v(2).u32v(5).u32v(count);
    for (u32 i = 0; i < count; ++i)
        out.u32v(0x1000 + i);
    out.wide(name);
    return out.bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    // The file tests' neighbourhood with records that load: a neighbourhood, two families and the pattern
    // chunks of the other kinds.
    std::vector<nghtest::Chunk> part1 = {
        {Tag("NGBH"), 1, Blob(kNeighborhoodTypeId, 97, NeighborhoodRecord())},
        {Tag("FAMI"), 3, Blob(kFamilyTypeId, kFamilyRecordVersion, FamilyRecord(2, u"Goth", 1))},
        {Tag("FAMI"), 1, Blob(kFamilyTypeId, kFamilyRecordVersion, FamilyRecord(0, u"Newbie", 0))},
        {Tag("NBRS"), 1, nghtest::Pattern(301, 2)},
        {Tag("User"), 0, nghtest::Pattern(10, 5)}};
    for (u32 version : {8u, 7u}) {
        const nghtest::Image image = nghtest::DefaultImage(Order::Little, version, 1);
        const fuzz::Bytes options = {u8(version == 7 ? 1 : 0)};
        const fuzz::Bytes own = nghtest::Block(1, part1, Order::Little, version);
        const std::string suffix = version == 7 ? "-old" : "";
        out.Add("patterns" + suffix, fuzz::Join({options, image.part0, image.part1, image.thumbnails[0],
                                                 image.houses[0], image.houses[1]}));
        out.Add("families" + suffix,
                fuzz::Join({options, image.part0, own, image.thumbnails[0], image.houses[0], image.houses[1]}));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
