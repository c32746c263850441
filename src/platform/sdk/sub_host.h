// The host side of the substitute: how the host process configures the emulated console, checks what it is
// given, starts the console and switches it off. Engine code uses only the power-switch queries
// (SubFrameLimit, SubExitRequested, SubRequestExit, SubRetryRound) and SubNameThread; everything else is for
// the host entry point and the tests.
#pragma once

#include <string>
#include "sdk_os.h"
#include "sdk_types.h"

struct SubHostConfig {
    u32         arenaBytes   = 0x1800000;   // OS arena size (--arena-mib)
    bool        virtualClock = false;       // --virtual-clock
    bool        raster       = false;       // --raster: the pixel pipeline draws
    std::string discRoot;                   // --disc, or ENGINE_DISC_ROOT, or ./disc
    std::string cardsDir;                   // --cards, or ./cards
    s32         frameLimit   = -1;          // --frames; -1: no limit
    std::string program      = "console";   // the host program's name, in front of its messages
};

// The configuration in force. Change it only before the first SDK call.
SubHostConfig& SubConfig();

// What a console program needs of the host, checked before the console starts.
struct SubConsoleNeeds {
    const char* const* discFiles;           // the files start-up reads from the disc; null-terminated
    bool (*arenaFits)(u32 arenaBytes);      // the program's memory layout can use an arena of this size
};

// The host options of a console program:
//   --frames N|unlimited  --disc DIR  --cards DIR  --virtual-clock  --arena-mib N  --raster  --raster-threads N
//   --dump-frames DIR  --dump-format png|ppm  --dump-only LIST  --record-input FILE  --replay-input FILE  --wav FILE
//   --window
//   --help  -- [console arguments]
// Parses and checks them into the configuration before anything of the console starts, and gives the
// console's own argument vector (argv[0] followed by what comes after "--"). Returns SUB_START_CONSOLE when
// the console may start; otherwise the program ends at once with the status returned: 0 after --help printed
// the usage, 1 when that could not be written, 2 on a wrong option or value (after one line on stderr naming
// the option, its value, what is wrong and the accepted form). An option overrides its environment
// variable, which is checked only when it is used. --dump-frames makes its folder when missing and starts the
// frame dump (SubSetFrameDump) there, writing only the frames --dump-only lists when it is given (sub_drawskip.h);
// --replay-input and --record-input start the pad log (sub_padlog.h);
// --wav starts the sound file (a path that cannot be made or written ends the program with status 2);
// --window opens the window (sub_window.h), and ends the program with status 2 when it cannot. The program's
// check of the console arguments (SubSetConsoleArgumentCheck) runs with the options; the --cards folder is
// made last, when every option has passed.
constexpr int SUB_START_CONSOLE = -1;
int   SubParseHostArguments(int argc, char** argv, const SubConsoleNeeds& needs, int* consoleArgc,
                            char*** consoleArgv);

// A host option a program adds to the substitute's own, from a static initialiser (before main runs):
// `NAME VALUE`, which may be given more than once. `check` reads each value as the command line gives it and
// keeps what it needs; a value it refuses (false, saying what is wrong and what would be accepted) ends the
// program at once with status 2 and one line, as a wrong value of the substitute's own options does. `form`
// names the value and `help` says what the option does, for --help. Returns false (nothing added) when the
// name does not start with "--", is one of the substitute's own or already added, or a pointer is null.
typedef bool (*SubHostOptionCheck)(const char* value, std::string* wrong, std::string* accepted);
bool  SubAddHostOption(const char* name, const char* form, const char* help, SubHostOptionCheck check);

// A check of the console's own arguments (those after "--") that a program adds, from a static initialiser:
// the console reads them only once it runs, and gives up silently on what it cannot use, so the program
// checks them with the host options. `check` gets the console's argument vector (argv[0] the program) and,
// for an argument it refuses, answers false with the argument, its value, what is wrong and what would be
// accepted: the program then ends at once with status 2 and one line, as for a wrong host option. One
// check a program; a second replaces the first.
struct SubConsoleArgumentProblem {
    std::string argument, value, wrong, accepted;
};
typedef bool (*SubConsoleArgumentCheck)(int argc, char* const* argv, SubConsoleArgumentProblem* problem);
bool  SubSetConsoleArgumentCheck(SubConsoleArgumentCheck check);

// Accepted values of the numeric options.
constexpr s32 SUB_FRAMES_MAX = 0x7FFFFFFF;

// The power switch: the number of frames the run may last (-1 for no limit).
s32   SubFrameLimit();
// Asks for the host process to end with `code`. The request is honoured at the next SDK call of the thread
// that holds the CPU (outside an interrupt handler, with interrupts enabled), or at once when the CPU is
// idle; the program's end report (SubSetEndReport) then writes its last word.
void  SubRequestExit(int code);
bool  SubExitRequested();
int   SubExitCode();                  // the requested code, -1 when none
// Host seconds since the program started (for a run's summary; console time is OSGetTime).
f64   SubHostSeconds();

// The power switch seen by a console retry loop (the disc index, a file on the disc, the disc-error
// screen), called once a round with the console time of the loop's first failed attempt; the loop then
// waits as it always does. SIGINT ends the run at that wait. A run with a frame limit cannot reach its
// limit while the console waits, so once the loop has waited for as long as the run's frames would last at
// 50 Hz (and at least a second), the switch goes off: one line on stderr says what the console waited for,
// and the run ends with status 1 at the wait. Whatever the limit, the first round for `what` says once on
// stderr what the console waits for and, for a disc file, why the host's drive does not give it.
void  SubRetryRound(const char* what, OSTime since);

// Why the last attempt to open the disc file `name` failed, in the host's words ("not on the disc", or the
// host path and the system's reason); "" when it did not fail, or when the drive knows no reason. For a host
// program's message about a disc file the console could not use.
std::string SubDiscOpenError(const char* name);

// Names an OS thread in the host's reports (the virtual clock's deadlock report lists every thread with
// its name, priority and what it waits for). The console has no thread names; this changes nothing it does.
void  SubNameThread(const OSThread* thread, const char* name);

// The program's last word when the power switch ends its run before the program itself ends it (SIGINT,
// or a disc wait that outlasted the frame limit): called once with the console time, on the host thread
// that ends the process, while it holds the CPU and whatever the other console threads hold stays held. So
// it makes no SDK call and takes no console lock: it reads figures noted earlier and writes with
// SubWriteLog. A program that ends the run itself clears it first (null).
typedef void (*SubEndReport)(OSTime consoleTime);
void  SubSetEndReport(SubEndReport report);

// Installs the SIGINT handler that requests exit code 130, and lets SIGINT through if the process was
// started with it blocked (a signal held since the start then ends the run cleanly at once). The handler
// serves once: a second SIGINT ends the program at once, as SIGINT does by default.
void  SubInstallInterruptHandler();

// Log sink: every OSReport line and the engine's log end here (stdout unless replaced). When stdout cannot
// be written, one line on stderr says so and the run ends with status 1.
typedef void (*SubLogSink)(const char* text, void* user);
void  SubSetLogSink(SubLogSink sink, void* user);
void  SubWriteLog(const char* text);
