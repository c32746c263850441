// The pixel pipeline's fragment counts (see sub_rastercounts.h).
#include "sub_rastercounts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "sdk_vi.h"

// Gathers fragment figures from the row drawers and writes them out as a text file. The path
// doubles as the switch: while it is empty, counting is off. Finished rows are added, from
// whichever thread drew them, to one locked record under the text SubTevDescribe gives their
// program, and the first draw after a retrace writes the whole record out. Opaque runs are
// numbered without the lock, so those calls must stay on the drawing thread and in the draws'
// order.
void SubFragmentCounts::Add(const SubFragmentCounts& o)
{
    covered += o.covered, depthRejected += o.depthRejected, shaded += o.shaded, alphaRejected += o.alphaRejected;
    groups += o.groups, groupsPartial += o.groupsPartial, lanesWasted += o.lanesWasted;
    runShaded += o.runShaded, runOverwritten += o.runOverwritten;
}

namespace {

struct CountRecord {
    std::mutex                               lock;
    SubFragmentCounts                        total;
    std::map<std::string, SubFragmentCounts> programs;
    std::map<std::string, u64>               draws;
    u64                                      skippedDraws = 0, skippedPrimitives = 0;
    u32                                      retrace = 0;
    // Cleared by SubRasterCountInto, so that the next draw writes the new file whatever the
    // retrace count is.
    bool                                     written = false;
    // The runs of opaque draws, kept by the drawing thread alone.
    u32                                      run = 0, runMask = 0;
    bool                                     runOpen = false;
    std::vector<u32>                         runMarks;
};

// The columns must keep the order of the heading in Write; the name comes last because a program's
// text holds spaces.
void Line(std::FILE* f, const char* name, const SubFragmentCounts& c, u64 draws)
{
    std::fprintf(f, "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %s\n", (unsigned long long)draws,
                 (unsigned long long)c.covered, (unsigned long long)c.depthRejected, (unsigned long long)c.shaded,
                 (unsigned long long)c.alphaRejected, (unsigned long long)c.groups,
                 (unsigned long long)c.groupsPartial, (unsigned long long)c.lanesWasted,
                 (unsigned long long)c.runShaded, (unsigned long long)c.runOverwritten, name);
}

std::string& CountPathText()
{
    // Made at the first call and never freed, so it outlasts static destructors. An unset variable
    // and an empty one both mean off.
    static std::string* path = [] {
        const char* named = std::getenv("ENGINE_RASTER_COUNTS");
        return new std::string(named ? named : "");
    }();
    return *path;
}

// Points into the shared string, so a pointer kept across SubRasterCountInto may go stale.
const char* CountPath() { return CountPathText().empty() ? nullptr : CountPathText().c_str(); }

CountRecord& Record()
{
    static CountRecord* record = new CountRecord;
    return *record;
}

// Writes the totals so far (the record's lock held).
bool Write(CountRecord& r, const char* path, u32 retrace)
{
    std::FILE* f = std::fopen(path, "w");
    if (!f)
        return false;
    std::fprintf(f, "# retrace %u; triangle rows drawn, fragments covered, depth-rejected, shaded, alpha-rejected, "
                    "four-pixel groups, groups rejected in part, lanes worked and dropped, shaded in opaque runs, "
                    "overwritten later in their run, program\n", retrace);
    u64 rows = 0;
    for (const auto& [key, n] : r.draws)
        rows += n;
    std::fprintf(f, "skipped %llu draws %llu primitives\n", (unsigned long long)r.skippedDraws,
                 (unsigned long long)r.skippedPrimitives);
    Line(f, "all", r.total, rows);
    // SubRasterCountRows adds to both maps under the same key, so draws[key] finds its entry here
    // and inserts none.
    for (const auto& [key, counts] : r.programs)
        Line(f, key.c_str(), counts, r.draws[key]);
    // Buffered text may reach the file only at the close, so a failed close is a failed write.
    return std::fclose(f) == 0;
}

} // namespace

bool SubRasterCounting() { return CountPath() != nullptr; }

