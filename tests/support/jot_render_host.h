// A host for tests of the player's drawing: it shows one movie written in the movie source
// (jot_movie_source.h) on a level (jot_stage.h), and records every drawing callback in order
// (SetViewTransform with its six floats, SetRenderState with the context's colour transform, RenderGeometry,
// RenderShape, RenderText, DestroyTextRender) with the Trace lines. Shape geometry handles are 1000 plus the
// shape's character index.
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
#include "jot_movie_source.h"
#include "jot_stage.h"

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

// The drawing callbacks over a fresh recorder (the memory callbacks stay).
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
}

// Writes the movie of a source, loads it into the level and places its first frame (see jotstage::Show); the
// level's root, or null (with a test failure) when the source or the load failed.
inline JotCIH* Show(const std::string& source, int level = 0, bool placeFirstFrame = true)
{
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse(source, &parsed, &problem)) {
        ADD_FAILURE() << problem;
        return nullptr;
    }
    JotCIH* root = jotstage::Show(jotsource::WriteMovie(parsed.source), level, &problem, placeFirstFrame);
    if (!root)
        ADD_FAILURE() << problem;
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
