// Host configuration, the log sink, the power switch and fatal stops.
#include "sub_host.h"
#include "sub_internal.h"
#include "sdk_memory.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_os.h"
#include "sub_audio_internal.h"
#include "sub_drawskip.h"
#include "sub_padlog.h"
#include "sub_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

SubHostConfig* gConfig;
SubLogSink     gSink;
void*          gSinkUser;
std::atomic<int>  gExitCode{-1};
std::mutex*    gLogLock;
const std::chrono::steady_clock::time_point gHostStart = std::chrono::steady_clock::now();

std::atomic<SubEndReport> gEndReport{nullptr};

void DefaultSink(const char* text, void*)
{
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    // A log that is lost makes the run worthless: say so once, and end it.
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "%s: the log cannot be written to standard output (%s); the run ends\n",
                     SubConfig().program.c_str(), std::strerror(errno));
        std::fflush(stderr);
    }
    SubRequestExit(1);
}

std::mutex& LogLock()
{
    // Never destroyed: host threads may still log while the process exits.
    if (!gLogLock)
        gLogLock = SubHostNew<std::mutex>();
    return *gLogLock;
}

// The first SIGINT asks for a clean end (status 130, with the summary); the handler is then reset, so a
// second one ends the program at once, as SIGINT does by default.
void OnSigint(int)
{
    int none = -1;
    gExitCode.compare_exchange_strong(none, 130);
    SubRaiseAttention();
}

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
    }
    return *gConfig;
}

namespace {

// The substitute's own options in the usage line; the program's (SubAddHostOption) go before "[--help]".
constexpr const char* kUsageOwn = "[--frames N|unlimited] [--disc DIR] [--cards DIR] [--virtual-clock] "
                                  "[--arena-mib N] [--raster] [--raster-threads N] [--dump-frames DIR] "
                                  "[--dump-format png|ppm] [--dump-only LIST] [--record-input FILE] "
                                  "[--replay-input FILE] [--wav FILE] "
                                  "[--window]";
constexpr const char* kUsageEnd = "[--help] -- [console arguments]";

// What --help prints: the usage line, then each option.
constexpr const char* kHelp =
    "  --frames N|unlimited  end the run after N frames (1 to 2147483647); the default, unlimited, runs until\n"
    "                        SIGINT\n"
    "  --disc DIR            the disc root (default ./disc, or ENGINE_DISC_ROOT)\n"
    "  --cards DIR           the folder of the memory-card images, made when missing (default ./cards)\n"
    "  --virtual-clock       console time advances only while the CPU is idle: runs are deterministic and fast\n"
    "  --arena-mib N         the OS arena in MiB (default 24, or ENGINE_ARENA_MIB)\n"
    "  --raster              draw every frame's pixels with the software rasteriser (slower; off: draws are\n"
    "                        checked and traced only)\n"
    "  --raster-threads N    host threads that draw the pixels of a large draw together, 1 to 8 (default: the\n"
    "                        processors it may run on, at most 8, or ENGINE_RASTER_THREADS); the pixels are the\n"
    "                        same whatever the count\n"
    "  --dump-frames DIR     write the pictures shown as DIR/frame-NNNNNN.png (or .ppm), made when missing\n"
    "  --dump-format png|ppm the dumped frames' format (default png; ppm when built without libpng)\n"
    "  --dump-only LIST      with --dump-frames: write only the frames listed (numbers and ranges, such as\n"
    "                        560-563,622), still counting all the frames shown, and draw only what they show;\n"
    "                        one listed that cannot be drawn truly ends the run (status 1), saying why\n"
    "  --record-input FILE   write the controller statuses the console reads, one record a read, to FILE\n"
    "  --replay-input FILE   answer the console's controller reads from FILE, a log --record-input wrote\n"
    "  --wav FILE            write the sound the console plays to FILE (16-bit stereo WAV at 32000 Hz)\n"
    "  --window              show the picture in a window and read the keyboard and gamepads as controllers;\n"
    "                        closing the window ends the run (status 0)\n"
    "  --help                print this and end\n"
    "  -- ARGS               the console's own argument vector\n"
    "A wrong option ends the program at once with status 2 and one line saying what is wrong.\n";

// Where a value came from: an option on the command line, an environment variable, or the default.
struct Source {
    const char* name;       // "--disc", "ENGINE_DISC_ROOT"
    bool        isDefault;  // neither was given: `name` is the option that would have set it
};

// One line on stderr: the program, the option and its value, what is wrong, what would be accepted. A value
// nobody gave says so, so that the user does not look for it on the command line.
int Refuse(const Source& source, const std::string& value, const std::string& wrong, const std::string& accepted)
{
    std::fprintf(stderr, "%s: %s %s%s: %s; accepted: %s\n", SubConfig().program.c_str(), source.name,
                 value.empty() ? "\"\"" : value.c_str(),
                 source.isDefault ? (std::string(" (the default: no ") + source.name + " given)").c_str() : "",
                 wrong.c_str(), accepted.c_str());
    return 2;
}

int Refuse(const char* option, const std::string& value, const std::string& wrong, const std::string& accepted)
{
    return Refuse(Source{option, false}, value, wrong, accepted);
}

// What a failed stat of a path given by the user means to that user.
std::string Unreachable(int error)
{
    switch (error) {
    case ELOOP:        return "a loop of symbolic links";
    case ENAMETOOLONG: return "longer than the system allows for a path";
    case EACCES:       return "cannot be reached (permission denied)";
    default:           return std::string("cannot be reached (") + std::strerror(error) + ")";
    }
}

// A whole number written as decimal digits alone, no larger than `max`.
enum class Whole { Ok, NotANumber, TooLarge };
Whole ParseWhole(const char* text, u64 max, u64* out)
{
    if (!text || !*text)
        return Whole::NotANumber;
    u64 value = 0;
    bool tooLarge = false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return Whole::NotANumber;
        if (!tooLarge) {
            value = value * 10 + u64(*p - '0');
            tooLarge = value > max;
        }
    }
    *out = value;
    return tooLarge ? Whole::TooLarge : Whole::Ok;
}

