// Vector-UI timelines: a movie image and its constant file loaded into level 0 the host's way, then played:
// frames stepped by the frame update, jumps to frames the input names (rebuilding the display lists), the
// advance of every placed sprite, and key events each frame (directions that move the focus between buttons,
// the key that button conditions wait for, a release). Whatever the movie's frames hold (place, move, remove, sound, background
// and init-actions items over any characters), nothing is read or written outside the player's memory and
// the image, and unloading the level hands the image back to the host once. A movie its check refuses never
// plays.
//
// Input: a byte of frame jumps' seed, then the image and the constant file (fuzz::Split framing, two parts).
#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotTimeline.h"
#include "fuzz_jot_host.h"
#include "fuzz_target.h"
#include "jot_movie_builder.h"
#include "jot_movie_source.h"
#include "jot_sample_movies.h"
#include "memory/e_heap.h"
#include "movie/JotLoadedFile.h"

namespace {

// The host: the input's movie answers the first request; any other movie asked for (an import) is refused.
struct Host {
    const fuzz::Bytes* image = nullptr;
    const u8*          constFile = nullptr;   // an exact-size copy: a read past it is seen
    u32                constSize = 0;
    u8*                block = nullptr;
    std::vector<JotLoadedFile*> refused;
    u32 requests = 0;
    u32 released = 0;
};
Host gHost;

void RequestFile(const char*, JotLoadedFile* record)
{
    if (gHost.requests++ > 0 || !gHost.image) {
        gHost.refused.push_back(record);
        return;
    }
    const u32 size = u32(gHost.image->size());
    gHost.block = static_cast<u8*>(JotAlloc(size ? size : 4));
    if (size)
        std::memcpy(gHost.block, gHost.image->data(), size);
    JotFileLoaded(record, gHost.block, size,
                  reinterpret_cast<JotConstFile*>(const_cast<u8*>(gHost.constFile)), gHost.constSize, 9);
}

void ReleaseFile(u32 handle)
{
    if (handle != 9)
        fuzz::Fail("the host got back a handle it never gave");
    ++gHost.released;
}

u32  ResolveSound(u32, int character, const char*) { return 0x5000u + u32(character); }
int  SoundCommand(u32, const char*) { return 1; }
void SetBackgroundColour(u32) {}

void SetUp()
{
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = fuzz::JotHostAlloc;
    gJotCallbacks.Free = fuzz::JotHostFree;
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
    gJotCallbacks.ResolveSound = ResolveSound;
    gJotCallbacks.SoundCommand = SoundCommand;
    gJotCallbacks.SetBackgroundColour = SetBackgroundColour;
    JotInitMemory();
    JotInit(nullptr);
}

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    const u8 jumps = data[0];
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data + 1, size - 1, 2);
    gHost = Host();
    const fuzz::ExactCopy constFile(parts[1]);
    gHost.image = &parts[0];
    gHost.constFile = constFile.Data();
    gHost.constSize = u32(constFile.Size());

    JotLoadMovie("fuzz", "_level0");
    for (int i = 0; i < 3; ++i) {
        JotUpdate(0);
        for (JotLoadedFile* record : gHost.refused)
            JotFileLoaded(record, nullptr, 0, nullptr, 0, 0);
        gHost.refused.clear();
    }
    JotCIH* root = static_cast<JotCIH*>(JotGetLevel(0));
    if (root && root->GetType() == kJotTypeMovie && root->Data()) {
        const s32 frames = JotTimeline::FrameCount(root->Data()->character);
        // Left, right, up, down, the key 13 of button conditions, and a released right.
        static const int kKeys[][2] = {{2, 0}, {15, 0}, {1, 0}, {14, 0}, {13, 0}, {2, 1}};
        for (int step = 0; step < 12; ++step) {
            const int* key = kKeys[(jumps + step) % 6];
            JotInputEvent(key[0], key[1], 2);
            JotUpdate(1000);   // at least one frame whatever the period
            if (frames > 0 && (jumps >> (step % 8)) & 1) {
                JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
                if (level->GetType() == kJotTypeMovie && level->Data())
                    level->GotoFrame(s32((jumps + step * 7) % (frames + 1)));
            }
        }
    }
    JotLoadMovie("", "_level0");
    JotUnloadFile("fuzz");
    JotUpdate(0);
    for (JotLoadedFile* record : gHost.refused)
        JotFileLoaded(record, nullptr, 0, nullptr, 0, 0);
    JotUpdate(0);
    if (gHost.block) {
        if (gHost.released != 1)
            fuzz::Fail("an unloaded movie did not go back to the host once");
        JotFree(gHost.block);
    }
    if (JotLoadedFile::ListCount() != 0)
        fuzz::Fail("an unloaded movie left a loaded-file record");
}

void AddMovie(const fuzz::Seeds& out, const std::string& name, const jotmovie::MovieFiles& files, u8 jumps)
{
    fuzz::Bytes seed = {jumps};
    const fuzz::Bytes framed = fuzz::Join({files.image, files.constFile});
    seed.insert(seed.end(), framed.begin(), framed.end());
    out.Add(name, seed);
}

void AddSource(const fuzz::Seeds& out, const std::string& name, const char* source, u8 jumps)
{
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse(source, &parsed, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, name, jotsource::WriteMovie(parsed.source), jumps);
}

void Seeds(const fuzz::Seeds& out)
{
    AddMovie(out, "every_construct", jotmovie::WriteMovie(jotmovie::EveryConstructMovie()), 0x55);
    AddSource(out, "frames", R"(
stage 640 448 25 0xFF102030
shape a
  fill 0xFFFF0000 0 0 10 0 10 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10
end
sprite clip
  frame
    place 1 a
  end
  frame
    move 1 at 3 4
    background 0xFF0000FF
  end
end
movie
  frame
    init clip
      stop
    end
    place 1 a name first
    place 2 clip name clip
  end
  frame
    remove 1
    move 2 at 30 40 colour 128 255 255 255 0 0 0 0
  end
  frame
    place 1 b
    remove 2
  end
  frame
    place 2 clip name again
  end
end
export __Packages.ui.Clip clip
)",
              0xA5);
    AddSource(out, "focus", R"(
stage 640 448 25 0xFF000000
shape dot
  fill 0xFFFFFFFF 0 0 4 0 4 4 0 4
end
button spot
  state 1 dot
  state 2 dot at 1 1
  on 1
    push "over"
    trace
  end
  on 6658
    push "hits" 1
    setVariable
  end
end
sprite panel
  frame
    place 1 spot name b_0_0
    place 2 spot name b_1_0
    place 3 spot name b_0_1
    place 4 spot name ok
  end
end
movie
  frame
    place 1 panel name panel_2_2
    place 2 spot name r_1_2
    actions
      push "_right" "panel_2_2.b_0_1"
      setVariable
      stop
    end
  end
end
)",
              0x00);
}

}   // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
