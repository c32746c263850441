// The frame update, level unloads, and the recording and replay of sessions (see Jot.h and JotUpdate.h).
#include "JotUpdate.h"

#include <cstdio>
#include <cstring>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotLinker.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"

namespace jotupdate {

constexpr u8 kRecordMovie = 6;          // the kind byte the recorder writes for a movie (kind bits 2)
constexpr u8 kRecordFrame = 3;
constexpr u32 kReplayListRoom = 2;       // pairs the replay's movie list holds before it grows

// A movie the replay has met: state 2 linked here but not yet seen in the recording, 4 both.
struct ReplayMovie {
    JotNativeString name;
    u32             state = 0;
};

struct FrameUpdate {
    u32 clock = 0;
    bool recording = false;
    // The replay: the host's bytes, how far they have been read, and the replay clock.
    const u8* replay = nullptr;
    u32 replayLength = 0;
    u32 replayRead = 0;
    u32 replayClock = 0;
    ReplayMovie  room[kReplayListRoom];
    ReplayMovie* movies = room;
    u32 movieCount = 0;
    u32 movieCapacity = kReplayListRoom;
    const u8* warnedPeriod = nullptr;     // the movie whose zero frame period was reported
};
FrameUpdate gUpdate;

// The first level, when it shows a movie.
JotCIH* RootMovie()
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotDisplayListState* levels = player ? player->Root().State() : nullptr;
    JotCIH* first = levels ? levels->First() : nullptr;
    if (!first || first->GetType() != kJotTypeMovie || !first->IsDefined() || !first->Data())
        return nullptr;
    return first;
}

// The root movie's frame period. A period of 0 would never leave the frame loop: it is read as 1 ms, with
// one diagnostic per movie.
u32 FramePeriod(const JotTimelineInst* root)
{
    const u32 period = root->character ? EBE::Read32(root->character + JotLayout::kMovieFramePeriod) : 0;
    if (period != 0)
        return period;
    if (gUpdate.warnedPeriod != root->character) {
        gUpdate.warnedPeriod = root->character;
        JotTraceText("Jot: the root movie's frame period is 0; 1 ms is used");
    }
    return 1;
}

void Send(const u8* record, u32 length)
{
    if (gJotCallbacks.DebugSend)
        gJotCallbacks.DebugSend(record, length);
}

void SendClockText(u32 clock)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06u", clock);
    if (gJotCallbacks.DebugText)
        gJotCallbacks.DebugText(text);
}

// After a frame ran while recording: the clock as text and the frame record.
void FrameReport()
{
    SendClockText(gUpdate.clock);
    u8 record[5];
    EBE::Write32(record, gUpdate.clock);
    record[4] = kRecordFrame;
    Send(record, sizeof(record));
}

// The loaded-file records held for the length of an update, so that none goes while the update runs: room
// for 96 in place, more in a grown array.
class PinnedRecords {
public:
    PinnedRecords() = default;
    PinnedRecords(const PinnedRecords&) = delete;
    PinnedRecords& operator=(const PinnedRecords&) = delete;
    ~PinnedRecords()
    {
        while (mCount > 0)
            mRecords[--mCount]->Release();
        if (mRecords != mRoom)
            delete[] mRecords;
    }
    void Pin(JotLoadedFile* record)
    {
        if (mCount == mCapacity) {
            JotLoadedFile** grown = new JotLoadedFile*[mCapacity * 2];
            std::memcpy(grown, mRecords, sizeof(JotLoadedFile*) * mCount);
            if (mRecords != mRoom)
                delete[] mRecords;
            mRecords = grown;
            mCapacity *= 2;
        }
        record->AddRef();
        mRecords[mCount++] = record;
    }
    u32 Count() const { return mCount; }

private:
    static constexpr u32 kRoom = 96;
    JotLoadedFile*  mRoom[kRoom];
    JotLoadedFile** mRecords = mRoom;
    u32             mCount = 0;
    u32             mCapacity = kRoom;
};