int CheckFrames(const char* text, s32* limit)
{
    static const std::string accepted = "a whole number from 1 to " + std::to_string(SUB_FRAMES_MAX)
                                      + ", or unlimited";
    if (std::strcmp(text, "unlimited") == 0) {
        *limit = -1;
        return 0;
    }
    u64 value = 0;
    switch (ParseWhole(text, u64(SUB_FRAMES_MAX), &value)) {
    case Whole::NotANumber: return Refuse("--frames", text, "not a whole number", accepted);
    case Whole::TooLarge:   return Refuse("--frames", text, "too large", accepted);
    case Whole::Ok:         break;
    }
    if (value == 0)
        return Refuse("--frames", text, "a run has at least one frame", accepted);
    *limit = s32(value);
    return 0;
}

// --raster-threads (or ENGINE_RASTER_THREADS): the host threads that draw a large draw's pixels together.
int CheckRasterThreads(const char* option, const char* text)
{
    static const std::string accepted = "a whole number from 1 to " + std::to_string(kSubRasterMaxThreads);
    u64 value = 0;
    switch (ParseWhole(text, u64(kSubRasterMaxThreads), &value)) {
    case Whole::NotANumber: return Refuse(option, text, "not a whole number", accepted);
    case Whole::TooLarge:   return Refuse(option, text, "more threads than the pixel pipeline uses", accepted);
    case Whole::Ok:         break;
    }
    if (value == 0)
        return Refuse(option, text, "at least the drawing thread draws", accepted);
    SubRasterSetThreads(u32(value));
    return 0;
}

// The arena sizes in MiB that the console range holds and the program's layout can use, as ranges.
std::string AcceptedArenas(const SubConsoleNeeds& needs, u32 largest)
{
    std::string text;
    u32 first = 0;
    for (u32 mib = 1; mib <= largest + 1; ++mib) {
        bool fits = mib <= largest && (!needs.arenaFits || needs.arenaFits(mib << 20));
        if (fits && first == 0)
            first = mib;
        if (!fits && first != 0) {
            if (!text.empty())
                text += ", or ";
            text += first == mib - 1 ? std::to_string(first)
                                     : std::to_string(first) + " to " + std::to_string(mib - 1);
            first = 0;
        }
    }
    return (text.empty() ? std::string("none") : text) + " (MiB)";
}

