// Data sets ("DTST"): entries naming a set, an id and the embedded resource's bytes, each loaded through its
// set by the running Resource Loader from the data set's own stream (data sets may nest), then the
// references given back, taken again and given back as the set's cache does.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "audio/e_rsoundevent.h"
#include "data/e_rdataset.h"
#include "effects/e_reffectsattachment.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kResidentTrack = 0x77;

fuzz::Residents gResidents;

// The sets an entry may name. Data sets come first: purging one releases what it held into the others.
EResourceSet* const kSets[] = {&gDatasetSet, &gSoundTrackDataSet, &gEffectsAttachmentSet};
const u32           kResidentCounts[] = {0, 1, 0};

void SetUp()
{
    // The drive lists the disc's files when it is first used; the loader starts without an index.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
    gDatasetSet.Init("datasets");
    gSoundTrackDataSet.Init("soundtrackdatas");
    gEffectsAttachmentSet.Init("effectsAttachments");
    ERDataset::InstallReader();
    ERSoundEvent::InstallReaders();
    REffectsAttachment::InstallReader();
    gResidents.Add(gSoundTrackDataSet, new ERSoundTrackData(), kResidentTrack);
    gResidents.Settle();
}

// What the input's data sets left cached goes, so that the next input finds the sets as set-up left them.
void PurgeSets()
{
    for (bool purged = true; purged;) {
        purged = false;
        for (EResourceSet* set : kSets)
            while (set->PurgeAll())
                purged = true;
    }
    for (u32 i = 0; i < std::size(kSets); ++i)
        if (u32(kSets[i]->GetTable().Count()) != kResidentCounts[i])
            fuzz::Fail("a resource a data set loaded is still referenced after the data set went");
}

void Input(const u8* data, size_t size)
{
    ERDataset* dataset = fuzz::Make<ERDataset>(gDatasetSet, fuzz::Bytes(data, data + size), 9);
    if (!dataset)
        fuzz::Fail("the set made no data set");
    if (gDatasetSet.GetReadValue() != -1.0f)
        fuzz::Fail("the reading progress was left set");
    for (const EDatasetEntry& e : dataset->entries)
        if (!e.set || !e.resource || e.resource->GetId() != e.id)
            fuzz::Fail("a data set entry holds no resource, or another than its id names");
    fuzz::CycleDependencies(*dataset);
    dataset->Release();
    PurgeSets();
    gResidents.Check();
}

// Entries, each an embedded resource with its own header.
struct Entry {
    const char* set;
    u32         id;
    fuzz::Bytes resource;
    u32         skip;
};

fuzz::Bytes Dataset(const std::vector<Entry>& entries)
{
    streamtest::BE payload;
    payload.raw(fuzz::Bytes(64, 0x11)).u32v(u32(entries.size()));
    for (const Entry& e : entries) {
        fuzz::Bytes name(32, 0);
        std::memcpy(name.data(), e.set, std::min<size_t>(32, std::strlen(e.set)));
        payload.raw(name).u32v(e.id).u32v(u32(e.resource.size())).u32v(e.skip).raw(fuzz::Bytes(e.skip, 0xEE));
        payload.raw(e.resource);
    }
    return fuzz::Resource(ESignature("DTST"), 10, payload.bytes);
}

void Seeds(const fuzz::Seeds& out)
{
    const fuzz::Bytes track = fuzz::Resource(ESignature("STRD"), 1, streamtest::BE().u32v(0x48323732).u32v(7).bytes);
    const fuzz::Bytes attachment =
        fuzz::Resource(ESignature("EATC"), 2, streamtest::BE().u8v(1).u8v(2).u16v(0).u32v(0x10).bytes);
    out.Add("two-kinds", Dataset({{"soundtrackdatas", 5, track, 0}, {"effectsAttachments", 6, attachment, 3}}));
    out.Add("resident-and-unknown",
            Dataset({{"SoundTrackDatas", kResidentTrack, track, 0}, {"no such set", 8, track, 0}}));
    out.Add("nested", Dataset({{"datasets", 12, Dataset({{"soundtrackdatas", 13, track, 0}}), 0},
                               {"effectsattachments", 14, attachment, 0}}));
    // Data set 15 holding, besides a soundtrack, data set 15 again.
    const fuzz::Bytes again = Dataset({{"soundtrackdatas", 17, track, 0}});
    out.Add("holds-itself", Dataset({{"datasets", 15, Dataset({{"soundtrackdatas", 16, track, 0},
                                                               {"datasets", 15, again, 0}}), 0}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