ReplayMovie* FindReplayMovie(const JotNativeString& name)
{
    for (u32 i = 0; i < gUpdate.movieCount; ++i)
        if (gUpdate.movies[i].name == name)
            return &gUpdate.movies[i];
    return nullptr;
}

void AddReplayMovie(const JotNativeString& name, u32 state)
{
    if (gUpdate.movieCount == gUpdate.movieCapacity) {
        const u32 capacity = gUpdate.movieCapacity * 2;
        ReplayMovie* grown = new ReplayMovie[capacity];
        for (u32 i = 0; i < gUpdate.movieCount; ++i)
            grown[i] = gUpdate.movies[i];
        if (gUpdate.movies != gUpdate.room)
            delete[] gUpdate.movies;
        gUpdate.movies = grown;
        gUpdate.movieCapacity = capacity;
    }
    gUpdate.movies[gUpdate.movieCount++] = {name, state};
}

bool ReplayMoviesReady()
{
    for (u32 i = 0; i < gUpdate.movieCount; ++i)
        if (gUpdate.movies[i].state != 2 && gUpdate.movies[i].state != 4)
            return false;
    return true;
}

void EndReplay()
{
    gUpdate.replay = nullptr;
    gUpdate.replayLength = 0;
    gUpdate.replayRead = 0;
    gUpdate.recording = false;
}

// The replay's records due by the replay clock, each read inside the bytes given. False when the bytes end
// (also inside a record): the replay is over.
bool ReadDueRecords()
{
    const JotImageView bytes(gUpdate.replay, gUpdate.replayLength);
    for (;;) {
        const u32 at = gUpdate.replayRead;
        u32 clock = 0;
        u8 kind = 0;
        if (!bytes.Read32(at, &clock) || !bytes.Read8(at + 4, &kind))
            return false;
        if (clock > gUpdate.replayClock)
            return true;
        switch (kind & 3) {
        case 0:
        case 1: {
            u32 word = 0;
            if (!bytes.Read32(at + 4, &word))
                return false;
            JotQueueInput(word);
            gUpdate.replayRead = at + 8;
            break;
        }
        case 2: {
            u32 length = 0;
            if (!bytes.StringAt(at + 5, &length))
                return false;
            const JotNativeString path(reinterpret_cast<const char*>(gUpdate.replay + at + 5));
            // The recording met the movie: one linked here already is in step with it.
            if (ReplayMovie* known = FindReplayMovie(path)) {
                if (known->state == 2)
                    known->state = 4;
            } else if (JotLoadedFile* record = JotLoadedFile::Lookup(path.c_str())) {
                if (record->IsLinked())
                    AddReplayMovie(path, 4);
                record->Release();
            }
            gUpdate.replayRead = at + 5 + length + 1;
            break;
        }
        default:
            if (!gUpdate.recording)
                SendClockText(gUpdate.replayClock);
            gUpdate.replayRead = at + 5;
            break;
        }
        if (gUpdate.replayRead >= gUpdate.replayLength)
            return false;
    }
}

// One update of a replay: the records due are fed in, then one replay millisecond of frames runs.
void ReplayStep()
{
    if (ReplayMoviesReady() && !ReadDueRecords()) {
        EndReplay();
        return;
    }
    if (ReplayMoviesReady() && RootMovie()) {
        if (JotAdvanceFrames(1) && gUpdate.recording)
            FrameReport();
    } else {
        JotLinker::Update();
        return;
    }
    ++gUpdate.replayClock;
}

}   // namespace jotupdate

using jotupdate::gUpdate;

void JotQueueInput(u32 word)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!player || !player->QueueInputWord(word) || !gUpdate.recording)
        return;
    u8 record[8];
    EBE::Write32(record, gUpdate.clock);
    EBE::Write32(record + 4, word);
    jotupdate::Send(record, sizeof(record));
}