int CheckArena(const char* option, const char* text, const SubConsoleNeeds& needs, u32* bytes)
{
    const u32 largest = (SUB_ARENA_END_MAX - SUB_ARENA_LO) >> 20;
    u64 mib = 0;
    switch (ParseWhole(text, largest, &mib)) {
    case Whole::NotANumber:
        return Refuse(option, text, "not a whole number", AcceptedArenas(needs, largest));
    case Whole::TooLarge:
        return Refuse(option, text, "more than the console's address range holds", AcceptedArenas(needs, largest));
    case Whole::Ok:
        break;
    }
    if (mib == 0 || (needs.arenaFits && !needs.arenaFits(u32(mib) << 20)))
        return Refuse(option, text, "the console's memory layout does not fit an arena of that size",
                      AcceptedArenas(needs, largest));
    *bytes = u32(mib) << 20;
    return 0;
}

int CheckDisc(const Source& source, const std::string& root, const SubConsoleNeeds& needs)
{
    std::string files;
    for (const char* const* f = needs.discFiles; f && *f; ++f)
        files += std::string(files.empty() ? "" : ", ") + *f;
    const std::string accepted = "a folder holding " + (files.empty() ? std::string("the disc") : files)
                               + " (names in any case)";
    if (root.empty())
        return Refuse(source, root, "an empty path names no folder", accepted);
    struct stat st;
    if (stat(root.c_str(), &st) != 0) {
        const int error = errno;
        return Refuse(source, root, error == ENOENT || error == ENOTDIR ? std::string("no such folder")
                                                                         : Unreachable(error), accepted);
    }
    if (!S_ISDIR(st.st_mode))
        return Refuse(source, root, "not a folder", accepted);
    std::string missing;
    for (const char* const* f = needs.discFiles; f && *f; ++f)
        if (!SubDiscHasFile(root, *f))
            missing += std::string(missing.empty() ? "" : ", ") + *f;
    if (!missing.empty())
        return Refuse(source, root, "lacks " + missing, accepted);
    return 0;
}

