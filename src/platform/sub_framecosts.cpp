// The record of what drawing each frame costs (see sub_framecosts.h).
#include "sub_framecosts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdk_raster.h"
#include "sub_raster.h"

namespace {

f64 ThreadSeconds() { return f64(SubThreadCpuNanos()) * 1e-9; }

// Nested spans of one kind, summed a frame: a span begun inside another belongs to it.
struct SpanSum {
    u32 depth = 0;
    f64 start = 0, waitAtStart = 0, rasterAtStart = 0;
    f64 seconds = 0;   // this frame's sum, CPU seconds of the drawing thread with its pipeline waits
    f64 raster = 0;    // the pixel pipeline's part of it

    void Mark(bool begin)
    {
        if (begin) {
            if (depth++ != 0)
                return;
            start = ThreadSeconds();
            waitAtStart = SubRasterWaitSeconds();
            rasterAtStart = SubRasterSeconds();
            return;
        }
        // An end without its begin (the record opened inside a span) is not counted.
        if (depth == 0 || --depth != 0)
            return;
        // The drawing thread's waits for the pixel pipeline's other threads are part of the span.
        seconds += ThreadSeconds() - start + (SubRasterWaitSeconds() - waitAtStart);
        raster += SubRasterSeconds() - rasterAtStart;
    }
};

struct FrameCostRecord {
    std::FILE* file = nullptr;
    SpanSum    drawing;   // the frame's drawing
    SpanSum    uiHost;    // the UI host's update and drawing
    f64        frameStart = 0, waitAtFrameStart = 0;   // where the thread's clocks stood at the last line
};

FrameCostRecord& R()
{
    static FrameCostRecord record;
    return record;
}

// Writes one line out at once, so that a device that takes nothing (a full disk) is found at the line that
// did not fit, not at the end of the run. False, with the reason in `wrong`, when it did not go.
bool WriteLine(std::FILE* file, const char* line, std::string* wrong)
{
    if (std::fputs(line, file) < 0 || std::fflush(file) != 0 || std::ferror(file)) {
        if (wrong)
            *wrong = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// The next frame starts now.
void StartFrame(FrameCostRecord& r)
{
    r.frameStart = ThreadSeconds();
    r.waitAtFrameStart = SubRasterWaitSeconds();
}

} // namespace

bool SubFrameCostsStart(const std::string& path, std::string* wrong)
{
    SubFrameCostsStop();
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        *wrong = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    if (!WriteLine(file, "# frame, main machine state, CPU microseconds drawing the frame, "
                         "CPU microseconds of it in the pixel pipeline, CPU microseconds of the whole frame, "
                         "CPU microseconds of the UI host's update and drawing without the pixel pipeline\n", wrong)) {
        std::fclose(file);
        return false;
    }
    FrameCostRecord& r = R();
    r = FrameCostRecord{};
    r.file = file;
    StartFrame(r);
    return true;
}

bool SubFrameCostsActive() { return R().file != nullptr; }

void SubFrameCostsSpan(bool begin)
{
    FrameCostRecord& r = R();
    if (r.file)
        r.drawing.Mark(begin);
}

void SubFrameCostsUIHostSpan(bool begin)
{
    FrameCostRecord& r = R();
    if (r.file)
        r.uiHost.Mark(begin);
}

bool SubFrameCostsEndFrame(u32 frame, s32 mainState, std::string* wrong)
{
    FrameCostRecord& r = R();
    if (!r.file)
        return true;
    const f64 whole = ThreadSeconds() - r.frameStart + (SubRasterWaitSeconds() - r.waitAtFrameStart);
    char line[160];
    std::snprintf(line, sizeof line, "%u %d %.1f %.1f %.1f %.1f\n", frame, mainState, r.drawing.seconds * 1e6,
                  r.drawing.raster * 1e6, whole * 1e6, (r.uiHost.seconds - r.uiHost.raster) * 1e6);
    r.drawing.seconds = r.drawing.raster = r.uiHost.seconds = r.uiHost.raster = 0;
    StartFrame(r);
    if (WriteLine(r.file, line, wrong))
        return true;
    SubFrameCostsStop();
    return false;
}

void SubFrameCostsStop()
{
    FrameCostRecord& r = R();
    if (r.file)
        std::fclose(r.file);
    r = FrameCostRecord{};
}
