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
    *accepted = "a file we may write, or one in a writable folder";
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
    // A file we may write is taken as it is, wherever it lies (a device such as /dev/null); a new one needs a
    // folder we may write in.
    if (std::filesystem::exists(path, error) && access(value, W_OK) == 0) {
        FrameCostsPath() = value;
        return true;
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
    "record each frame's drawing cost in FILE (CPU microseconds, those of the pixel pipeline and of the UI host)",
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

void HostApplication::FormatFigures(char (&text)[kSummaryBytes]) const
{
    int at = 0;
    text[0] = '\0';
    const char* separator = " ";
    const HeapGetter* heaps = ConsolidationOrder();
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i) {
        EHeap* heap = heaps[i]();
        u32 size = heap->GetSegmentTotal();
        if (size == 0)
            continue;   // a heap without memory of its own lives on its fallbacks
        HostAppend(text, sizeof text, at, "%s%s %u/%u", separator, heap->GetName(), heap->GetHighWater() / 1024,
                   size / 1024);
        separator = ", ";
    }
    AppendSummary(text, sizeof text, at);
}

void HostApplication::FormatLine(OSTime now, const char* figures, char (&line)[kSummaryBytes]) const
{
    int at = 0;
    HostAppend(line, sizeof line, at, "%s: %u frames, %.2f s console time, %.2f s host time; heap peaks (KB used of KB):%s\n",
               mProgram, ESystem::sFrameCount, f64(now) / f64(OS_TIMER_CLOCK), SubHostSeconds(), figures);
}

void HostApplication::FormatSummary(OSTime now, char (&line)[kSummaryBytes]) const
{
    char figures[kSummaryBytes];
    FormatFigures(figures);
    FormatLine(now, figures, line);
}

void HostApplication::FormatNotedSummary(OSTime now, char (&line)[kSummaryBytes]) const
{
    const int noted = mNotedIndex.load(std::memory_order_acquire);
    FormatLine(now, noted >= 0 ? mNoted[noted] : "", line);
}

void HostApplication::NoteFigures()
{
    const int next = mNotedIndex.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    FormatFigures(mNoted[next]);
    mNotedIndex.store(next, std::memory_order_release);
}

void HostApplication::AppendSummary(char*, size_t, int&) const {}

void HostApplication::WriteSummaryAtEnd(OSTime now)
{
    if (!sInstance)
        return;
    char line[kSummaryBytes];
    sInstance->FormatNotedSummary(now, line);
    SubWriteLog(line);
}

int HostApplication::GameInit()
{
    ELog("%s: game init, resource path \"%s\"\n", mProgram, GetResourcePath());
    // A run told to end during the start-up (a resource the disc lacks) ends there, and still with its
    // summary: the figures are those noted last, none before the first note.
    SubSetEndReport(WriteSummaryAtEnd);
    const int result = GameApplication::GameInit();
    ELog("%s: lot %d, neighbourhood \"%s\", test %d, language %d\n", mProgram, StartSettings::GetLotNumber(),
         StartSettings::GetDefaultNeighborhoodFile(), StartSettings::GetTestFlag() ? 1 : 0,
         StartSettings::GetSelectedLanguage());
    NoteFigures();
    if (!FrameCostsPath().empty()) {
        std::string wrong;
        if (SubFrameCostsStart(FrameCostsPath(), &wrong)) {
            ERenderer::sDrawSpan = &SubFrameCostsSpan;
            sUIHostSpan = &SubFrameCostsUIHostSpan;
        } else {
            FrameCostsLost(wrong);
        }
    }
    return result;
}

void HostApplication::FrameCostsLost(const std::string& wrong)
{
    if (ERenderer::sDrawSpan == &SubFrameCostsSpan)
        ERenderer::sDrawSpan = nullptr;
    if (sUIHostSpan == &SubFrameCostsUIHostSpan)
        sUIHostSpan = nullptr;
    // A record that lost its lines makes the run worthless to what reads it: said once, and the run ends,
    // as it does when the log cannot be written.
    std::fprintf(stderr, "%s: --frame-costs %s %s; the run ends\n", mProgram, FrameCostsPath().c_str(),
                 wrong.c_str());
    std::fflush(stderr);
    SubRequestExit(1);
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
        std::string wrong;
        if (!SubFrameCostsEndFrame(mLastCostedFrame, main ? main->CurrentStateId() : -1, &wrong))
            FrameCostsLost(wrong);
    }
    NoteFigures();
}

void HostApplication::Run()
{
    EApplication::Run();
    if (ERenderer::sDrawSpan == &SubFrameCostsSpan)
        ERenderer::sDrawSpan = nullptr;
    if (sUIHostSpan == &SubFrameCostsUIHostSpan)
        sUIHostSpan = nullptr;
    SubFrameCostsStop();
    SubSetEndReport(nullptr);
    char line[kSummaryBytes];
    FormatSummary(OSGetTime(), line);
    // In one write, as at the noted end: the log's own formatting hands a line longer than its 512-byte
    // buffer to the sink in pieces.
    SubWriteLog(line);
    // The console's loop never ends; on the host the power switch ends the process once the game has.
    SubRequestExit(0);
}