// A folder we may write in, or a path where one can be made: it names nothing yet, and its nearest existing
// ancestor is a folder we may write in. Every file-system call here reports through its return value, so
// that no path, however odd, ends the program by an exception.
int CheckWritableFolder(const Source& source, const std::string& dir)
{
    const char* accepted = "a writable folder, or a path where one can be made";
    if (dir.empty())
        return Refuse(source, dir, "an empty path names no folder", accepted);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return Refuse(source, dir, "not a folder", accepted);
        if (access(dir.c_str(), W_OK | X_OK) != 0)
            return Refuse(source, dir, "a folder that is not writable", accepted);
        return 0;
    }
    // A missing name, or one below a file: the ancestors say which.
    if (const int error = errno; error != ENOENT && error != ENOTDIR)
        return Refuse(source, dir, Unreachable(error), accepted);
    if (lstat(dir.c_str(), &st) == 0)
        return Refuse(source, dir, "a symbolic link to nothing", accepted);
    std::error_code error;
    std::filesystem::path ancestor = std::filesystem::absolute(dir, error).lexically_normal();
    if (error)
        return Refuse(source, dir, "cannot be made absolute (" + error.message() + ")", accepted);
    while (ancestor.has_parent_path() && ancestor != ancestor.parent_path()) {
        ancestor = ancestor.parent_path();
        if (stat(ancestor.c_str(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                continue;
            return Refuse(source, dir, ancestor.string() + ": " + Unreachable(error), accepted);
        }
        if (!S_ISDIR(st.st_mode))
            return Refuse(source, dir, ancestor.string() + " is not a folder", accepted);
        if (access(ancestor.c_str(), W_OK | X_OK) != 0)
            return Refuse(source, dir, ancestor.string() + " is not writable", accepted);
        return 0;
    }
    return Refuse(source, dir, "no folder above it exists", accepted);
}

int CheckDumpFormat(const char* text, SubPictureFormat* format)
{
    const char* accepted = SubPngAvailable() ? "png or ppm" : "ppm (this program was built without libpng)";
    if (std::strcmp(text, "ppm") == 0) {
        *format = SubPictureFormat::Ppm;
        return 0;
    }
    if (std::strcmp(text, "png") != 0)
        return Refuse("--dump-format", text, "not a picture format", accepted);
    if (!SubPngAvailable())
        return Refuse("--dump-format", text, "this program was built without libpng", accepted);
    *format = SubPictureFormat::Png;
    return 0;
}

// --dump-frames: the folder is checked as --cards is, made when missing, and the dump starts there with the
// pixel pipeline on. Nothing but the option names it: the files in it are named by the dump's counter.
int StartFrameDump(const std::string* dir, SubPictureFormat format)
{
    if (!dir)
        return 0;
    const Source source = {"--dump-frames", false};
    if (int status = CheckWritableFolder(source, *dir))
        return status;
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    if (error)
        return Refuse(source, *dir, "cannot be made (" + error.message() + ")",
                      "a writable folder, or a path where one can be made");
    SubSetFrameDump(*dir, format);
    // Dumped frames are pictures of what was drawn: the pixel pipeline draws them.
    SubRasterEnable(true);
    return 0;
}

// --dump-only: the frames listed, only with --dump-frames; skipping starts with the dump.
int CheckDumpOnly(const char* list, bool dumping, std::vector<SubFrameRange>* ranges)
{
    const char* accepted = "numbers of frames and ranges of them between commas, counted from 0 (such as 1230 or "
                           "560-563,622,636), with --dump-frames DIR";
    if (std::string wrong = SubParseFrameList(list, ranges); !wrong.empty())
        return Refuse("--dump-only", list, wrong, accepted);
    if (!dumping)
        return Refuse("--dump-only", list, "given without --dump-frames", accepted);
    return 0;
}

// --replay-input and --record-input: the replay is read and checked whole first, so that a recording never
// empties the file it would replay.
int StartInputLogs(const std::string& replay, const std::string& record)
{
    const char* accepted = "a pad log written by --record-input";
    if (!replay.empty())
        if (std::string wrong = SubPadStartReplay(replay); !wrong.empty())
            return Refuse("--replay-input", replay, wrong, accepted);
    if (!record.empty())
        if (std::string wrong = SubPadStartRecording(record); !wrong.empty())
            return Refuse("--record-input", record, wrong, "a regular file we may write, or a name where one can be made");
    return 0;
}

// --help: the usage on stdout. Output that cannot be written ends the program with status 1.
// The options programs added (SubAddHostOption), in the order they were added.
struct ProgramOption {
    std::string        name, form, help;
    SubHostOptionCheck check;
};

SubConsoleArgumentCheck gConsoleArgumentCheck;

std::vector<ProgramOption>& ProgramOptions()
{
    static std::vector<ProgramOption> options;
    return options;
}

// The usage line after the program's name: every option, the program's own included.
std::string Usage()
{
    std::string usage = kUsageOwn;
    for (const ProgramOption& option : ProgramOptions())
        usage += " [" + option.name + " " + option.form + "]";
    return usage + " " + kUsageEnd;
}

const ProgramOption* FindProgramOption(const char* name)
{
    for (const ProgramOption& option : ProgramOptions())
        if (option.name == name)
            return &option;
    return nullptr;
}

int PrintHelp(const char* program)
{
    // The program's options go after the substitute's, before the closing sentence.
    const char* closing = std::strstr(kHelp, "A wrong option");
    if (!closing)
        closing = kHelp + std::strlen(kHelp);
    std::printf("usage: %s %s\n%.*s", program, Usage().c_str(), int(closing - kHelp), kHelp);
    for (const ProgramOption& option : ProgramOptions())
        std::printf("  %s %s\n                        %s\n", option.name.c_str(), option.form.c_str(),
                    option.help.c_str());
    std::printf("%s", closing);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: the usage could not be written to standard output (%s)\n", program,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int SubParseHostArguments(int argc, char** argv, const SubConsoleNeeds& needs, int* consoleArgc,
                          char*** consoleArgv)
{
    SubHostConfig& c = SubConfig();
    if (argc > 0 && argv[0])
        c.program = std::filesystem::path(argv[0]).filename().string();
    static std::vector<char*> console;
    console.clear();
    console.push_back(argc > 0 ? argv[0] : nullptr);

    Source disc = std::getenv("ENGINE_DISC_ROOT") ? Source{"ENGINE_DISC_ROOT", false} : Source{"--disc", true};
    Source cards = {"--cards", true};
    bool arenaGiven = false, rasterThreadsGiven = false;
    std::string dumpDir;
    const std::string* dump = nullptr;   // --dump-frames given
    SubPictureFormat dumpFormat = SubDefaultPictureFormat();
    const char* dumpOnly = nullptr;      // --dump-only given
    std::string recordInput, replayInput, wav;
    bool window = false;
    int i = 1;
    for (; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(a, "--virtual-clock") == 0) {
            c.virtualClock = true;
            continue;
        }
        if (std::strcmp(a, "--raster") == 0) {
            c.raster = true;
            SubRasterEnable(true);
            continue;
        }
        if (std::strcmp(a, "--help") == 0)
            return PrintHelp(c.program.c_str());
        if (std::strcmp(a, "--window") == 0) {
            window = true;
            continue;
        }
        if (std::strcmp(a, "--record-input") == 0 || std::strcmp(a, "--replay-input") == 0) {
            if (i + 1 >= argc || !*argv[i + 1])
                return Refuse(a, "", "an empty path names no file", "a file's path");
            (std::strcmp(a, "--record-input") == 0 ? recordInput : replayInput) = argv[++i];
            continue;
        }
        if (std::strcmp(a, "--wav") == 0) {
            if (i + 1 >= argc || !*argv[i + 1])
                return Refuse(a, "", "an empty path names no file", "a file's path");
            wav = argv[++i];
            continue;
        }
        const ProgramOption* programOption = FindProgramOption(a);
        const bool known = programOption || std::strcmp(a, "--frames") == 0 || std::strcmp(a, "--disc") == 0
                        || std::strcmp(a, "--cards") == 0 || std::strcmp(a, "--arena-mib") == 0
                        || std::strcmp(a, "--dump-frames") == 0 || std::strcmp(a, "--dump-format") == 0
                        || std::strcmp(a, "--dump-only") == 0 || std::strcmp(a, "--raster-threads") == 0;
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s; usage: %s %s\n", c.program.c_str(), a, c.program.c_str(),
                         Usage().c_str());
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value; usage: %s %s\n", c.program.c_str(), a, c.program.c_str(),
                         Usage().c_str());
            return 2;
        }
        const char* v = argv[++i];
        int status = 0;
        if (programOption) {
            std::string wrong, accepted;
            if (!programOption->check(v, &wrong, &accepted))
                status = Refuse(a, v, wrong, accepted);
        } else if (std::strcmp(a, "--frames") == 0) {
            status = CheckFrames(v, &c.frameLimit);
        } else if (std::strcmp(a, "--arena-mib") == 0) {
            status = CheckArena(a, v, needs, &c.arenaBytes);
            arenaGiven = true;
        } else if (std::strcmp(a, "--dump-frames") == 0) {
            dumpDir = v;
            dump = &dumpDir;
        } else if (std::strcmp(a, "--dump-format") == 0) {
            status = CheckDumpFormat(v, &dumpFormat);
        } else if (std::strcmp(a, "--dump-only") == 0) {
            dumpOnly = v;
        } else if (std::strcmp(a, "--raster-threads") == 0) {
            status = CheckRasterThreads(a, v);
            rasterThreadsGiven = true;
        } else if (std::strcmp(a, "--disc") == 0) {
            c.discRoot = v;
            disc = {"--disc", false};
        } else {
            c.cardsDir = v;
            cards.isDefault = false;
        }
        if (status)
            return status;
    }
    for (; i < argc; ++i)
        console.push_back(argv[i]);
    console.push_back(nullptr);
    if (gConsoleArgumentCheck) {
        SubConsoleArgumentProblem problem;
        if (!gConsoleArgumentCheck(int(console.size()) - 1, console.data(), &problem))
            return Refuse(problem.argument.c_str(), problem.value, problem.wrong, problem.accepted);
    }
    // An option overrides its variable, which is checked only when it is used.
    if (const char* mib = std::getenv("ENGINE_ARENA_MIB"); mib && !arenaGiven)
        if (int status = CheckArena("ENGINE_ARENA_MIB", mib, needs, &c.arenaBytes))
            return status;
    if (const char* threads = std::getenv("ENGINE_RASTER_THREADS"); threads && !rasterThreadsGiven)
        if (int status = CheckRasterThreads("ENGINE_RASTER_THREADS", threads))
            return status;
    // The folders are checked once every option is read: the last one given counts.
    if (int status = CheckDisc(disc, c.discRoot, needs))
        return status;
    if (int status = CheckWritableFolder(cards, c.cardsDir))
        return status;
    std::vector<SubFrameRange> listed;
    if (dumpOnly)
        if (int status = CheckDumpOnly(dumpOnly, dump != nullptr, &listed))
            return status;
    if (int status = StartFrameDump(dump, dumpFormat))
        return status;
    SubDrawSkipStart(listed);
    if (int status = StartInputLogs(replayInput, recordInput))
        return status;
    if (!wav.empty())
        if (std::string wrong = SubAudioStartWav(wav); !wrong.empty())
            return Refuse("--wav", wav, wrong, "a regular file we may write, or a name where one can be made");
    if (window)
        if (std::string wrong = SubWindowStart(); !wrong.empty()) {
            std::fprintf(stderr, "%s: --window: %s\n", c.program.c_str(), wrong.c_str());
            return 2;
        }
    // The cards' folder is made now, as --dump-frames makes its own, so that a path that cannot be made is
    // refused here rather than at the first card write. Last, so that a run refused for another option
    // makes nothing.
    std::error_code made;
    std::filesystem::create_directories(c.cardsDir, made);
    if (made)
        return Refuse(cards, c.cardsDir, "cannot be made (" + made.message() + ")",
                      "a writable folder, or a path where one can be made");
    *consoleArgc = int(console.size()) - 1;
    *consoleArgv = console.data();
    return SUB_START_CONSOLE;
}

