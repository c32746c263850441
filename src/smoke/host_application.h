// The game's application as a host program runs it: a log line a frame, a line each time the main game
// machine changes state, the end after the host's frame limit, and one summary line at the end (the frames
// run, console and host time, each heap's peak use against its size, and what the program adds). A run that
// SIGINT ends (or a disc wait that outlasts the frame limit) still ends with that line, written by the host
// as the process ends. A program makes one instance, statically, as the console makes its application.
// The host option --frame-costs FILE records, a line a frame, the CPU time the frame's drawing took and the
// pixel pipeline's part of it, with the main machine's state (sub_framecosts.h): the benchmarks read it.
#pragma once

#include <cstddef>

#include "app/gameapplication.h"
#include "sdk_os.h"

class HostApplication : public GameApplication {
public:
    static constexpr size_t kSummaryBytes = 2048;

    // `program` names the program in front of its lines.
    explicit HostApplication(const char* program);
    ~HostApplication() override;

    int  GameInit() override;
    void GameUpdate() override;
    void Tick() override;   // the engine's frame, then the frame's line of the frame-cost record
    void Run() override;

    const char* GetProgram() const { return mProgram; }

    // The summary line at console time `now`; it only reads state, so the host may write it as it ends.
    void FormatSummary(OSTime now, char (&line)[kSummaryBytes]) const;

protected:
    // The program's own part of the summary, appended at `at` (the line's length so far, kept up to date).
    virtual void AppendSummary(char* line, size_t size, int& at) const;

private:
    static void WriteSummaryAtEnd(OSTime now);

    const char* mProgram;
    s32         mLastMainState = -2;
    u32         mLastCostedFrame = 0;   // the frame the frame-cost record last wrote
    static HostApplication* sInstance;
};

// One log line for each port whose connection or held buttons changed since the last call (host_controllers.cpp).
void HostLogControllerChanges(const char* program, u32 frame);

// snprintf at `at` within `size`, keeping `at` at the text's end (or at the end of the buffer when cut).
void HostAppend(char* line, size_t size, int& at, const char* format, ...) __attribute__((format(printf, 4, 5)));
