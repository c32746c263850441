// A host for tests of the player's drawing: it shows one movie written in the movie source
// (jot_movie_source.h) on a level (jot_stage.h), and records every drawing callback in order
// (SetViewTransform with its six floats, SetRenderState with the context's colour transform, RenderGeometry,
// RenderShape, CreateTextRender, RenderText, DestroyTextRender) with the Trace lines. Shape geometry handles are
// 1000 plus the shape's character index.
//
// CreateTextRender keeps a copy of each request and lays the text out as a fixed-pitch host would: every byte
// `charWidth` wide, `lines` lines of `lineHeight`; a sized field (autoSize not 3) gets the text's width,
// growing from xmin, and the height of its lines. Its handles are distinct addresses of one static array.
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
    enum Kind { kView, kState, kGeometry, kShape, kText, kDestroyText, kCreateText } kind = kView;
    float       f[8] = {0, 0, 0, 0, 0, 0, 0, 0};   // view: the matrix; state: the colour transform
    u32         geometry = 0;
    int         mode = 0;                          // mask operation; DestroyTextRender: how
    void*       render = nullptr;
    std::string type, target, parameters;
};

// A request as CreateTextRender received it, its texts copied.
struct TextRequestSeen {
    JotTextRequest in;
    std::string    font;
    std::string    text;
    bool           hasFont = false;
    void*          answer = nullptr;
};

struct Recorder {
    std::vector<Call>        calls;
    std::vector<TextRequestSeen> requests;
    float                    charWidth = 10.0f;
    float                    lineHeight = 12.0f;
    s32                      lines = 1;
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
inline void* CreateTextRender(JotTextRequest* request)
{
    static char handles[64];
    Recorder& r = TheRecorder();
    TextRequestSeen seen;
    seen.in = *request;
    seen.hasFont = request->font != nullptr;
    seen.font = request->font ? request->font : "";
    seen.text = request->text ? request->text : "";
    seen.answer = &handles[r.requests.size() % sizeof handles];
    JotTextRequest* out = request;
    out->textWidth = r.charWidth * float(seen.text.size());
    out->textHeight = r.lineHeight * float(r.lines);
    out->maxScroll = r.lines;
    out->layoutValue = 0.5f;
    if (request->autoSize != 3) {
        out->xmax = out->xmin + out->textWidth;
        out->ymax = out->ymin + out->textHeight;
    }
    r.requests.push_back(seen);
    Call c;
    c.kind = Call::kCreateText;
    c.render = seen.answer;
    r.calls.push_back(c);
    return seen.answer;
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
    gJotCallbacks.CreateTextRender = CreateTextRender;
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
