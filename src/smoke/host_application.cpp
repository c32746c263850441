// The game application as a host program runs it (see host_application.h).
#include "host_application.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/startsettings.h"
#include "e_system.h"
#include "flow/consolidateheaps.h"
#include "flow/maingamestatemachine.h"
#include "graphics/e_renderer.h"
#include "memory/e_heap.h"
#include "ngc/e_ngcmemorycard.h"
#include "sub_framecosts.h"
#include "sub_host.h"
#include "text/e_log.h"

HostApplication* HostApplication::sInstance = nullptr;

namespace {

// The record's path, checked as the command line is read; the record is opened when the game starts, so
// that a run refused for another option writes nothing.
std::string& FrameCostsPath()
{
    static std::string path;
    return path;
}

bool CheckFrameCosts(const char* value, std::string* wrong, std::string* accepted)
{
    *accepted = "a file in a writable folder";
    if (!*value) {
        *wrong = "an empty path names no file";
        return false;
    }
    const std::filesystem::path path(value);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        *wrong = "a folder";
        return false;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK | X_OK) != 0) {
        *wrong = "not in a writable folder";
        return false;
    }
    FrameCostsPath() = value;
    return true;
}

const bool kFrameCostsAdded = SubAddHostOption(
    "--frame-costs", "FILE",
    "record each frame's drawing cost in FILE (CPU microseconds, and those of the pixel pipeline)",
    &CheckFrameCosts);

} // namespace

void HostAppend(char* line, size_t size, int& at, const char* format, ...)
{
    if (at < 0 || size_t(at) + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line + at, size - size_t(at), format, args);
    va_end(args);
    if (written < 0)
        return;
    at = size_t(at) + size_t(written) >= size ? int(size - 1) : at + written;
}

HostApplication::HostApplication(const char* program) : mProgram(program)
{
    SetSaveCommentSetter(&ENgcMemoryCard::SetComment);
    sInstance = this;
}

HostApplication::~HostApplication()
{
    if (sInstance == this)
        sInstance = nullptr;
}

void HostApplication::FormatSummary(OSTime now, char (&line)[kSummaryBytes]) const
{
    int at = 0;
    HostAppend(line, sizeof line, at, "%s: %u frames, %.2f s console time, %.2f s host time; heap peaks (KB used of KB):",
               mProgram, ESystem::sFrameCount, f64(now) / f64(OS_TIMER_CLOCK), SubHostSeconds());
    const char* separator = " ";
    const HeapGetter* heaps = ConsolidationOrder();
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i) {
        EHeap* heap = heaps[i]();
        u32 size = heap->GetSegmentTotal();
        if (size == 0)
            continue;   // a heap without memory of its own lives on its fallbacks
        HostAppend(line, sizeof line, at, "%s%s %u/%u", separator, heap->GetName(), heap->GetHighWater() / 1024,
                   size / 1024);
        separator = ", ";
    }
    AppendSummary(line, sizeof line, at);
    HostAppend(line, sizeof line, at, "\n");
}

void HostApplication::AppendSummary(char*, size_t, int&) const {}

void HostApplication::WriteSummaryAtEnd(OSTime now)
{
    if (!sInstance)
        return;
    char line[kSummaryBytes];
    sInstance->FormatSummary(now, line);
    SubWriteLog(line);
}

int HostApplication::GameInit()
{
    ELog("%s: game init, resource path \"%s\"\n", mProgram, GetResourcePath());
    const int result = GameApplication::GameInit();
    ELog("%s: lot %d, neighbourhood \"%s\", test %d, language %d\n", mProgram, StartSettings::GetLotNumber(),
         StartSettings::GetDefaultNeighborhoodFile(), StartSettings::GetTestFlag() ? 1 : 0,
         StartSettings::GetSelectedLanguage());
    SubSetEndReport(WriteSummaryAtEnd);
    if (!FrameCostsPath().empty()) {
        std::string wrong;
        if (SubFrameCostsStart(FrameCostsPath(), &wrong))
            ERenderer::sDrawSpan = &SubFrameCostsSpan;
        else
            ELog("%s: --frame-costs %s %s: no frame costs are recorded\n", mProgram, FrameCostsPath().c_str(),
                 wrong.c_str());
    }
    return result;
}

void HostApplication::GameUpdate()
{
    ELog("frame %u steps %d dt %f\n", ESystem::sFrameCount, ESystem::sFrameSteps, double(ESystem::sFrameTime));
    HostLogControllerChanges(mProgram, ESystem::sFrameCount);
    GameApplication::GameUpdate();
    // The main machine's changes of state, as they happen: the run's path through the game flow.
    if (const MainGameStateMachine* main = GetMainMachine()) {
        const s32 state = main->CurrentStateId();
        if (state != mLastMainState) {
            ELog("%s: main machine state %d at frame %u\n", mProgram, state, ESystem::sFrameCount);
            mLastMainState = state;
        }
    }
    s32 limit = SubFrameLimit();
    if (limit >= 0 && ESystem::sFrameCount >= u32(limit))
        SetQuit(1);
}

void HostApplication::Tick()
{
    EApplication::Tick();
    // A frame the disc's state held back has no line.
    if (SubFrameCostsActive() && ESystem::sFrameCount != mLastCostedFrame) {
        mLastCostedFrame = ESystem::sFrameCount;
        const MainGameStateMachine* main = GetMainMachine();
        SubFrameCostsEndFrame(mLastCostedFrame, main ? main->CurrentStateId() : -1);
    }
}

void HostApplication::Run()
{
    EApplication::Run();
    if (ERenderer::sDrawSpan == &SubFrameCostsSpan)
        ERenderer::sDrawSpan = nullptr;
    SubFrameCostsStop();
    SubSetEndReport(nullptr);
    char line[kSummaryBytes];
    FormatSummary(OSGetTime(), line);
    ELog("%s", line);
    // The console's loop never ends; on the host the power switch ends the process once the game has.
    SubRequestExit(0);
}
