// The vector-UI player's interpreter: a frame script counting to a thousand on the value stack with compact
// pushes, Add2, PushDuplicate, Less2 and If, run by the interpreter on a shown movie, beside a plain switch
// loop over the same stream bytes on native integers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotCIH.h"
#include "base/e_endian.h"
#include "bench.h"
#include "jot_movie_source.h"
#include "jot_stage.h"
#include "memory/e_heap.h"

namespace benchjotinterpreter {

constexpr int kIterations = 1000;

void* Alloc(u32 bytes) { return EHeap::GetMainHeap()->Alloc(bytes ? bytes : 1); }
void  Free(void* block) { EHeap::GetMainHeap()->Free(block); }
void  FreeSized(void* block, u32) { EHeap::GetMainHeap()->Free(block); }

// i = 0; do i = i + 1 while (i < 1000); the count is left on the stack and dropped.
const char kLoop[] =
    "movie\n  frame\n    actions\n"
    "      op 0xB5 0\n"
    "      L:\n"
    "      op 0xB5 1\n"
    "      add2\n"
    "      pushDuplicate\n"
    "      op 0xB6 0x03 0xE8\n"
    "      less2\n"
    "      if L\n"
    "      pop\n"
    "    end\n  end\nend\n";

void JotInterpreterEngine(benchmark::State& state)
{
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = Alloc;
    gJotCallbacks.Free = Free;
    gJotCallbacks.FreeSized = FreeSized;
    JotInitMemory();
    JotInit(nullptr);
    jotsource::Parsed parsed;
    std::string problem;
    JotCIH* root = nullptr;
    if (jotsource::Parse(kLoop, &parsed, &problem))
        root = jotstage::Show(jotsource::WriteMovie(parsed.source), 0, &problem);
    if (!root) {
        state.SkipWithError(problem.c_str());
    } else {
        const u8* stream = jotstage::TheServed().image + jotstage::TheServed().files.at.streams.at(0);
        JotActionInterpreter* interpreter = JotGetInterpreter();
        for (auto _ : state)
            interpreter->runStream(stream, root);
        state.counters["iterations"] = kIterations;
    }
    JotShutdown(0);
    JotShutdownMemory();
    gJotCallbacks = JotGameCallbacks{};
}

// The same bytes stepped by a switch over native integers: the same operand reads and the same branch.
int PlainLoop(const u8* stream)
{
    int stack[16];
    int top = 0;
    const u8* pc = stream;
    for (;;) {
        const u8 op = *pc++;
        switch (op) {
        case 0xB5: stack[top++] = s8(*pc++); break;
        case 0xB6: stack[top++] = s16(EBE::Read16(pc)); pc += 2; break;
        case 0x47: --top; stack[top - 1] = int(u32(stack[top - 1]) + u32(stack[top])); break;
        case 0x4C: stack[top] = stack[top - 1]; ++top; break;
        case 0x48: --top; stack[top - 1] = stack[top - 1] < stack[top]; break;
        case 0x9D: {
            const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(pc) + 3) & ~std::uintptr_t(3));
            pc = words + 4;
            if (stack[--top])
                pc += EBE::ReadS32(words);
            break;
        }
        case 0x17: --top; break;
        default: return top;
        }
    }
}

void JotInterpreterReference(benchmark::State& state)
{
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse(kLoop, &parsed, &problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
    // An aligned copy of the image, so that the branch's word sits where it does in console memory.
    std::vector<u32, bench::MallocAllocator<u32>> image((files.image.size() + 3) / 4);
    std::memcpy(image.data(), files.image.data(), files.image.size());
    const u8* stream = reinterpret_cast<const u8*>(image.data()) + files.at.streams.at(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLoop(stream));
}

BENCHMARK(JotInterpreterEngine)->Name("jotinterpreter/engine");
BENCHMARK(JotInterpreterReference)->Name("jotinterpreter/reference");

}   // namespace benchjotinterpreter
