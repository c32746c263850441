// The frame dump: each frame the video interface shows, written as a numbered picture file.
#include "sdk_picture.h"
#include "sub_drawskip.h"
#include "sub_framedump.h"
#include "sub_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct FrameDump {
    std::string      dir;      // empty: no dump
    SubPictureFormat format = SubPictureFormat::Ppm;
    u32              count = 0;
    bool             failed = false;   // a frame could not be written: the run is ending
};

std::mutex& DumpLock()
{
    // Never destroyed: a retrace may still come while the process exits.
    static std::mutex* lock = SubHostNew<std::mutex>();
    return *lock;
}

FrameDump& Dump()
{
    static FrameDump* dump = SubHostNew<FrameDump>();
    return *dump;
}

std::string PathOf(const FrameDump& d, u32 frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.%s", frame, SubPictureExtension(d.format));
    return d.dir + "/" + name;
}

void ResetDump()
{
    SubHostLock g(DumpLock());
    Dump() = FrameDump{};
}

const bool kResetDumpAdded = SubAddCaseReset(&ResetDump);

} // namespace

void SubSetFrameDump(const std::string& dir, SubPictureFormat format)
{
    SubHostLock g(DumpLock());
    FrameDump& d = Dump();
    d.dir = dir;
    d.format = format;
    d.count = 0;
    d.failed = false;
}

u32 SubFrameDumpCount()
{
    SubHostLock g(DumpLock());
    return Dump().count;
}

std::string SubFrameDumpPath(u32 frame)
{
    SubHostLock g(DumpLock());
    return PathOf(Dump(), frame);
}

void SubDumpShownFrame(const void* xfb, u32 width, u32 height, bool black)
{
    SubHostLock g(DumpLock());
    FrameDump& d = Dump();
    if (d.dir.empty() || d.failed || width == 0 || height == 0)
        return;
    // With --dump-only, only the listed frames are decoded and written; every frame shown is counted.
    switch (SubDrawSkipShown(d.count, xfb, size_t((width + 1) & ~1u) * height * 2, black)) {
    case SubDumpChoice::kWrite: break;
    case SubDumpChoice::kPass:  ++d.count; return;
    case SubDumpChoice::kFail:  d.failed = true; return;
    }
    SubPicture picture;
    if (black || !xfb) {
        picture.width = width;
        picture.height = height;
        picture.rgb.assign(size_t(width) * height * 3, 0);
    } else {
        picture = SubDecodeFrameBuffer(xfb, width, height);
    }
    const std::string path = PathOf(d, d.count);
    errno = 0;
    if (SubPictureError error = SubWritePicture(picture, path, d.format); error != SubPictureError::None) {
        // Frames that go missing make the dump worthless: say so once, and end the run.
        const int host = errno;
        d.failed = true;
        std::fprintf(stderr, "%s: frame %u cannot be written to %s: %s%s%s%s; the run ends\n",
                     SubConfig().program.c_str(), d.count, path.c_str(), SubPictureErrorText(error),
                     host ? " (" : "", host ? std::strerror(host) : "", host ? ")" : "");
        std::fflush(stderr);
        SubRequestExit(1);
        return;
    }
    ++d.count;
}
