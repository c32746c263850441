// A host for tests of the player's drawing: it serves one movie written in the movie source
// (jot_movie_source.h) to the loader, shows it on a level, and records every drawing callback in order
// (SetViewTransform with its six floats, SetRenderState with the context's colour transform, RenderGeometry,
// RenderShape, RenderText, DestroyTextRender) with the Trace lines. Shape geometry handles are 1000 plus the
// shape's character index.
//
// Until the timelines run a movie's frames, `PlaceFirstFrame` places what frame 0 of a timeline places
// (recursing into the sprites it places) and a button's up-state records, as the first advance does.
//
// Include it only in test programs that link the player (`external_jot`) and use jot_test_host.h's
// PlayerTest.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotRenderContext.h"
#include "base/e_endian.h"
#include "jot_movie_source.h"
#include "sdk_memory.h"

namespace jotdraw {

constexpr u32 kGeometryBase = 1000;

struct Call {
    enum Kind { kView, kState, kGeometry, kShape, kText, kDestroyText } kind = kView;
    float       f[8] = {0, 0, 0, 0, 0, 0, 0, 0};   // view: the matrix; state: the colour transform
    u32         geometry = 0;
    int         mode = 0;                          // mask operation; DestroyTextRender: how
    void*       render = nullptr;
    std::string type, target, parameters;
};

struct Recorder {
    std::vector<Call>        calls;
    std::vector<std::string> traces;
    int                      filterAnswer = 1;
    // The movie being served.
    jotmovie::MovieFiles     files;
    JotLoadedFile*           waiting = nullptr;
    u8*                      image = nullptr;
    u32                      imageSize = 0;
};

inline Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

inline void SetViewTransform(const float* m)
{
    Call c;
    c.kind = Call::kView;
    std::memcpy(c.f, m, 6 * sizeof(float));
    TheRecorder().calls.push_back(c);
}
inline void SetRenderState(const JotRenderingContext* context)
{
    Call c;
    c.kind = Call::kState;
    std::memcpy(c.f, context->Colour(), 8 * sizeof(float));
    TheRecorder().calls.push_back(c);
}
inline void RenderGeometry(u32 geometry, int mode)
{
    Call c;
    c.kind = Call::kGeometry;
    c.geometry = geometry;
    c.mode = mode;
    TheRecorder().calls.push_back(c);
}
inline void RenderShape(const char* type, const char* target, u32 geometry, const char* parameters)
{
    Call c;
    c.kind = Call::kShape;
    c.type = type;
    c.target = target;
    c.geometry = geometry;
    c.parameters = parameters;
    TheRecorder().calls.push_back(c);
}
inline int RenderFilter(u32) { return TheRecorder().filterAnswer; }
inline void RenderText(void* render, int mode)
{
    Call c;
    c.kind = Call::kText;
    c.render = render;
    c.mode = mode;
    TheRecorder().calls.push_back(c);
}
inline void DestroyTextRender(void* render, int how)
{
    Call c;
    c.kind = Call::kDestroyText;
    c.render = render;
    c.mode = how;
    TheRecorder().calls.push_back(c);
}
inline void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheRecorder().traces.push_back(line);
}
inline u32 GetShapeGeometry(u32, int character) { return kGeometryBase + u32(character); }
inline void RequestFile(const char*, JotLoadedFile* record) { TheRecorder().waiting = record; }
inline void ReleaseFile(u32)
{
    if (TheRecorder().image)
        JotFree(TheRecorder().image);
    TheRecorder().image = nullptr;
}

// The drawing callbacks and the movie service, over a fresh recorder (the memory callbacks stay).
inline void InstallDrawing()
{
    TheRecorder() = Recorder();
    gJotCallbacks.SetViewTransform = SetViewTransform;
    gJotCallbacks.SetRenderState = SetRenderState;
    gJotCallbacks.RenderGeometry = RenderGeometry;
    gJotCallbacks.RenderShape = RenderShape;
    gJotCallbacks.RenderText = RenderText;
    gJotCallbacks.DestroyTextRender = DestroyTextRender;
    gJotCallbacks.Trace = Trace;
    gJotCallbacks.GetShapeGeometry = GetShapeGeometry;
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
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
    return Linked(EBE::Read32(Linked(EBE::Read32(movie + 0x18)) + 4 * u32(index)));
}

