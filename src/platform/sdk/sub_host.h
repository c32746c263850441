// The host side of the substitute: how the host process configures the emulated console, starts it and
// switches it off. Engine code uses only the power-switch queries (SubFrameLimit, SubExitRequested,
// SubRequestExit); everything else is for the host entry point and the tests.
#pragma once

#include <string>
#include "sdk_types.h"

struct SubHostConfig {
    u32         arenaBytes   = 0x1800000;   // OS arena size (--arena-mib)
    bool        virtualClock = false;       // --virtual-clock
    std::string discRoot;                   // --disc, or ENGINE_DISC_ROOT, or ./disc
    std::string cardsDir;                   // --cards, or ./cards
    s32         frameLimit   = -1;          // --frames; -1: no limit
};

// The configuration in force. Change it only before the first SDK call.
SubHostConfig& SubConfig();

// Parses the host options in front of "--" into the configuration and returns the console's own argument
// vector (argv[0] followed by what comes after "--"). Returns false and prints usage on a bad option.
bool  SubParseHostArguments(int argc, char** argv, int* consoleArgc, char*** consoleArgv);

// The power switch: the number of frames the run may last (-1 for no limit).
s32   SubFrameLimit();
// Asks for the host process to end with `code`. The request is honoured by the next OSWaitForInterrupt (the
// idle loop waits there), or at once when the CPU is idle.
void  SubRequestExit(int code);
bool  SubExitRequested();
int   SubExitCode();                  // the requested code, -1 when none

// Installs the SIGINT handler that requests exit code 130.
void  SubInstallInterruptHandler();

// Log sink: every OSReport line and the engine's log end here (stdout unless replaced).
typedef void (*SubLogSink)(const char* text, void* user);
void  SubSetLogSink(SubLogSink sink, void* user);
void  SubWriteLog(const char* text);
