// The prefetch stream: a set's resources (index and archive from the input) read through a stream that
// serves a window of prefetched bytes (also from the input) and the archive behind it, with reads and seeks
// of any size and direction, the start given or looked up in the index.
//
// Whatever the input: a read answers at most the bytes asked for and never writes past them (each read goes
// into a block of exactly that size), a seek answers where the stream now is, and reads move the position by
// what they answered.
//
// Input: four parts (fuzz::Split): the index file, the archive "DATA/THINGS.ARC", the window, and the
// operations: records of u8 kind, u16 value (big-endian): kind bit 0 set a read of value bytes (at most
// kMaxRead), else a seek by the signed value from (kind >> 1) % 3 (start, here, end). The first record's
// kind also picks the resource (kind >> 4) and whether the start is looked up (bit 3).
#include <string>

#include "disc_index_test_support.h"
#include "fuzz_target.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "resource/e_resprefetch.h"

namespace {

constexpr u32 kMaxRead = 4096;
constexpr size_t kMaxOperations = 64;

class Things : public EResourceSet {
public:
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

Things gSet;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the index and the archive are there from the
    // start.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    fuzz::PutDiscFile("DATA/THINGS.ARC", nullptr, 0);
    gResourceLoader->Start();
    gSet.Init("things");
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 4);
    gSet.CloseArchive();   // the archive is opened afresh, at its new length
    fuzz::PutDiscFile("DATA/INDEX.IND", parts[0].data(), parts[0].size());
    fuzz::PutDiscFile("DATA/THINGS.ARC", parts[1].data(), parts[1].size());
    gResourceLoader->ReadIndexFiles();
    const fuzz::Bytes& operations = parts[3];
    const u8 first = operations.empty() ? 0 : operations[0];
    const u32 count = gSet.IndexCount();
    const u32 id = count ? gSet.IndexId((first >> 4) % count) : 0x1234u;

    fuzz::ExactCopy window(parts[2]);
    EPrefetchStream stream;
    stream.Setup(&gSet, id, parts[2].empty() ? nullptr : window.Data(), u32(window.Size()),
                 first & 8 ? 0xFFFFFFFFu : gSet.GetArchiveOffset(id));
    for (size_t at = 0; at + 3 <= operations.size() && at / 3 < kMaxOperations; at += 3) {
        const u8 kind = operations[at];
        const u16 value = u16(operations[at + 1] << 8 | operations[at + 2]);
        if (kind & 1) {
            const u32 want = value % (kMaxRead + 1);
            fuzz::ExactCopy out(nullptr, want);
            const u32 before = stream.Tell();
            const u32 got = stream.Read(out.Data(), want);
            if (got > want)
                fuzz::Fail("a read answered more bytes than it was asked for");
            if (stream.Tell() != before + got)
                fuzz::Fail("a read moved the stream by other than what it answered");
        } else {
            const u32 to = stream.Seek(s16(value), s32((kind >> 1) % 3));
            if (stream.Tell() != to)
                fuzz::Fail("a seek answered other than where the stream is");
        }
    }
}

void Seeds(const fuzz::Seeds& out)
{
    disctest::Archive archive;
    archive.Add(3, streamtest::CountingBytes(3000))
        .Add(7, streamtest::CountingBytes(400))
        .Add(0x90000000u, streamtest::CountingBytes(7));
    const fuzz::Bytes index = disctest::IndexFile({{"things", archive.Table()}});
    const fuzz::Bytes window(100, 0xEE);
    // The prefetcher tests' walk: through the window, past it, back into it, and before it.
    const fuzz::Bytes walk = {0x09, 0, 60, 0x01, 0, 60, 0x01, 0, 10, 0x02, 0xFF, 0xB0, 0x01, 0, 10,
                              0x00, 0, 95,  0x01, 0, 10, 0x00, 0,  0, 0x01, 0,    4,    0x03, 0, 0};
    out.Add("walk", fuzz::Join({index, archive.bytes, window, walk}));
    const fuzz::Bytes toEnd = {0x18, 0, 0, 0x04, 0xFF, 0xF0, 0x01, 0x10, 0x00, 0x04, 0, 0, 0x01, 0, 50};
    out.Add("from-the-end", fuzz::Join({index, archive.bytes, window, toEnd}));
    out.Add("no-window", fuzz::Join({index, archive.bytes, {}, walk}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
