// Drawing only the frames a dump keeps (see sub_drawskip.h): the list, the switch, which of the EFB's pixels are
// known, the memory copies wrote from skipped draws, and the taint of a run whose processor read such pixels.
#include "sub_drawskip.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sub_internal.h"

namespace {

// Memory [begin, end) that a copy wrote from what skipped draws left.
struct Span {
    uintptr_t begin = 0, end = 0;
};

using Area = SubEfbArea;

bool Empty(const Area& a) { return a.left >= a.right || a.top >= a.bottom; }
bool Meet(const Area& a, const Area& b)
{
    return !Empty(a) && !Empty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// `a` less the part `cut` covers, as far as a rectangle holds what is left (a cut through the middle of `a`
// leaves it whole).
Area Less(const Area& a, const Area& cut)
{
    if (!Meet(a, cut))
        return a;
    Area left = a;
    if (cut.left <= a.left && a.right <= cut.right) {
        if (cut.top <= a.top)
            left.top = std::min(cut.bottom, a.bottom);
        else if (a.bottom <= cut.bottom)
            left.bottom = cut.top;
    } else if (cut.top <= a.top && a.bottom <= cut.bottom) {
        if (cut.left <= a.left)
            left.left = std::min(cut.right, a.right);
        else if (a.right <= cut.right)
            left.right = cut.left;
    }
    return Empty(left) ? Area{} : left;
}
// The smallest rectangle holding both.
Area Hull(const Area& a, const Area& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
Area Meeting(const Area& a, const Area& b)
{
    const Area m{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return Empty(m) ? Area{} : m;
}
// The pixels a draw may touch: its scissor box.
Area DrawArea(const SubGxRegisterModel& r)
{
    return {r.scissor[0], r.scissor[1], u32(std::min<u64>(u64(r.scissor[0]) + r.scissor[2], 0xFFFFFFFFu)),
            u32(std::min<u64>(u64(r.scissor[1]) + r.scissor[3], 0xFFFFFFFFu))};
}

struct DrawSkip {
    std::vector<SubFrameRange> listed;        // sorted, apart; empty: no list, every frame drawn and written
    Area              colourUnknown, depthUnknown;   // hold every pixel whose colour (depth) is not known
    std::vector<Span> undrawn;                // sorted, apart
    u32               shown = 0;              // frames shown so far: the number the next one shown gets
    const char*       taint = nullptr;        // why the frames from here on cannot be trusted
    u32               taintedAt = 0;          // the frames shown when it happened
    bool              told = false;           // a listed frame failed and the run was told so
};

SubQuickMutex& SkipLock()
{
    static SubQuickMutex* m = SubHostNew<SubQuickMutex>();
    return *m;
}

DrawSkip& S()
{
    static DrawSkip* skip = SubHostNew<DrawSkip>();
    return *skip;
}

// Read without the lock on the draw paths: whether a list is set, whether the frame is drawn, and whether any
// undrawn memory exists (so that a draw's check of its textures costs nothing while there is none).
std::atomic<bool> gOn{false};
std::atomic<bool> gDrawing{true};
std::atomic<bool> gAnyUndrawn{false};
std::atomic<bool> gAnyUnknown{false};   // unknown pixels, or undrawn memory: a drawn draw must be looked at

void Publish(const DrawSkip& s)
{
    gAnyUndrawn.store(!s.undrawn.empty(), std::memory_order_relaxed);
    gAnyUnknown.store(!s.undrawn.empty() || !Empty(s.colourUnknown) || !Empty(s.depthUnknown),
                      std::memory_order_relaxed);
}

// Whether a listed frame lies in [first, first + kSubDrawLead] (the lock is held).
bool ListedWithin(const DrawSkip& s, u32 first)
{
    const u64 last = u64(first) + kSubDrawLead;
    for (const SubFrameRange& r : s.listed)
        if (r.first <= last && first <= r.last)
            return true;
    return false;
}

bool Listed(const DrawSkip& s, u32 frame)
{
    for (const SubFrameRange& r : s.listed)
        if (r.first <= frame && frame <= r.last)
            return true;
    return false;
}

bool Overlaps(const DrawSkip& s, uintptr_t begin, uintptr_t end)
{
    for (const Span& u : s.undrawn)
        if (u.begin < end && begin < u.end)
            return true;
    return false;
}

// Marks [begin, end) undrawn, or drawn, keeping the spans sorted and apart.
void MarkUndrawn(DrawSkip& s, uintptr_t begin, uintptr_t end, bool undrawn)
{
    std::vector<Span> next;
    next.reserve(s.undrawn.size() + 2);
    Span joined{begin, end};
    for (const Span& u : s.undrawn) {
        if (u.end <= begin || end <= u.begin) {
            next.push_back(u);
        } else if (undrawn) {
            joined.begin = std::min(joined.begin, u.begin), joined.end = std::max(joined.end, u.end);
        } else {
            if (u.begin < begin)
                next.push_back({u.begin, begin});
            if (end < u.end)
                next.push_back({end, u.end});
        }
    }
    if (undrawn)
        next.push_back(joined);
    std::sort(next.begin(), next.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Spans that now touch are one.
    s.undrawn.clear();
    for (const Span& u : next)
        if (!s.undrawn.empty() && s.undrawn.back().end == u.begin)
            s.undrawn.back().end = u.end;
        else
            s.undrawn.push_back(u);
    Publish(s);
}

void Taint(DrawSkip& s, const char* why)
{
    if (s.taint)
        return;
    s.taint = why;
    s.taintedAt = s.shown;
}

void Reset()
{
    SubHostLock g(SkipLock());
    S() = DrawSkip{};
    gOn = false;
    gDrawing = true;
    Publish(S());
}

const bool kResetDrawSkipAdded = SubAddCaseReset(&Reset);

} // namespace

std::string SubParseFrameList(const char* text, std::vector<SubFrameRange>* ranges)
{
    ranges->clear();
    if (!text || !*text)
        return "an empty list names no frame";
    // One number of the list at `p`, decimal digits alone, at most SUB_FRAMES_MAX: "" or what is wrong.
    auto number = [](const char*& p, u32* out) -> std::string {
        if (*p < '0' || *p > '9')
            return *p ? "not a number at \"" + std::string(p) + "\"" : "a number missing at its end";
        const char* start = p;
        u64 value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min<u64>(value * 10 + u64(*p - '0'), u64(SUB_FRAMES_MAX) + 1);
        if (value > u64(SUB_FRAMES_MAX))
            return std::string(start, p) + " is beyond a run's last (" + std::to_string(SUB_FRAMES_MAX) + ")";
        *out = u32(value);
        return "";
    };
    std::vector<SubFrameRange> read;
    for (const char* p = text;;) {
        SubFrameRange r;
        if (std::string wrong = number(p, &r.first); !wrong.empty())
            return wrong;
        r.last = r.first;
        if (*p == '-') {
            ++p;
            if (std::string wrong = number(p, &r.last); !wrong.empty())
                return wrong;
            if (r.last < r.first)
                return "the range " + std::to_string(r.first) + "-" + std::to_string(r.last) + " runs backwards";
        }
        read.push_back(r);
        if (*p == '\0')
            break;
        if (*p != ',')
            return "unexpected \"" + std::string(p) + "\" after a number";
        ++p;
    }
    std::sort(read.begin(), read.end(),
              [](const SubFrameRange& a, const SubFrameRange& b) { return a.first < b.first; });
    for (const SubFrameRange& r : read)
        if (!ranges->empty() && u64(r.first) <= u64(ranges->back().last) + 1)
            ranges->back().last = std::max(ranges->back().last, r.last);
        else
            ranges->push_back(r);
    return "";
}

void SubDrawSkipStart(const std::vector<SubFrameRange>& listed)
{
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    s = DrawSkip{};
    s.listed = listed;
    gOn = !listed.empty();
    // Before the first display copy: the frames drawn now are shown from frame 0 on.
    gDrawing = listed.empty() || ListedWithin(s, 0);
    Publish(s);
}

bool SubDrawSkipOn() { return gOn.load(std::memory_order_relaxed); }

bool SubRasterTakesDraw()
{
    if (gDrawing.load(std::memory_order_relaxed))
        return true;
    const Area area = DrawArea(SubGxRegisters());
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    s.colourUnknown = Hull(s.colourUnknown, area);
    s.depthUnknown = Hull(s.depthUnknown, area);
    Publish(s);
    return false;
}

void SubDrawSkipDrawn(const SubGxRegisterModel& r)
{
    if (!gAnyUnknown.load(std::memory_order_relaxed))
        return;
    const Area area = DrawArea(r);
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    // Whether a pixel's colour is written depends on the depth it is tested against.
    s.colourUnknown = Hull(s.colourUnknown, Meeting(s.depthUnknown, area));
    if (s.undrawn.empty())
        return Publish(s);
    const u32 stages = std::clamp<u32>(r.tevStageCount, 1, GX_MAX_TEVSTAGE);
    for (u32 i = 0; i < stages; ++i) {
        const u32 map = r.tev[i].map;
        if (map >= GX_MAX_TEXMAP || !r.mapLoaded[map] || !r.mapObject[map].image)
            continue;
        const GXTexObj& o = r.mapObject[map];
        const uintptr_t begin = uintptr_t(o.image);
        const size_t bytes = o.bytes ? o.bytes : GXGetTexBufferSize(o.width, o.height, o.format, GX_FALSE, 0);
        if (Overlaps(s, begin, begin + bytes)) {
            s.colourUnknown = Hull(s.colourUnknown, area);
            s.depthUnknown = Hull(s.depthUnknown, area);
            break;
        }
    }
    Publish(s);
}

void SubDrawSkipSet(const SubEfbArea& area, bool colour, bool depth)
{
    if (!SubDrawSkipOn())
        return;
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    if (colour)
        s.colourUnknown = Less(s.colourUnknown, area);
    if (depth)
        s.depthUnknown = Less(s.depthUnknown, area);
    Publish(s);
}

void SubDrawSkipCopied(const void* dest, size_t bytes, const SubEfbArea& read)
{
    if (!SubDrawSkipOn() || !dest || !bytes)
        return;
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    const bool undrawn = Meet(s.colourUnknown, read);
    MarkUndrawn(s, uintptr_t(dest), uintptr_t(dest) + bytes, undrawn);
}

void SubDrawSkipFrameCopied()
{
    if (!SubDrawSkipOn())
        return;
    SubHostLock g(SkipLock());
    // The frame copied now is shown as frame `shown`; the frames drawn next from the one after it on.
    gDrawing = ListedWithin(S(), S().shown + 1);
}

void SubDrawSkipPeeked(u32 x, u32 y, bool depth)
{
    if (!SubDrawSkipOn())
        return;
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    if (Meet(depth ? s.depthUnknown : s.colourUnknown, Area{x, y, x + 1, y + 1}))
        Taint(s, depth ? "a peek of the EFB's depth where skipped draws left it unknown"
                       : "a peek of the EFB's colour where skipped draws left it unknown");
}

void SubDrawSkipCpuRead(const void* begin, size_t bytes)
{
    if (!gAnyUndrawn.load(std::memory_order_relaxed) || !begin || !bytes)
        return;
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    if (Overlaps(s, uintptr_t(begin), uintptr_t(begin) + bytes))
        Taint(s, "a read by the processor of a copy made from skipped draws");
}

SubDumpChoice SubDrawSkipShown(u32 frame, const void* xfb, size_t bytes, bool black)
{
    if (!SubDrawSkipOn())
        return SubDumpChoice::kWrite;
    SubHostLock g(SkipLock());
    DrawSkip& s = S();
    s.shown = frame + 1;
    if (!Listed(s, frame))
        return SubDumpChoice::kPass;
    std::string why;
    if (s.taint)
        why = "comes after " + std::string(s.taint) + " (at frame " + std::to_string(s.taintedAt) +
              "); list the frames before that in --dump-only";
    else if (!black && xfb && Overlaps(s, uintptr_t(xfb), uintptr_t(xfb) + bytes))
        why = "shows a frame that was not drawn; list the frames before it in --dump-only";
    if (why.empty())
        return SubDumpChoice::kWrite;
    if (!s.told) {
        s.told = true;
        std::fprintf(stderr, "%s: frame %u %s; the run ends\n", SubConfig().program.c_str(), frame, why.c_str());
        std::fflush(stderr);
    }
    SubRequestExit(1);
    return SubDumpChoice::kFail;
}
