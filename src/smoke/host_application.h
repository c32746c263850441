// The game's application as a host program runs it: a log line a frame, a line each time the main game
// machine changes state, the end after the host's frame limit, and one summary line at the end (the frames
// run, console and host time, each heap's peak use against its size, and what the program adds). A run that
// SIGINT ends (or a disc wait that outlasts the frame limit) still ends with that line, written by the host
// as the process ends: at that instant another console thread may hold any of the console's locks, so that
// line is made of the figures noted at the end of the last frame (and once the game has started), which
// take no lock to read. A program makes one instance, statically, as the console makes its application.
// The host option --frame-costs FILE records, a line a frame, the CPU time the frame's drawing took, the
// pixel pipeline's part of it and the UI host's update and drawing, with the main machine's state
// (sub_framecosts.h): the benchmarks read it. A
// record that cannot be written ends the run with status 1 and one line on stderr.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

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

    // The summary line at console time `now`, from the figures as they are now (the heaps' locks are taken).
    void FormatSummary(OSTime now, char (&line)[kSummaryBytes]) const;
    // The same line from the figures last noted (NoteFigures): it takes no lock, so the host may write it
    // as the process ends, whatever the console's threads hold. Empty before the first note.
    void FormatNotedSummary(OSTime now, char (&line)[kSummaryBytes]) const;
    // Notes the summary's figures as they are now (the heaps' peaks, the program's part), for the end at a
    // wait. The last frame's note is what that end reports.
    void NoteFigures();

protected:
    // The program's own part of the summary, appended at `at` (the line's length so far, kept up to date).
    virtual void AppendSummary(char* line, size_t size, int& at) const;

private:
    static void WriteSummaryAtEnd(OSTime now);
    // The frame-cost record could not be written (`wrong` says why): one line on stderr, and the run ends
    // with status 1.
    void FrameCostsLost(const std::string& wrong);
    // Each heap's peak against its size, then the program's part (AppendSummary).
    void FormatFigures(char (&text)[kSummaryBytes]) const;
    void FormatLine(OSTime now, const char* figures, char (&line)[kSummaryBytes]) const;

    const char* mProgram;
    // Two notes, so that the one being written is never the one published: an end at a wait that stops the
    // frame in the middle of a note reads the previous one whole.
    char             mNoted[2][kSummaryBytes] = {};
    std::atomic<int> mNotedIndex{-1};   // the complete note; -1 before the first
    s32         mLastMainState = -2;
    u32         mLastCostedFrame = 0;   // the frame the frame-cost record last wrote
    static HostApplication* sInstance;
};

// One log line for each port whose connection or held buttons changed since the last call (host_controllers.cpp).
void HostLogControllerChanges(const char* program, u32 frame);

// snprintf at `at` within `size`, keeping `at` at the text's end (or at the end of the buffer when cut).
void HostAppend(char* line, size_t size, int& at, const char* format, ...) __attribute__((format(printf, 4, 5)));