void JotRecordMovie(const char* path)
{
    if (!gUpdate.recording || !path)
        return;
    const u32 length = u32(std::strlen(path));
    u8 head[5];
    EBE::Write32(head, gUpdate.clock);
    head[4] = jotupdate::kRecordMovie;
    // One record: the head, the path and its terminating zero.
    u8 small[128];
    u8* record = length + 6 <= sizeof(small) ? small : new u8[length + 6];
    std::memcpy(record, head, 5);
    std::memcpy(record + 5, path, length + 1);
    jotupdate::Send(record, length + 6);
    if (record != small)
        delete[] record;
}

void JotReplayNoteLinked(const JotNativeString& name)
{
    if (gUpdate.replay && !jotupdate::FindReplayMovie(name))
        jotupdate::AddReplayMovie(name, 2);
}

void JotEndFrameUpdates()
{
    jotupdate::EndReplay();
    for (u32 i = 0; i < gUpdate.movieCount; ++i)
        gUpdate.movies[i] = jotupdate::ReplayMovie();
    if (gUpdate.movies != gUpdate.room)
        delete[] gUpdate.movies;
    gUpdate.movies = gUpdate.room;
    gUpdate.movieCapacity = jotupdate::kReplayListRoom;
    gUpdate.movieCount = 0;
    gUpdate.replayClock = 0;
    gUpdate.clock = 0;
    gUpdate.warnedPeriod = nullptr;
}

// ---- Entry points ---------------------------------------------------------------------------------------------

u32  JotGetClock() { return gUpdate.clock; }
void JotSetRecording(int on) { gUpdate.recording = on != 0; }
int  JotIsRecording() { return gUpdate.recording ? 1 : 0; }
int  JotIsReplaying() { return gUpdate.replay ? 1 : 0; }

void JotSetReplay(const void* records, int length)
{
    if (!JotIsInitialised())
        return;
    gUpdate.replay = records && length > 0 ? static_cast<const u8*>(records) : nullptr;
    gUpdate.replayLength = gUpdate.replay ? u32(length) : 0;
    gUpdate.replayRead = 0;
    gUpdate.replayClock = 0;
}

void JotUpdate(u32 elapsedMs)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!JotIsInitialised() || !player)
        return;
    jotupdate::PinnedRecords pinned;
    for (JotLoadedFile* record = JotLoadedFile::First(); record; record = record->NextInList())
        pinned.Pin(record);
    if (gUpdate.replay) {
        jotupdate::ReplayStep();
    } else if (jotupdate::RootMovie()) {
        if (JotAdvanceFrames(elapsedMs) && gUpdate.recording)
            jotupdate::FrameReport();
    } else {
        JotLinker::Update();
        player->ClearInput();
    }
    gJotTempList->Flush();
    JotCollectIfRequested();
}

int JotAdvanceFrames(u32 elapsedMs)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotCIH* root = jotupdate::RootMovie();
    if (!player || !root)
        return 0;
    auto* data = static_cast<JotTimelineInst*>(root->Data());
    u32 accumulated = data->accumulatedMs + elapsedMs;
    const u32 period = jotupdate::FramePeriod(data);
    int ran = 0;
    root->AddRef(JOT_HERE);   // held while the frames run, whatever they do to the level
    while (accumulated >= period) {
        accumulated -= period;
        player->tickIntervalTimers(period);
        player->Root().Advance();
        player->RunActionQueue();
        // The input pass: the queued words go to the clips, buttons and listeners and move the focus.
        player->ProcessInputQueue();
        JotLinker::Update();
        gUpdate.clock += period;
        ran = 1;
        // A frame that unloaded or replaced the root movie ends the loop; its time is not kept.
        if (jotupdate::RootMovie() != root || root->Data() != data) {
            root->Release(JOT_HERE);
            return 1;
        }
        if (gUpdate.recording)
            break;
    }
    data->accumulatedMs = accumulated;
    root->Release(JOT_HERE);
    return ran;
}
