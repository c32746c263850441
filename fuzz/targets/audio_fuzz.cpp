// Sound resources: sound events ("SEVT": settings, entry lists and the soundtrack they hold), soundtracks
// ("STRD": instruction words, some operands renumbered) and ambient scores (no header: words, a data block,
// layers of values and items). The same bytes go to each kind's reader as its set makes it, and are read
// again in place as a reload does. A soundtrack that reads is then run as a sound script: an event made of the
// same bytes plays it on an engine thread for a few hundred ticks, and every tick must stay within the
// instruction limit and leave the thread's patch entry and hit list naming parts of that event. An ambient
// score that reads is played by the ambient score player for a few simulated seconds, with listeners and hours
// taken from the input: it never plays more sounds than the score's capacity, and every sound names one of the
// score's emitters and one of that emitter's samples.
#include "ambient_score_writer.h"
#include "audio/ambientscoreplayer.h"
#include "audio/e_rambientscore.h"
#include "audio/musicdirector.h"
#include "audio/e_rsoundevent.h"
#include "audio/soundengine.h"
#include "audio/soundscripthandles.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/soundplayer.h"
#include "threads/e_frameclock.h"

namespace {

constexpr u32 kTrackId = 0x5EA7;   // the soundtrack resident in its set
constexpr u32 kRunTrackId = 0x5EA8;
constexpr u32 kTicks = 300;
constexpr u32 kScoreId = 0x5C0E;   // the played score, entered in its set
constexpr u32 kScoreFrames = 200;  // frames of 100 ms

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

// The input read from its end (the instruction words, where the header of the input is fixed).
u8 At(const fuzz::Bytes& bytes, size_t i) { return i < bytes.size() ? bytes[bytes.size() - 1 - i] : 0; }

// A sound event (naming a soundtrack that is not resident): its settings and up to three lists of up to three
// entries taken from the input's last bytes.
fuzz::Bytes EventFor(const fuzz::Bytes& bytes)
{
    streamtest::BE event;
    event.u8v(1).u8v(1);
    event.u8v(At(bytes, 0) % 3).u8v(At(bytes, 1)).u8v(At(bytes, 2) % 4).u8v(0);
    event.u16v(u16(At(bytes, 3) << 8 | At(bytes, 4)));
    event.u8v(100).u8v(At(bytes, 5) % 3).u8v(At(bytes, 6)).u8v(At(bytes, 7) & 1).u8v(At(bytes, 8)).u8v(4).u8v(44);
    const u32 lists = At(bytes, 9) % 4;
    event.u32v(lists);
    size_t next = 10;
    for (u32 l = 0; l < lists; ++l) {
        const u32 entries = At(bytes, next++) % 4;
        event.u32v(entries);
        for (u32 e = 0; e < entries; ++e)
            event.u32v(At(bytes, next++)).u32v(At(bytes, next++));
    }
    event.u32v(kRunTrackId);
    return fuzz::Resource(ESignature("SEVT"), 1, event.bytes);
}

u8 gParameterByte = 0;

bool SourceParameter(s32 object, s32 index, s32* value)
{
    if (index > 20)
        return false;
    *value = s32(gParameterByte) - 128 + object;
    return true;
}

void RunTrack(const fuzz::Bytes& bytes)
{
    ERSoundEvent* event = fuzz::Make<ERSoundEvent>(gSoundEventSet, EventFor(bytes), 10);
    if (!event)
        return;
    if (event->soundtrack)
        fuzz::Fail("the run's event found a soundtrack that is not resident");
    // The event takes the soundtrack made of the input (outside its set) with the one reference it holds.
    event->soundtrack = fuzz::Make<ERSoundTrackData>(gSoundTrackDataSet, bytes, kRunTrackId);
    if (!event->soundtrack) {
        event->Release();
        return;
    }
    gParameterByte = At(bytes, 11);
    {
        SoundPlayer player;
        SoundEngine engine;
        engine.Init(&player);
        engine.SetSourceParameterCallback(&SourceParameter);
        SoundScriptThread* thread = engine.GetThreads().FindThread(event, true);
        for (u32 tick = 0; thread && tick < kTicks; ++tick) {
            if (tick % 100 == 0) {
                thread->Start(5, 1024, 512, 0.0f);
                thread->Resume();
            }
            engine.ComputeDuckLevels();
            engine.Update();
            if (thread->GetInstructionsThisTick() > SoundScriptThread::kInstructionsPerTick)
                fuzz::Fail("a thread ran past the instruction limit in one tick");
            const u32 entry = u32(thread->GetRegister(11));
            if (entry != SoundScriptHandles::kNone && !SoundScriptHandles::EntryOf(*event, entry))
                fuzz::Fail("the patch register names no entry of the event");
            const u32 hits = thread->GetHitList();
            if (hits != SoundScriptHandles::kNone && !SoundScriptHandles::ListOf(*event, hits))
                fuzz::Fail("the hit list names no list of the event");
            if (tick == kTicks / 2)
                thread->Release();
        }
        engine.Shutdown();
    }
    event->Release();
}

// The player's random numbers and clock over the run: draws from a simple generator seeded by the input.
u32 gDrawState = 0;
u32 gScoreClock = 0;
u32 ScoreDraw()
{
    gDrawState = gDrawState * 1103515245u + 12345u;
    return gDrawState >> 8;
}
u32 ScoreClock() { return gScoreClock; }

// One camera at the lot's middle for the director's positional gains.
class ScoreWorld : public MusicDirectorWorld {
public:
    u32  CameraCount() override { return 1; }
    bool Camera(u32, SoundVec* eye, SoundVec* direction) override
    {
        *eye = {10, 8, 4};
        *direction = {0, 1, 0};
        return true;
    }
};

void PlayScore(const fuzz::Bytes& bytes)
{
    ERAmbientScore* score = fuzz::Enter<ERAmbientScore>(gAmbientScoreSet, bytes, kScoreId);
    if (!score)
        return;
    gDrawState = u32(bytes.size()) * 2654435761u + At(bytes, 0);
    gScoreClock = 0;
    AmbientScorePlayer::SetSources(&ScoreDraw, &ScoreClock);
    GameRegistry* const savedRegistry = gGameRegistry;
    gGameRegistry = &gTheGameRegistry;
    const f32 savedFrameTime = EFrameClock::sFrameTime;
    EFrameClock::sFrameTime = 0.1f;
    {
        ScoreWorld world;
        MusicDirector director;
        director.SetWorld(&world);
        SoundPlayer sounds;
        SoundPlayer* const savedPlayer = gSoundPlayer;
        gSoundPlayer = (At(bytes, 1) & 1) ? &sounds : nullptr;
        {
            AmbientScorePlayer player(0);
            player.LoadScore(kScoreId);
            player.Start();
            for (u32 frame = 0; frame < kScoreFrames; ++frame) {
                const u32 listeners = At(bytes, 2 + frame % 7) % 3;
                player.SetListenerCount(listeners);
                for (u32 i = 0; i < listeners; ++i)
                    player.SetListener(i, {f32(At(bytes, 3 + i)) / 8.0f, f32(At(bytes, 5 + i)) / 8.0f, 1.0f},
                                       {0, 1, 0});
                player.SetTimeOfDay(f32(At(bytes, 9 + frame / 50) % 25));
                if (frame == 120)
                    player.SetPaused(true);
                if (frame == 140)
                    player.SetPaused(false);
                player.Update();
                gScoreClock += 100;
                if (player.CountActive() > score->channelCount)
                    fuzz::Fail("the player plays more sounds than the score's capacity");
                for (const AmbientScorePlayer::Instance& instance : player.GetInstances()) {
                    if (instance.emitter < 0)
                        continue;
                    if (u32(instance.emitter) >= score->layers.Count())
                        fuzz::Fail("a sound names no emitter of the score");
                    bool known = false;
                    for (u32 id : score->layers[u32(instance.emitter)].items)
                        known = known || id == instance.sampleId;
                    if (!known)
                        fuzz::Fail("a sound plays a sample its emitter does not list");
                }
            }
            player.Stop();
            if (player.CountActive() != 0)
                fuzz::Fail("a stopped player still plays");
        }
        gSoundPlayer = savedPlayer;
    }
    EFrameClock::sFrameTime = savedFrameTime;
    gGameRegistry = savedRegistry;
    AmbientScorePlayer::SetSources(nullptr, nullptr);
    score->Release();
    gAmbientScoreSet.PurgeAll();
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
        RunTrack(bytes);
    }
    if (ERAmbientScore* score = fuzz::Make<ERAmbientScore>(gAmbientScoreSet, bytes, 9)) {
        fuzz::Reload(*score, bytes);
        if (score->layers.Count() > size / 38)
            fuzz::Fail("an ambient score holds more layers than its bytes");
        score->Release();
        PlayScore(bytes);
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
    // A script that picks an entry, plays it, waits for it, claims a group and loops: the run's seed.
    streamtest::BE script;
    for (u32 word : {0x27040000u, 0x06320400u, 0x02000000u, 0x0B000000u, 0x05040007u, 0x45040000u,
                     0x53050000u, 0x44050000u, 0x05080003u, 0x09080000u, 0x0C000000u})
        script.u32v(word);
    out.Add("soundtrack-script", fuzz::Resource(ESignature("STRD"), 1, script.bytes));
    out.Add("soundtrack-odd", fuzz::Resource(ESignature("STRD"), 1, streamtest::CountingBytes(14)));
    out.Add("score", Score(5, {2, 0, 1}));
    out.Add("score-empty", Score(0, {}));
    // A score of every shape as the player reads it: points, everywhere, boxes, moving and following.
    ambientscore::ScoreRecord played;
    played.guaranteed = 2;
    played.capacity = 3;
    played.volume = 90;
    for (u8 shape = 0; shape < 6; ++shape) {
        ambientscore::EmitterRecord e;
        e.shape = shape;
        e.a[0] = 2, e.a[1] = 12, e.a[2] = 3;
        e.b[0] = 14, e.b[1] = 4, e.b[2] = 0;
        e.weight = u8(10 + 20 * shape);
        e.radius = 6;
        e.startHour = shape;
        e.endHour = u8(20 - shape);
        e.flags = u8(shape * 3 & 0xF);
        e.speed = u8(shape * 4);
        e.spread = 30;
        e.direction = u8(shape * 40);
        e.samples = {0x100u + shape, 0x200u + shape};
        played.emitters.push_back(e);
    }
    out.Add("score-played", ambientscore::WriteAmbientScore(played));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