bool SubAddHostOption(const char* name, const char* form, const char* help, SubHostOptionCheck check)
{
    static const char* const kOwn[] = {"--", "--virtual-clock", "--raster", "--help", "--frames", "--disc",
                                       "--cards", "--arena-mib", "--dump-frames", "--dump-format", "--dump-only",
                                       "--window",
                                       "--record-input", "--replay-input", "--raster-threads", "--wav"};
    if (!name || !form || !help || !check || std::strncmp(name, "--", 2) != 0 || FindProgramOption(name))
        return false;
    for (const char* own : kOwn)
        if (std::strcmp(name, own) == 0)
            return false;
    ProgramOptions().push_back({name, form, help, check});
    return true;
}

bool SubSetConsoleArgumentCheck(SubConsoleArgumentCheck check)
{
    gConsoleArgumentCheck = check;
    return check != nullptr;
}

s32  SubFrameLimit() { return SubConfig().frameLimit; }
void SubRequestExit(int code)
{
    // The first request wins: an interrupt during a run that is already ending keeps the run's status.
    int none = -1;
    gExitCode.compare_exchange_strong(none, code);
    SubRaiseAttention();
}
bool SubExitRequested() { return gExitCode.load() >= 0; }
int  SubExitCode() { return gExitCode.load(); }

