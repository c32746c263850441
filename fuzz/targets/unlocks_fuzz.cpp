// Item unlocks: the unlock block of a progress record loaded through the Recon stream in either record
// version, then saved and loaded back; and the kind-5 table read from a "KinsObjects" quick-data image.
//
// Input: two parts. The first: one byte whose lowest bit picks the record version (1: 97, 0: 16), then the
// stream. The second: the quick-data resource.
#include <climits>

#include "../../tests/game/support/objectdata_builders.h"
#include "../../tests/game/support/recon_bytes.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/recon.h"
#include "simulator/world/unlockregistry.h"
#include "text/e_crc.h"

namespace {

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
}

// The first byte is consumed as the version selector and the rest is the stream. An empty part
// gives version 16 with an empty stream, so the byte is not read when it is missing.
void ReadBlock(const fuzz::Bytes& part)
{
    const u32 version = !part.empty() && (part[0] & 1) ? 97 : 16;
    fuzz::ExactCopy stream(part.empty() ? nullptr : part.data() + 1, part.empty() ? 0 : part.size() - 1);
    UnlockRegistry loaded;
    // One flag is set before the load, so the all-zero check for old versions would notice a load
    // that merely left the registry untouched.
    loaded.Unlock(5, 1);
    Recon load;
    load.Init(stream.Data(), u32(stream.Size()), Recon::kLoad);
    loaded.Stream(load, version);
    // The position may pass the end of a short stream, but only with an error set.
    if (load.GetPosition() > stream.Size() && load.GetError() == 0)
        fuzz::Fail("a block cut short was not reported");
    if (version <= UnlockRegistry::kLastOldVersion)
        for (u32 w = 0; w < UnlockRegistry::kWords; ++w)
            if (loaded.GetWord(w) != 0)
                fuzz::Fail("older progress data left a flag set");
    // Runs from -1 up to kKinds itself, so the queries are also asked for numbers at and beyond
    // both ends of the kind range.
    for (s32 kind = -1; kind <= UnlockRegistry::kKinds; ++kind) {
        if (loaded.CountUnlocked(kind) > loaded.Capacity(kind))
            fuzz::Fail("more items unlocked than a kind holds");
        for (s32 i : {-1, 208})
            if (loaded.IsUnlocked(kind, i) || loaded.IsNew(kind, i))
                fuzz::Fail("an item outside a kind has a flag");
    }

    // The measure pass supplies the exact buffer size, so a save that writes more than it measured
    // shows up as an error. Version 97 is used here whatever version was loaded, since a load at
    // an old version must leave every word zero.
    Recon measure;
    measure.InitMeasure();
    loaded.Stream(measure, 97);
    fuzz::Bytes saved(measure.GetPosition(), 0);
    Recon save;
    save.Init(saved.data(), u32(saved.size()), Recon::kSave);
    loaded.Stream(save, 97);
    UnlockRegistry again;
    Recon reload;
    reload.Init(saved.data(), u32(saved.size()), Recon::kLoad);
    again.Stream(reload, 97);
    if (save.GetError() != 0 || reload.GetError() != 0)
        fuzz::Fail("a saved block does not fit its measure pass");
    for (u32 w = 0; w < UnlockRegistry::kWords; ++w)
        if (again.GetWord(w) != loaded.GetWord(w))
            fuzz::Fail("a saved block loads back different");
}

void ReadTable(const fuzz::Bytes& part)
{
    const u32 id = ECrc32::OfIdentifier("KinsObjects");
    ERQuickData* objects = fuzz::Make<ERQuickData>(gQuickDataSet, part, id);
    if (objects) {
        gQuickDataSet.AddResource(objects, id);
        // If the set answers this id with anything else, the new resource is given up here, and
        // the null pointer keeps the release at the end from running twice.
        if (gQuickDataSet.FindById(id) != objects) {
            objects->Release();
            objects = nullptr;
        } else if (objects->GetRefCount() == 0) {
            // A count of zero means there is no reference to give back later, so one is taken to
            // balance the release at the end.
            gQuickDataSet.AddRef(objects);
        }
    }
    UnlockRegistry::LoadResFileTable();
    const u32 count = UnlockRegistry::GetTableCount();
    if (count > UnlockRegistry::kTableEntries)
        fuzz::Fail("the table holds more than 128 entries");
    for (u32 i = 0; i < UnlockRegistry::kTableEntries; ++i) {
        const UnlockRegistry::TableEntry& entry = UnlockRegistry::GetTableEntry(i);
        // Entries below the count need a positive threshold; the rest need a threshold of zero or
        // less and id 0. With a count of 2, entries 0 and 1 are filled and entry 2 onward must be
        // blank.
        if ((i < count) != (entry.threshold > 0) || (i >= count && entry.id != 0))
            fuzz::Fail("a table entry does not match the count");
    }
    UnlockRegistry registry;
    // No int threshold can exceed INT_MAX, so the number of unlocked items of kind 5 must equal
    // the table's count.
    registry.UnlockByValue(INT_MAX);
    if (u32(registry.CountUnlocked(5)) != count)
        fuzz::Fail("the highest score does not unlock every loaded entry");
    // Index 0 is required even if a later entry repeats the same id, so the search has to answer
    // the first match.
    if (count > 0 && registry.IndexOfId(UnlockRegistry::GetTableEntry(0).id) != 0)
        fuzz::Fail("the first entry is not found by its id");
    // The reference held here goes back before the set is purged, so the next input starts without
    // this resource.
    if (objects)
        objects->Release();
    gQuickDataSet.PurgeAll();
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    ReadBlock(parts[0]);
    ReadTable(parts[1]);
}

void Seeds(const fuzz::Seeds& out)
{
    recontest::LE block;
    block.u8v(1);
    // Each word repeats its index in both bytes, for example 0x0202 for w = 2 and 0x3F3F for w =
    // 63, so a shifted or swapped word changes the result.
    for (u16 w = 0; w < 64; ++w)
        block.u16v(u16(w * 0x0101));
    recontest::LE old;
    old.u8v(0);
    // All bits are set on purpose: with selector 0 the version is 16, and ReadBlock then demands
    // that none of them survive.
    for (u16 w = 0; w < 39; ++w)
        old.u16v(0xFFFF);

    objtest::Kins kins;
    for (u32 s = 0; s < 3; ++s) {
        objtest::Source source;
        for (u32 d = 0; d < 2; ++d) {
            objtest::Definition definition{0x500 + 0x10 * s + d, s16(d + 1), 4};
            // The second number is 0 and 5 for source 0, 0 and 0 for source 1, and 2 and 7 for
            // source 2, so the image mixes zero and positive values.
            definition.halves = {{12, u16(s == 1 ? 0 : s16(d * 5 + s))}};
            source.definitions.push_back(definition);
        }
        kins.sources.push_back(source);
    }
    const fuzz::Bytes image = quicktest::Resource(objtest::KinsImage(kins));
    out.Add("new-block", fuzz::Join({block.bytes, image}));
    out.Add("old-block", fuzz::Join({old.bytes, image}));
    // Byte 1 selects version 97, which leaves a stream of just two bytes, 2 and 3.
    out.Add("short-block", fuzz::Join({fuzz::Bytes{1, 2, 3}, image}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