inline void PlaceButtonStates(JotCIH* button);

// Places what frame 0 of the timeline's character places, recursing into sprites and buttons.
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
        JotCIH* placed = JotPlaceWithColourBytes(*data->DisplayList(), nullptr, args, (flags & 0x08) ? item + 0x28 : nullptr);
        if (placed && placed->GetType() == kJotTypeSprite)
            PlaceFirstFrame(placed);
        if (placed && placed->GetType() == kJotTypeButton)
            PlaceButtonStates(placed);
    }
}

// A button's up-state records, each at the depth of its position.
inline void PlaceButtonStates(JotCIH* button)
{
    JotCharacterInst* data = button->Data();
    const u8* record = data->character;
    const u32 count = EBE::Read32(record + 0x2c);
    const u8* records = Linked(EBE::Read32(record + 0x30));
    for (u32 r = 0; records && r < count; ++r) {
        const u8* state = records + 68 * r;
        if (!(EBE::Read32(state) & 1))
            continue;
        float matrix[6], colour[8];
        for (u32 m = 0; m < 6; ++m)
            matrix[m] = EBE::ReadF32(state + 0x0c + 4 * m);
        for (u32 m = 0; m < 8; ++m)
            colour[m] = EBE::ReadF32(state + 0x24 + 4 * m);
        JotPlaceArgs args;
        args.depth = s32(r + 1);
        args.character = Linked(EBE::Read32(state + 4));
        args.parent = button;
        args.matrix = matrix;
        args.colour = colour;
        JotPlace(*data->DisplayList(), nullptr, args);
    }
}

// Writes the movie of a source, loads it into the level and places its first frame; the level's root, or
// null (with a test failure) when the source or the load failed.
inline JotCIH* Show(const std::string& source, const char* level = "_level0")
{
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse(source, &parsed, &problem)) {
        ADD_FAILURE() << problem;
        return nullptr;
    }
    Recorder& r = TheRecorder();
    r.files = jotsource::WriteMovie(parsed.source);
    JotLoadMovie("movie", level);
    JotUpdateLoader();
    if (!r.waiting) {
        ADD_FAILURE() << "the movie was not requested";
        return nullptr;
    }
    r.imageSize = u32(r.files.image.size());
    r.image = static_cast<u8*>(JotAlloc(r.imageSize));
    std::memcpy(r.image, r.files.image.data(), r.imageSize);
    JotLoadedFile* record = r.waiting;
    r.waiting = nullptr;
    JotFileLoaded(record, r.image, r.imageSize, reinterpret_cast<JotConstFile*>(r.files.constFile.data()),
                  u32(r.files.constFile.size()), 1);
    JotUpdateLoader();
    JotCIH* root = static_cast<JotCIH*>(JotGetLevel(level[6] - '0'));
    if (!root || root->GetType() != kJotTypeMovie) {
        ADD_FAILURE() << "the movie is not shown on " << level;
        return nullptr;
    }
    PlaceFirstFrame(root);
    TheRecorder().calls.clear();
    return root;
}

// The first instance named `name` anywhere below `timeline`, or null.
inline JotCIH* Find(JotCIH* under, const char* name)
{
    JotCharacterInst* data = under ? under->Data() : nullptr;
    JotDisplayList* list = data ? data->DisplayList() : nullptr;
    if (!list || !list->State())
        return nullptr;
    for (JotCIH* i = list->State()->First(); i; i = i->Next()) {
        if (i->Name() == JotNativeString(name))
            return i;
        if (JotCIH* found = Find(i, name))
            return found;
    }
    return nullptr;
}

// The recorded calls of a kind, in order.
inline std::vector<Call> Only(Call::Kind kind)
{
    std::vector<Call> out;
    for (const Call& c : TheRecorder().calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

}   // namespace jotdraw
