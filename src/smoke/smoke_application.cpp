// engine_smoke: the host's start-up program. It runs the game's application (start-up packages, registry,
// controllers' action table, mode manager, the root machines with the main game flow, and the per-frame
// update and drawing), logs one line a frame, and ends after the host's frame limit with one summary line:
// the frames run, console and host time, and each heap's peak use against its size. A run that SIGINT ends
// (or a disc wait that outlasts the frame limit) still ends with that line, written by the host as the
// process ends.
#include <cstdio>

#include "app/gameapplication.h"
#include "app/startsettings.h"
#include "e_system.h"
#include "flow/consolidateheaps.h"
#include "memory/e_heap.h"
#include "ngc/e_ngcmemorycard.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace {

constexpr size_t kSummaryBytes = 1024;

// The summary line at console time `now`; it only reads counters, so the host may write it as it ends.
void FormatSummary(OSTime now, char (&line)[kSummaryBytes])
{
    int at = std::snprintf(line, sizeof line, "engine_smoke: %u frames, %.2f s console time, %.2f s host time; "
                           "heap peaks (KB used of KB):", ESystem::sFrameCount,
                           f64(now) / f64(OS_TIMER_CLOCK), SubHostSeconds());
    const char* separator = " ";
    const HeapGetter* heaps = ConsolidationOrder();
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i) {
        EHeap* heap = heaps[i]();
        u32 size = heap->GetSegmentTotal();
        if (size == 0 || at < 0 || size_t(at) >= sizeof line)
            continue;   // a heap without memory of its own lives on its fallbacks
        at += std::snprintf(line + at, sizeof line - size_t(at), "%s%s %u/%u", separator, heap->GetName(),
                            heap->GetHighWater() / 1024, size / 1024);
        separator = ", ";
    }
    if (at >= 0 && size_t(at) + 1 < sizeof line)
        std::snprintf(line + at, sizeof line - size_t(at), "\n");
}

void LogSummary()
{
    char line[kSummaryBytes];
    FormatSummary(OSGetTime(), line);
    ELog("%s", line);
}

// The host's end of a run the power switch ends.
void WriteSummaryAtEnd(OSTime now)
{
    char line[kSummaryBytes];
    FormatSummary(now, line);
    SubWriteLog(line);
}

// The game's application with the host run's additions: a line a frame, the end after the host's frame
// limit, and the summary line.
class SmokeApplication : public GameApplication {
public:
    SmokeApplication() { SetSaveCommentSetter(&ENgcMemoryCard::SetComment); }

    int GameInit() override
    {
        ELog("engine_smoke: game init, resource path \"%s\"\n", GetResourcePath());
        const int result = GameApplication::GameInit();
        ELog("engine_smoke: lot %d, neighbourhood \"%s\", test %d, language %d\n", StartSettings::GetLotNumber(),
             StartSettings::GetDefaultNeighborhoodFile(), StartSettings::GetTestFlag() ? 1 : 0,
             StartSettings::GetSelectedLanguage());
        SubSetEndReport(WriteSummaryAtEnd);
        return result;
    }

    void GameUpdate() override
    {
        ELog("frame %u steps %d dt %f\n", ESystem::sFrameCount, ESystem::sFrameSteps, double(ESystem::sFrameTime));
        GameApplication::GameUpdate();
        s32 limit = SubFrameLimit();
        if (limit >= 0 && ESystem::sFrameCount >= u32(limit))
            SetQuit(1);
    }

    void Run() override
    {
        EApplication::Run();
        SubSetEndReport(nullptr);
        LogSummary();
        // The console's loop never ends; on the host the power switch ends the process once the game has.
        SubRequestExit(0);
    }
};

// Constructed statically, as the game's application is, so that start-up finds it.
SmokeApplication gSmokeApplication;

} // namespace