void SubRasterCountInto(const char* path)
{
    CountRecord&    r = Record();
    std::lock_guard g(r.lock);
    CountPathText() = path ? path : "";
    r.total = SubFragmentCounts{};
    r.programs.clear(), r.draws.clear();
    r.skippedDraws = 0, r.skippedPrimitives = 0;
    r.written = false;
    r.runOpen = false;
    // The run number carries on across the reset; a mark of 0 matches no run, so pixels shaded
    // earlier do not count as overwritten.
    std::fill(r.runMarks.begin(), r.runMarks.end(), 0u);
}

bool SubRasterCountsWrite()
{
    const char* path = CountPath();
    if (!path)
        return false;
    CountRecord&    r = Record();
    std::lock_guard g(r.lock);
    return Write(r, path, r.retrace);
}

void SubRasterCountRows(const SubTevProgram& program, const SubFragmentCounts& counts)
{
    // Built before the lock is taken, so that threads wait for each other only during the sums.
    const std::string key = SubTevDescribe(program);
    CountRecord&      r = Record();
    std::lock_guard   g(r.lock);
    r.total.Add(counts);
    r.programs[key].Add(counts);
    // One for each call, not each draw: a triangle handed to the general row drawer in three bands
    // adds 3.
    ++r.draws[key];
}

void SubRasterCountSkipped(u64 primitives)
{
    if (!SubRasterCounting())
        return;
    CountRecord& r = Record();
    {
        std::lock_guard g(r.lock);
        ++r.skippedDraws, r.skippedPrimitives += primitives;
    }
    r.runOpen = false;
}

void SubRasterCountsAtDraw()
{
    const char* path = CountPath();
    if (!path)
        return;
    const u32    retrace = VIGetRetraceCount();
    CountRecord& r = Record();
    std::lock_guard g(r.lock);
    if (r.written && retrace == r.retrace)
        return;
    // Set whatever the write returns: after a failure, draws in the same retrace do not try again.
    r.retrace = retrace, r.written = true;
    Write(r, path, retrace);
}

// Opaque draws join a run only under the same mask, since another mask replaces other channels.
// Masks A, A, B give runs 1, 1, 2; a draw that is not opaque then gives 0, and an opaque B after
// it gives 3.
u32 SubRasterOpaqueRun(bool opaque, u32 mask)
{
    if (!SubRasterCounting())
        return 0;
    CountRecord& r = Record();
    if (!opaque) {
        r.runOpen = false;
        return 0;
    }
    if (!r.runOpen || mask != r.runMask) {
        // Numbers start at 1: a pixel's mark of 0 is no run's.
        if (++r.run == 0)
            r.run = 1, std::fill(r.runMarks.begin(), r.runMarks.end(), 0u);
        r.runOpen = true, r.runMask = mask;
    }
    return r.run;
}

void SubRasterCountRunEnd() { Record().runOpen = false; }

// The pointer holds while the size stays the same; another size may move the storage and forgets
// the marks.
u32* SubRasterCountRunMarks(size_t pixels)
{
    std::vector<u32>& marks = Record().runMarks;
    if (marks.size() != pixels)
        marks.assign(pixels, 0u);
    return marks.data();
}

std::string SubTevDescribe(const SubTevProgram& p)
{
    if (p.passThrough)
        return "colour";
    const SubGxRegisterModel& r = *p.r;
    std::string text = std::to_string(p.stages) + (p.lanes.oneStage ? " one" : p.lanes.fourPixels ? " four"
                                                   : p.lanes.usable ? " lanes" : " general");
    for (u32 s = 0; s < p.stages; ++s) {
        const SubGxTevStageRegs& t = r.tev[s];
        char stage[96];
        // Elements 0 and 2 of an operation share one number: 1 and 2 print as 1 | 2 << 4 = 33. The
        // other elements and the clamps are left out, so programs that differ only there share
        // their figures.
        std::snprintf(stage, sizeof stage, " [%s c%u,%u,%u,%u/%u a%u,%u,%u,%u/%u]",
                      t.map < GX_MAX_TEXMAP ? (p.maps[t.map].lanes ? "T" : "t") : "-", t.colourIn[0],
                      t.colourIn[1], t.colourIn[2], t.colourIn[3], t.colourOp[0] | t.colourOp[2] << 4, t.alphaIn[0],
                      t.alphaIn[1], t.alphaIn[2], t.alphaIn[3], t.alphaOp[0] | t.alphaOp[2] << 4);
        text += stage;
    }
    return text;
}
