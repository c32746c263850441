// The console program's entry: memory, console, subsystems, then the Application thread; the main thread
// becomes the idle thread.
#include "e_application.h"
#include "ngc/e_ngcsaveimage.h"
#include "ngc/e_ngcsystem.h"
#include "sub_host.h"

namespace {

// The disc files start-up reads, waiting for each until the disc gives it.
const char* const kStartUpDiscFiles[] = {ENgcSystem::kIndexFile, ESaveHeaderImage::kIconFile,
                                         ESaveHeaderImage::kBannerFile, nullptr};

// Only an arena the console can start with is accepted: one that left MainHeap less than start-up takes would
// be taken, and the graphics device would then stop the program before its first frame.
bool ArenaStartsTheConsole(u32 arenaBytes) { return ENgcSystem::StartsWithArena(arenaBytes); }

} // namespace

// What the host checks before the console starts (the host entry point reads it).
extern const SubConsoleNeeds gConsoleNeeds = {kStartUpDiscFiles, ArenaStartsTheConsole};

int EngineInit(int argc, char** argv)
{
    ENgcSystem::InitMemory();
    ENgcSystem::StartConsole();
    ESubsystem::InitAll();
    if (gApplication)
        gApplication->SetCommandLine(argc, argv);
    gMainThread.Attach(OSGetCurrentThread());
    gMainThread.SetName("Idle");
    return 0;
}

int EngineRun()
{
    if (gApplication)
        gApplication->StartThread();
    gMainThread.SetPriority(30);
    gSystem->Idle();
    return 0;   // the idle loop never returns
}

int ConsoleMain(int argc, char** argv)
{
    EngineInit(argc, argv);
    EngineRun();
    return 0;
}
