// Vector-UI player sessions: recorded bytes replayed through JotSetReplay over a running movie for a few
// hundred updates. Whatever the bytes hold (input records, movie records with their paths, frame markers, or
// records cut by the end), the replay reads nothing outside them (an exact-size copy), the movie keeps
// playing under it, and a replay still running after the updates is ended by the host.
//
// Input: the recorded bytes, as the recorder sends them (big-endian records back to back).
#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "fuzz_jot_host.h"
#include "fuzz_target.h"
#include "jot_movie_builder.h"
#include "jot_movie_source.h"
#include "memory/e_heap.h"

namespace {

// The movie every input replays over: a shape and a sprite placed, moved and removed over four frames, the
// sprite's own two frames, at 25 frames a second.
const char* const kMovie = R"(
stage 640 448 25 0xFF000000
shape box
  fill 0xFFFF0000 0 0 10 0 10 10
end
sprite clip
  frame
    place 1 box
  end
  frame
    move 1 at 3 4
  end
end
movie
  frame
    place 1 box at 10 10
    place 2 clip name clip
  end
  frame
    move 1 at 20 20
  end
  frame
    remove 2
  end
  frame
    place 2 clip name again
  end
end
)";

jotmovie::MovieFiles gFiles;
u8* gImage = nullptr;

void RequestFile(const char*, JotLoadedFile* record)
{
    gImage = static_cast<u8*>(JotAlloc(u32(gFiles.image.size())));
    std::memcpy(gImage, gFiles.image.data(), gFiles.image.size());
    JotFileLoaded(record, gImage, u32(gFiles.image.size()), reinterpret_cast<JotConstFile*>(gFiles.constFile.data()),
                  u32(gFiles.constFile.size()), 1);
}
void ReleaseFile(u32) { JotFree(gImage); }
void DebugSend(const void*, u32) {}
void DebugText(const char*) {}

void SetUp()
{
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse(kMovie, &parsed, &problem))
        fuzz::Fail("the replay target's movie source is malformed");
    gFiles = jotsource::WriteMovie(parsed.source);
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = fuzz::JotHostAlloc;
    gJotCallbacks.Free = fuzz::JotHostFree;
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
    gJotCallbacks.DebugSend = DebugSend;
    gJotCallbacks.DebugText = DebugText;
    JotInitMemory();
    JotInit(nullptr);
    JotLoadMovie("replay", "_level0");
    for (int i = 0; i < 3; ++i)
        JotUpdate(16);
    JotCIH* root = static_cast<JotCIH*>(JotGetLevel(0));
    if (!root || root->GetType() != kJotTypeMovie)
        fuzz::Fail("the replay target's movie did not load");
}

constexpr int kUpdates = 300;

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy bytes(data, size);
    JotSetReplay(bytes.Data(), int(size));
    int updates = 0;
    while (JotIsReplaying() && updates < kUpdates) {
        JotUpdate(16);
        ++updates;
    }
    // A session whose records lie later than the updates reached is cut short here.
    if (JotIsReplaying())
        JotSetReplay(nullptr, 0);
    JotSetRecording(0);
    JotClearInput();
    JotCIH* root = static_cast<JotCIH*>(JotGetLevel(0));
    if (!root || root->GetType() != kJotTypeMovie)
        fuzz::Fail("a replay lost the root movie");
}

void PutWord(fuzz::Bytes& out, u32 word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(u8(word >> shift));
}

void Seeds(const fuzz::Seeds& out)
{
    fuzz::Bytes session;
    PutWord(session, 0);
    PutWord(session, JotInputEventWord(10, 0, 2));
    PutWord(session, 3);
    session.push_back(6);
    const char* path = "replay";
    session.insert(session.end(), path, path + std::strlen(path) + 1);
    PutWord(session, 40);
    session.push_back(3);
    PutWord(session, 41);
    PutWord(session, JotInputEventWord(11, 1, 3));
    PutWord(session, 120);
    session.push_back(3);
    out.Add("session", session);
    out.Add("cut", fuzz::Bytes(session.begin(), session.begin() + 11));
    fuzz::Bytes unknown;
    PutWord(unknown, 2);
    unknown.push_back(6);
    const char* other = "nowhere";
    unknown.insert(unknown.end(), other, other + std::strlen(other) + 1);
    out.Add("unknown-movie", unknown);
}

}   // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
