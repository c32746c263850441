// Sound resources: sound events ("SEVT": settings, entry lists and the soundtrack they hold), soundtracks
// ("STRD": instruction words, some operands renumbered) and ambient scores (no header: words, a data block,
// layers of values and items). The same bytes go to each kind's reader as its set makes it, and are read
// again in place as a reload does.
#include "audio/e_rambientscore.h"
#include "audio/e_rsoundevent.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kTrackId = 0x5EA7;   // the soundtrack resident in its set

fuzz::Residents gResidents;

void SetUp()
{
    gSoundTrackDataSet.Init("soundtrackdatas");
    gSoundEventSet.Init("soundevents");
    gAmbientScoreSet.Init("ambientscores");
    ERSoundEvent::InstallReaders();
    ERAmbientScore::InstallReader();
    gResidents.Add(gSoundTrackDataSet, new ERSoundTrackData(), kTrackId);
    gResidents.Settle();
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);

    if (ERSoundEvent* event = fuzz::Make<ERSoundEvent>(gSoundEventSet, bytes, 7)) {
        fuzz::Reload(*event, bytes);
        if (event->soundtrack && event->soundtrack->GetId() != kTrackId)
            fuzz::Fail("a sound event holds a soundtrack that was never loaded");
        event->Release();
    }
    if (ERSoundTrackData* track = fuzz::Make<ERSoundTrackData>(gSoundTrackDataSet, bytes, 8)) {
        if (track->words.Count() > size / 4)
            fuzz::Fail("a soundtrack holds more words than its bytes");
        track->Release();
    }
    if (ERAmbientScore* score = fuzz::Make<ERAmbientScore>(gAmbientScoreSet, bytes, 9)) {
        fuzz::Reload(*score, bytes);
        if (score->layers.Count() > size / 38)
            fuzz::Fail("an ambient score holds more layers than its bytes");
        score->Release();
    }
    gResidents.Check();
}

fuzz::Bytes Score(u32 blockBytes, std::initializer_list<u32> itemsPerLayer)
{
    streamtest::BE out;
    out.u32v(1).u32v(2).u32v(3).u32v(blockBytes).raw(streamtest::CountingBytes(blockBytes));
    out.u32v(4).u8v(5).u8v(2).u8v(6).u32v(u32(itemsPerLayer.size()));
    for (u32 items : itemsPerLayer) {
        out.u32v(items);
        for (u32 v = 0; v < 6; ++v)
            out.u32v(0x3F800000u + v);
        out.raw(streamtest::CountingBytes(10));
        for (u32 i = 0; i < items; ++i)
            out.u32v(0xA0000000u + i);
    }
    return out.bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    // An event with two lists and the resident soundtrack, one without a script, one naming no soundtrack.
    streamtest::BE event;
    event.u8v(3).u8v(1).u8v(0xA1).u8v(0xA2).u8v(0xA3).u8v(0xFF).u16v(0xB1B2).raw(streamtest::CountingBytes(7));
    event.u32v(2).u32v(1).raw(streamtest::CountingBytes(8)).u32v(2).raw(streamtest::CountingBytes(16));
    out.Add("event", fuzz::Resource(ESignature("SEVT"), 1, streamtest::BE(event).u32v(kTrackId).bytes));
    out.Add("event-unknown-track", fuzz::Resource(ESignature("SEVT"), 1, streamtest::BE(event).u32v(99).bytes));
    out.Add("event-no-script", fuzz::Resource(ESignature("SEVT"), 1, {9, 0}));
    streamtest::BE words;
    for (u32 op : {72u, 73u, 6u, 4u, 24u, 0xC8u})
        words.u32v(op << 24 | 50u << 16 | 55u << 8 | 50u);
    out.Add("soundtrack", fuzz::Resource(ESignature("STRD"), 1, words.bytes));
    out.Add("soundtrack-odd", fuzz::Resource(ESignature("STRD"), 1, streamtest::CountingBytes(14)));
    out.Add("score", Score(5, {2, 0, 1}));
    out.Add("score-empty", Score(0, {}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
