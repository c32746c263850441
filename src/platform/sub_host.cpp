// Host configuration, the log sink, the power switch and fatal stops.
#include "sub_host.h"
#include "sub_internal.h"
#include "sdk_os.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

SubHostConfig* gConfig;
SubLogSink     gSink;
void*          gSinkUser;
std::atomic<int>  gExitCode{-1};
std::mutex*    gLogLock;

void DefaultSink(const char* text, void*)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

std::mutex& LogLock()
{
    // Never destroyed: host threads may still log while the process exits.
    if (!gLogLock)
        gLogLock = SubHostNew<std::mutex>();
    return *gLogLock;
}

void OnSigint(int) { gExitCode.store(130); }

} // namespace

SubHostConfig& SubConfig()
{
    if (!gConfig) {
        gConfig = SubHostNew<SubHostConfig>();
        if (const char* disc = std::getenv("ENGINE_DISC_ROOT"))
            gConfig->discRoot = disc;
        else
            gConfig->discRoot = "disc";
        gConfig->cardsDir = "cards";
        if (const char* mib = std::getenv("ENGINE_ARENA_MIB"))
            gConfig->arenaBytes = u32(std::strtoul(mib, nullptr, 10)) << 20;
    }
    return *gConfig;
}

bool SubParseHostArguments(int argc, char** argv, int* consoleArgc, char*** consoleArgv)
{
    SubHostConfig& c = SubConfig();
    static std::vector<char*> console;
    console.clear();
    console.push_back(argv[0]);
    int i = 1;
    auto value = [&](const char* opt) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", opt);
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        const char* v = nullptr;
        if (std::strcmp(a, "--frames") == 0) {
            if (!(v = value(a))) return false;
            c.frameLimit = s32(std::strtol(v, nullptr, 10));
        } else if (std::strcmp(a, "--disc") == 0) {
            if (!(v = value(a))) return false;
            c.discRoot = v;
        } else if (std::strcmp(a, "--cards") == 0) {
            if (!(v = value(a))) return false;
            c.cardsDir = v;
        } else if (std::strcmp(a, "--arena-mib") == 0) {
            if (!(v = value(a))) return false;
            c.arenaBytes = u32(std::strtoul(v, nullptr, 10)) << 20;
        } else if (std::strcmp(a, "--virtual-clock") == 0) {
            c.virtualClock = true;
        } else {
            std::fprintf(stderr,
                         "unknown option %s\nusage: %s [--frames N] [--disc DIR] [--cards DIR] [--virtual-clock] "
                         "[--arena-mib N] -- [console arguments]\n",
                         a, argv[0]);
            return false;
        }
    }
    for (; i < argc; ++i)
        console.push_back(argv[i]);
    console.push_back(nullptr);
    *consoleArgc = int(console.size()) - 1;
    *consoleArgv = console.data();
    return true;
}

s32  SubFrameLimit() { return SubConfig().frameLimit; }
void SubRequestExit(int code) { gExitCode.store(code); }
bool SubExitRequested() { return gExitCode.load() >= 0; }
int  SubExitCode() { return gExitCode.load(); }

void SubInstallInterruptHandler() { std::signal(SIGINT, OnSigint); }

void SubSetLogSink(SubLogSink sink, void* user)
{
    SubHostLock g(LogLock());
    gSink = sink;
    gSinkUser = user;
}

void SubWriteLog(const char* text)
{
    SubHostLock g(LogLock());
    (gSink ? gSink : DefaultSink)(text, gSinkUser);
}

void OSReport(const char* fmt, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    SubWriteLog(buf);
}

void SubFatal(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::fputs("substitute: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    std::fflush(stderr);
    std::abort();
}
