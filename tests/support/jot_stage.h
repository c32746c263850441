// Shows a movie written by the movie writer (jot_movie_builder.h) on a level of the running player, for tests
// and benchmarks of what the player does with a shown movie: the movie is served to the loader as a host
// serves it (RequestFile answered with the image in console memory from the player's general pool, the
// image freed again at ReleaseFile), linked, and shown on the level. Until the timelines run a movie's frames,
// `PlaceFirstFrame` places what frame 0 of a timeline places (recursing into the sprites it places), as the
// first advance does; a button places its up-state records itself.
//
// One movie at a time; the caller's callback table keeps everything but RequestFile and ReleaseFile, which
// `Serve` installs. No test framework here.
#pragma once

#include <cstring>
#include <string>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "base/e_endian.h"
#include "jot_movie_builder.h"
#include "sdk_memory.h"

namespace jotstage {

struct Served {
    jotmovie::MovieFiles files;
    JotLoadedFile*       waiting = nullptr;
    u8*                  image = nullptr;
};

inline Served& TheServed()
{
    static Served served;
    return served;
}

inline void RequestFile(const char*, JotLoadedFile* record) { TheServed().waiting = record; }
inline void ReleaseFile(u32)
{
    if (TheServed().image)
        JotFree(TheServed().image);
    TheServed().image = nullptr;
}

// The record a relocated or linked word leads to; null for 0 or a word that is no console address.
inline const u8* Linked(u32 word)
{
    return word - SUB_CONSOLE_BASE < SUB_CONSOLE_END - SUB_CONSOLE_BASE ? static_cast<const u8*>(FromAddr32(word))
                                                                      : nullptr;
}

inline const u8* CharacterOf(const u8* record, s32 index)
{
    const u8* movie = Linked(EBE::Read32(record + 4));
    if (!movie || index < 0 || u32(index) >= EBE::Read32(movie + 0x14))
        return nullptr;
    const u8* table = Linked(EBE::Read32(movie + 0x18));
    return table ? Linked(EBE::Read32(table + 4 * u32(index))) : nullptr;
}

// Places what frame 0 of the timeline's character places, recursing into sprites.
inline void PlaceFirstFrame(JotCIH* timeline)
{
    JotCharacterInst* data = timeline ? timeline->Data() : nullptr;
    if (!data || !data->character || !data->DisplayList())
        return;
    const u8* record = data->character;
    const u8* frames = EBE::Read32(record + 0x08) ? Linked(EBE::Read32(record + 0x0c)) : nullptr;
    if (!frames)
        return;
    const u32 count = EBE::Read32(frames);
    const u8* items = Linked(EBE::Read32(frames + 4));
    for (u32 i = 0; items && i < count; ++i) {
        const u8* item = Linked(EBE::Read32(items + 4 * i));
        if (!item || EBE::Read32(item) != 3 || !(EBE::Read32(item + 4) & 0x02))
            continue;
        const u32 flags = EBE::Read32(item + 4);
        float matrix[6];
        for (u32 m = 0; m < 6; ++m)
            matrix[m] = EBE::ReadF32(item + 0x10 + 4 * m);
        JotNativeString name;
        if (flags & 0x20)
            name.Assign(static_cast<const char*>(FromAddr32(EBE::Read32(item + 0x34))));
        JotPlaceArgs args;
        args.depth = EBE::ReadS32(item + 0x08);
        args.character = CharacterOf(record, EBE::ReadS32(item + 0x0c));
        args.name = (flags & 0x20) ? &name : nullptr;
        args.parent = timeline;
        args.clipDepth = EBE::ReadS32(item + 0x38);
        args.ratio = EBE::ReadF32(item + 0x30);
        args.matrix = (flags & 0x04) ? matrix : nullptr;
        JotCIH* placed =
            JotPlaceWithColourBytes(*data->DisplayList(), nullptr, args, (flags & 0x08) ? item + 0x28 : nullptr);
        if (placed && placed->GetType() == kJotTypeSprite)
            PlaceFirstFrame(placed);
    }
}

// Loads the files into level `level` (0 to 9) and places the first frame (unless `placeFirstFrame` is false:
// then the root stays as the load's own entry of frame 0 left it, its frame scripts run); the level's root,
// or null with `problem` saying why.
inline JotCIH* Show(const jotmovie::MovieFiles& files, int level, std::string* problem, bool placeFirstFrame = true)
{
    Served& s = TheServed();
    s = Served();
    s.files = files;
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
    const std::string target = "_level" + std::to_string(level);
    JotLoadMovie("movie", target.c_str());
    JotUpdateLoader();
    if (!s.waiting) {
        *problem = "the movie was not requested";
        return nullptr;
    }
    const u32 size = u32(s.files.image.size());
    s.image = static_cast<u8*>(JotAlloc(size));
    std::memcpy(s.image, s.files.image.data(), size);
    JotLoadedFile* record = s.waiting;
    s.waiting = nullptr;
    JotFileLoaded(record, s.image, size, reinterpret_cast<JotConstFile*>(s.files.constFile.data()),
                  u32(s.files.constFile.size()), 1);
    JotUpdateLoader();
    JotCIH* root = static_cast<JotCIH*>(JotGetLevel(level));
    if (!root || root->GetType() != kJotTypeMovie) {
        *problem = "the movie is not shown on " + target;
        return nullptr;
    }
    if (placeFirstFrame)
        PlaceFirstFrame(root);
    return root;
}

}   // namespace jotstage
