// The vector-UI player's rendering walk: JotRender over a movie of 500 instances (250 sprites, each holding
// one shape, at their own positions and colours) to a host whose drawing callbacks only count, beside a plain
// loop over the same 250 transforms that concatenates them the same way and makes the same callback calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotRenderContext.h"
#include "bench.h"
#include "jot_movie_builder.h"
#include "jot_stage.h"
#include "memory/e_heap.h"

namespace {

constexpr int kSprites = 250;

unsigned gCalls;   // what the callbacks do: count, so that nothing is folded away

void* Alloc(u32 bytes) { return EHeap::GetMainHeap()->Alloc(bytes ? bytes : 1); }
void  Free(void* block) { EHeap::GetMainHeap()->Free(block); }
void  FreeSized(void* block, u32) { EHeap::GetMainHeap()->Free(block); }
void  CountView(const float*) { ++gCalls; }
void  CountState(const JotRenderingContext*) { ++gCalls; }
void  CountGeometry(u32, int) { ++gCalls; }
u32   Geometry(u32, int character) { return u32(character); }

float Offset(int i) { return float(i % 25) * 24.0f; }
float Row(int i) { return float(i / 25) * 40.0f; }
u8    Alpha(int i) { return u8(128 + i % 128); }

jotmovie::Movie BenchMovie()
{
    jotmovie::Movie m;
    jotmovie::Character shape;
    shape.type = 1;
    jotmovie::Character sprite;
    sprite.type = 5;
    jotmovie::FrameItem child = jotmovie::Place(1, 1);
    child.matrix[4] = 2;
    child.matrix[5] = 3;
    sprite.frames = {{child}};
    m.characters = {shape, sprite};
    jotmovie::Frame frame;
    for (int i = 0; i < kSprites; ++i) {
        jotmovie::FrameItem item = jotmovie::Place(i + 1, 2);
        item.matrix[0] = item.matrix[3] = 0.5f;
        item.matrix[4] = Offset(i);
        item.matrix[5] = Row(i);
        item.flags |= 0x08;
        item.colour[0] = Alpha(i);
        frame.push_back(item);
    }
    m.frames = {frame};
    return m;
}

void JotRenderEngine(benchmark::State& state)
{
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = Alloc;
    gJotCallbacks.Free = Free;
    gJotCallbacks.FreeSized = FreeSized;
    gJotCallbacks.GetShapeGeometry = Geometry;
    JotInitMemory();
    JotInit(nullptr);
    std::string problem;
    if (!jotstage::Show(jotmovie::WriteMovie(BenchMovie()), 0, &problem)) {
        state.SkipWithError(problem.c_str());
    } else {
        gJotCallbacks.SetViewTransform = CountView;
        gJotCallbacks.SetRenderState = CountState;
        gJotCallbacks.RenderGeometry = CountGeometry;
        JotInstanceCounts counts{};
        JotCountInstances(&counts);
        state.counters["instances"] = double(counts.sprites + counts.shapes);
        for (auto _ : state)
            JotRender();
    }
    JotShutdown(0);
    JotShutdownMemory();
    gJotCallbacks = JotGameCallbacks{};
    benchmark::DoNotOptimize(gCalls);
}

// The same walk written as a loop: per instance the colour concatenated and handed over, the matrix
// concatenated and handed over, the shape drawn, the matrix restored and handed over.
struct Transform {
    float matrix[6];
    float colour[8];
};

void Concatenate(const float* parent, const float* m, float* out)
{
    out[0] = m[0] * parent[0] + m[1] * parent[2];
    out[1] = m[0] * parent[1] + m[1] * parent[3];
    out[2] = m[2] * parent[0] + m[3] * parent[2];
    out[3] = m[2] * parent[1] + m[3] * parent[3];
    out[4] = m[4] * parent[0] + m[5] * parent[2] + parent[4];
    out[5] = m[4] * parent[1] + m[5] * parent[3] + parent[5];
}

void Tint(const float* parent, const float* c, float* out)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = parent[i] * c[i];
        out[4 + i] = parent[4 + i] + c[4 + i];
    }
}

void JotRenderReference(benchmark::State& state)
{
    void (*view)(const float*) = CountView;
    void (*geometry)(u32, int) = CountGeometry;
    void (*colourState)(const float*) = [](const float*) { ++gCalls; };
    std::vector<Transform, bench::MallocAllocator<Transform>> sprites(kSprites);
    for (int i = 0; i < kSprites; ++i)
        sprites[size_t(i)] = {{0.5f, 0, 0, 0.5f, Offset(i), Row(i)}, {Alpha(i) / 255.0f, 1, 1, 1, 0, 0, 0, 0}};
    const Transform child = {{1, 0, 0, 1, 2, 3}, {1, 1, 1, 1, 0, 0, 0, 0}};
    const Transform identity = {{1, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}};
    for (auto _ : state) {
        // The level root.
        colourState(identity.colour);
        view(identity.matrix);
        for (const Transform& s : sprites) {
            float colour[8], matrix[6], inner[8], innerMatrix[6];
            Tint(identity.colour, s.colour, colour);
            colourState(colour);
            Concatenate(identity.matrix, s.matrix, matrix);
            view(matrix);
            Tint(colour, child.colour, inner);
            colourState(inner);
            Concatenate(matrix, child.matrix, innerMatrix);
            view(innerMatrix);
            geometry(1, 0);
            view(matrix);
            view(identity.matrix);
            benchmark::DoNotOptimize(inner);
        }
        view(identity.matrix);
    }
    benchmark::DoNotOptimize(gCalls);
}

BENCHMARK(JotRenderEngine)->Name("jotrender/engine");
BENCHMARK(JotRenderReference)->Name("jotrender/reference");

} // namespace