f64 SubHostSeconds()
{
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - gHostStart).count();
}

void SubInstallInterruptHandler()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void SubSetEndReport(SubEndReport report) { gEndReport.store(report); }

void SubRunEndReport(OSTime consoleTime)
{
    if (SubEndReport report = gEndReport.exchange(nullptr))
        report(consoleTime);
}

void SubRetryRound(const char* what, OSTime since)
{
    SubNoteRetry();
    {
        // Said once: a console that waits for ever should not do so in silence.
        static std::mutex lock;
        SubHostLock g(lock);
        // Never destroyed: a console thread may still wait while the process exits.
        static std::set<std::string>* told = SubHostNew<std::set<std::string>>();
        if (told->insert(what).second) {
            std::string why = SubDiscOpenError(what);
            std::fprintf(stderr, "%s: the console waits for %s%s; it tries again until the disc gives it\n",
                         SubConfig().program.c_str(), what, why.empty() ? "" : (" (the host: " + why + ")").c_str());
            std::fflush(stderr);
        }
    }
    s32 limit = SubFrameLimit();
    if (limit < 0 || SubExitRequested())
        return;
    OSTime budget = OSMillisecondsToTicks(20) * limit;
    if (budget < OSSecondsToTicks(1))
        budget = OSSecondsToTicks(1);
    OSTime waited = OSGetTime() - since;
    if (waited < budget)
        return;
    std::fprintf(stderr, "%s: the console waited %.1f s for %s; a run of %d frames ends here\n",
                 SubConfig().program.c_str(), double(waited) / double(OS_TIMER_CLOCK), what, int(limit));
    std::fflush(stderr);
    SubRequestExit(1);
}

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

bool SubWriteAll(int fd, const u8* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}
