// The Resource Prefetcher: the shared buffer's owners, the steps a prefetch reads, the prefetch stream,
// and gets through the prefetcher with and without a matching prefetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/e_discstream.h"
#include "io/e_filesystem.h"
#include "resource/e_resprefetch.h"
#include "resource_test_support.h"
#include "text/e_crc.h"

using namespace restest;
using disctest::IndexFile;

namespace resprefetch_test {

constexpr u32 KiB = 1024;

// One read of the archive, with the prefetcher's progress when the loader made it.
struct ArchiveRead {
    u32 position;
    u32 count;
    f32 progress;
    // Progress is compared exactly. That works because the values expected here, 0, 0.25, 0.5,
    // 0.75 and 1, are exact in binary floating point.
    bool operator==(const ArchiveRead& o) const
    {
        return position == o.position && count == o.count && progress == o.progress;
    }
};
// GoogleTest finds this operator in the namespace and prints each read by its fields when two read
// lists differ.
std::ostream& operator<<(std::ostream& out, const ArchiveRead& r)
{
    return out << "{" << r.position << ", " << r.count << ", " << r.progress << "}";
}

// Global because the opener is a plain function with no argument to carry the archive. StartWith
// fills it before any blob is asked for.
Bytes gArchiveBytes;
// Grows with each read of the archive, from a prefetch or from a load. Tests clear it between
// phases, so that a list belongs to one call.
std::vector<ArchiveRead> gReads;

// The archive of the "blobs" set, served from memory so that every read of it is seen.
class RecordingArchive : public ByteStream {
public:
    RecordingArchive() : ByteStream(gArchiveBytes) {}
    // The entry is made before the base class reads, so Tell() is still the start of the piece and
    // the progress is the one before these bytes count. The count is what was asked for, not what
    // was delivered.
    u32 Read(void* buffer, u32 count) override
    {
        gReads.push_back({Tell(), count, gResourcePrefetcher->GetProgress()});
        return ByteStream::Read(buffer, count);
    }
};

// Has the signature of EDiscStream::Open, so that it can stand in for it. Paths without the
// archive's name pass through with their arguments unchanged.
EStream* OpenArchive(u32 unused, const char* path, const char* mode, u32 device, u32 variant, u32 extra)
{
    if (std::strstr(path, "BLOBS.ARC"))
        return new RecordingArchive();
    return EDiscStream::Open(unused, path, mode, device, variant, extra);
}

// A resource holding its payload's bytes, read 1000 bytes at a time.
class Blob : public EResource {
public:
    Bytes bytes;
};

class BlobSet : public EResourceSet {
public:
    // The piece size decides which reads the tests see: 3000 bytes make three reads of 1000, while
    // 40 KiB (40960 bytes) make forty of 1000 and a last one of 960.
    EResource* Create(EStream* stream, u32 size, u32 id) override
    {
        Blob* blob = new Blob();
        blob->SetId(id);
        u8 chunk[1000];
        while (blob->bytes.size() < size) {
            u32 want = std::min<u32>(sizeof(chunk), size - u32(blob->bytes.size()));
            u32 got = stream->Read(chunk, want);
            // Appends what arrived rather than what was asked for. A stream that ends early
            // therefore leaves a shorter blob, which fails the comparison with the payload instead
            // of looping for ever.
            blob->bytes.insert(blob->bytes.end(), chunk, chunk + got);
            if (got < want)
                break;
        }
        return blob;
    }
};

// The payload of each resource: bytes counting on from its archive offset, so that any misplaced byte shows.
const char* const kNames[] = {"small", "forty", "hundred"};
// In the order of kNames. Against the 64 KiB buffer most tests use, "forty" fits whole and
// "hundred" does not; "small" serves as the other resource to ask for.
const u32 kSizes[] = {3000, 40 * KiB, 100 * KiB};

// The same function keys the archive table and the lookups, so a name spelled alike finds its
// resource in both.
u32 Id(const char* name) { return ECrc32::OfIdentifier(name); }

// The set-up is a method with arguments instead of SetUp, because each test chooses its own buffer
// and step sizes before the prefetcher starts.
class Prefetcher : public LoaderFixture {
protected:
    // Order matters: the index is on the disc before the loader starts, and the two sizes are in
    // place before the buffer is allocated and the prefetcher started.
    void StartWith(u32 bufferBytes, u32 stepBytes)
    {
        disctest::Archive archive;
        // One counting run is cut into three, so "small" takes bytes 0 to 2999, "forty" 3000 to
        // 43959 and "hundred" 43960 to 146359.
        Bytes all = streamtest::CountingBytes(kSizes[0] + kSizes[1] + kSizes[2]);
        u32 at = 0;
        for (int i = 0; i < 3; ++i) {
            archive.Add(Id(kNames[i]), Bytes(all.begin() + at, all.begin() + at + kSizes[i]));
            at += kSizes[i];
        }
        gArchiveBytes = archive.bytes;
        gReads.clear();
        disc.Put("DATA/INDEX.IND", IndexFile({{"blobs", archive.Table()}}));
        StartLoader();
        gFileSystem.RegisterOpener(&OpenArchive, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset, "ARC");
        blobs.Init("blobs");

        // The lambdas below capture nothing, so the arguments reach them through static members.
        sBufferBytes = bufferBytes;
        sStepBytes = stepBytes;
        EPrefetchBuffer::sApplicationBufferSize = [] { return sBufferBytes; };
        EResourcePrefetcher::sApplicationStepSize = [] { return sStepBytes; };
        EPrefetchBuffer::Allocate();
        ASSERT_TRUE(gResourcePrefetcher->Start());
        // The application runs below the prefetcher, so a prefetch asked for from here has done
        // its reads by the time the call returns. Tests rely on this when they look at gReads
        // without waiting.
        RunAt(kApplication);
    }
    // A test may end at a raised priority or with the prefetcher already stopped. The priority is
    // put back first, and Stop has to accept a second call.
    void TearDown() override
    {
        RunAt(kApplication);
        gResourcePrefetcher->Stop();
    }

    u32 Offset(const char* name) const { return blobs.GetArchiveOffset(Id(name)); }
    // Cut out of the archive at the offset and size the set's index gives, so the expected bytes
    // do not depend on how the archive lays out its entries.
    Bytes Payload(const char* name) const
    {
        u32 offset = Offset(name);
        return Bytes(gArchiveBytes.begin() + offset, gArchiveBytes.begin() + offset + blobs.GetArchiveSize(Id(name)));
    }
    // The cast is unchecked: it holds because BlobSet::Create makes nothing but Blobs. The
    // resource must not be null.
    static const Bytes& BytesOf(EResource* r) { return static_cast<Blob*>(r)->bytes; }
    // The reads a plain load of the resource makes: the reader's 1000-byte pieces from its offset on.
    std::vector<ArchiveRead> PlainLoadReads(const char* name, u32 from = 0) const
    {
        // Progress is 0 in each entry, so comparing with this list also checks that no prefetch
        // was under way or remembered during the load.
        std::vector<ArchiveRead> reads;
        u32 size = blobs.GetArchiveSize(Id(name));
        for (u32 at = from; at < size; at += 1000)
            reads.push_back({Offset(name) + at, std::min<u32>(1000, size - at), 0.0f});
        return reads;
    }

    static inline u32 sBufferBytes;
    static inline u32 sStepBytes;
    BlobSet blobs;
};

TEST(PrefetchBuffer, TheNewOwnerIsToldOfEveryHolderAndTheOldOneIsNot)
{
    // Logs each notification in order, so a test can compare the whole sequence, and counts resets
    // separately.
    struct Owner : EPrefetchBuffer {
        void OnSharedBuffer(void* buffer, u32 state) override { calls.push_back({buffer, state}); }
        void Reset() override { ++resets; }
        std::vector<std::pair<void*, u32>> calls;
        int resets = 0;
    } a, b;
    // Nothing has been allocated here, so the expected calls use whatever GetBuffer returns
    // instead of assuming a value.
    void* buffer = EPrefetchBuffer::GetBuffer();
    EXPECT_EQ(EPrefetchBuffer::GetSize(), EPrefetchBuffer::kUnallocated) << "before Allocate";

    // With no holder before it, the new owner gets a single call, with state 1.
    EPrefetchBuffer::Acquire(&a, "a.cpp", 1);
    EXPECT_EQ(a.calls, (std::vector<std::pair<void*, u32>>{{buffer, 1}}));
    a.calls.clear();
    // Taking the buffer again while holding it gives three calls: state 0 with the buffer, state 2
    // without it, then state 1 as for a fresh owner.
    EPrefetchBuffer::Acquire(&a, "a.cpp", 2);
    EXPECT_EQ(a.calls, (std::vector<std::pair<void*, u32>>{{buffer, 0}, {nullptr, 2}, {buffer, 1}}));
    a.calls.clear();
    // The holder is now somebody else, so the state 0 call drops out and b hears just state 2 and
    // state 1.
    EPrefetchBuffer::Acquire(&b, "b.cpp", 3);
    EXPECT_EQ(b.calls, (std::vector<std::pair<void*, u32>>{{nullptr, 2}, {buffer, 1}}));
    EXPECT_TRUE(a.calls.empty()) << "the previous owner is not told";
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), &b);
    EXPECT_STREQ(EPrefetchBuffer::GetAcquirerFile(), "b.cpp");
    EXPECT_EQ(EPrefetchBuffer::GetAcquirerLine(), 3u);

    // Release resets the current owner alone, then forgets both the owner and the file that
    // acquired the buffer.
    EPrefetchBuffer::Release();
    EXPECT_EQ(b.resets, 1);
    EXPECT_EQ(a.resets, 0);
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr);
    EXPECT_EQ(EPrefetchBuffer::GetAcquirerFile(), nullptr);
    EPrefetchBuffer::Release();
    EXPECT_EQ(b.resets, 1) << "nobody holds it";
}

// MainHeap is given memory once a process and never gives it back: this case needs a process of its own.
TEST(PrefetchBufferWithoutMemory, MemoryThatCannotBeHadLeavesNoBufferAndSizeZero)
{
    // MainHeap has no memory in this process.
    EPrefetchBuffer::sApplicationBufferSize = [] { return 64 * KiB; };
    // The 64 KiB asked for cannot be had. The size then becomes 0, which differs from the
    // kUnallocated value that stands before any Allocate.
    EPrefetchBuffer::Allocate();
    EXPECT_EQ(EPrefetchBuffer::GetBuffer(), nullptr);
    EXPECT_EQ(EPrefetchBuffer::GetSize(), 0u);
}

TEST_F(Prefetcher, TheThreadRunsBetweenTheLoaderAndTheApplication)
{
    StartWith(64 * KiB, 16 * KiB);
    const EThread& thread = gResourcePrefetcher->GetThread();
    EXPECT_STREQ(thread.GetName(), "Resource Prefetcher");
    EXPECT_EQ(thread.GetPriority(), 23);
    EXPECT_EQ(thread.GetStackSize(), 8192u);
    // 64 KiB of buffer divided by 16 KiB a step.
    EXPECT_EQ(gResourcePrefetcher->GetBufferSteps(), 4u);
    gResourcePrefetcher->Stop();
    EXPECT_FALSE(gResourcePrefetcher->IsRunning());
    gResourcePrefetcher->Prefetch("blobs", Id("forty"));
    EXPECT_TRUE(gReads.empty()) << "a stopped prefetcher drops prefetches";
    // A get does not need the prefetcher's thread: with nothing prefetched, the loader brings the
    // resource in as usual.
    EResource* r = gResourcePrefetcher->GetPrefetched("blobs", Id("forty"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), Payload("forty"));
    ASSERT_TRUE(gResourcePrefetcher->Start()) << "and starts again";
    EXPECT_TRUE(gResourcePrefetcher->IsRunning());
}

TEST_F(Prefetcher, APriorityResetPutsTheRunningThreadBackToItsOwnPriority)
{
    StartWith(64 * KiB, 16 * KiB);
    // GetThread gives a const reference. The cast lets the test disturb the priority from outside,
    // so that the reset has something to undo.
    EThread& thread = const_cast<EThread&>(gResourcePrefetcher->GetThread());
    thread.SetPriority(25);
    ASSERT_EQ(thread.GetPriority(), 25);
    gResourcePrefetcher->ResetPriority();
    EXPECT_EQ(thread.GetPriority(), 23);
    gResourcePrefetcher->Stop();
    // The priority of a stopped thread is read, not assumed, since the check is merely that the
    // reset leaves it alone.
    const s32 stopped = thread.GetPriority();
    gResourcePrefetcher->ResetPriority();
    EXPECT_EQ(thread.GetPriority(), stopped) << "a stopped prefetcher has no thread to reset";
}

// Either size at 0 (the game's own values are both 0): nothing is read ahead.
struct Sizes {
    u32 buffer;
    u32 step;
};

class PrefetcherWithoutSizes : public Prefetcher, public ::testing::WithParamInterface<Sizes> {};

TEST_P(PrefetcherWithoutSizes, GetPrefetchedIsAPlainGetAndWait)
{
    StartWith(GetParam().buffer, GetParam().step);
    gResourcePrefetcher->PrefetchByName("blobs", "forty");
    EXPECT_TRUE(gReads.empty()) << "no bytes read ahead";
    EXPECT_FALSE(gResourcePrefetcher->IsActive());
    // The prefetch must not even acquire the buffer, or other users would find it held for
    // nothing.
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr);

    EResource* r = gResourcePrefetcher->GetPrefetchedByName("blobs", "forty");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), Payload("forty"));
    // The one reference belongs to this get; the earlier prefetch left none behind.
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(blobs.FindById(Id("forty")), r);
    EXPECT_EQ(gReads, PlainLoadReads("forty"));
}

// Both sizes zero, then each one zero alone, since either is enough to turn reading ahead off.
INSTANTIATE_TEST_SUITE_P(ZeroSizes, PrefetcherWithoutSizes,
                         ::testing::Values(Sizes{0, 0}, Sizes{64 * KiB, 0}, Sizes{0, 16 * KiB}));

// Progress moves by whole steps: 40 / 16 rounds down to 2, so one step done gives 0.5 and two give
// 1.0. It therefore already stands at 1.0 when the last 8 KiB are asked for, and a full progress
// does not mean the reading is over.
TEST_F(Prefetcher, FortyKiBIsReadInStepsOf16And16And8ThenServedFromTheBuffer)
{
    StartWith(64 * KiB, 16 * KiB);
    const u32 at = Offset("forty");
    gResourcePrefetcher->Prefetch("blobs", Id("forty"));
    EXPECT_EQ(gReads, (std::vector<ArchiveRead>{
                          {at, 16 * KiB, 0.0f}, {at + 16 * KiB, 16 * KiB, 0.5f}, {at + 32 * KiB, 8 * KiB, 1.0f}}));
    EXPECT_FALSE(gResourcePrefetcher->IsActive());
    EXPECT_EQ(gResourcePrefetcher->GetProgress(), 1.0f);
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), gResourcePrefetcher) << "kept, filled, until the get";
    EXPECT_STREQ(EPrefetchBuffer::GetAcquirerFile(), "e_resprefetch.cpp");
    // Must equal the line that e_resprefetch.cpp passes to Acquire, so the number has to follow if
    // that changes.
    EXPECT_EQ(EPrefetchBuffer::GetAcquirerLine(), 238u);
    EXPECT_EQ(std::memcmp(EPrefetchBuffer::GetBuffer(), Payload("forty").data(), 40 * KiB), 0);

    gReads.clear();
    EResource* r = gResourcePrefetcher->GetPrefetched("blobs", Id("forty"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), Payload("forty"));
    EXPECT_EQ(r->GetSize(), 40 * KiB);
    EXPECT_TRUE(gReads.empty()) << "every byte came from the buffer";
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr) << "released once used";
    EXPECT_EQ(gResourcePrefetcher->GetSet(), nullptr);
}

TEST_F(Prefetcher, HundredKiBStopsAfterFourStepsAndTheRestComesFromTheArchive)
{
    StartWith(64 * KiB, 16 * KiB);
    const u32 at = Offset("hundred");
    gResourcePrefetcher->Prefetch("blobs", Id("hundred"));
    EXPECT_EQ(gReads, (std::vector<ArchiveRead>{{at, 16 * KiB, 0.0f},
                                                 {at + 16 * KiB, 16 * KiB, 0.25f},
                                                 {at + 32 * KiB, 16 * KiB, 0.5f},
                                                 {at + 48 * KiB, 16 * KiB, 0.75f}}));
    EXPECT_FALSE(gResourcePrefetcher->IsActive());
    // Progress is measured against what the buffer can hold, four steps, and not against the
    // resource: 36 KiB are still unread here.
    EXPECT_EQ(gResourcePrefetcher->GetProgress(), 1.0f);

    // The reader's 66th piece, bytes 65000 to 65999, straddles the buffer's end: 536 buffered bytes, then
    // the archive from byte 65536 on.
    gReads.clear();
    EResource* r = gResourcePrefetcher->GetPrefetched("blobs", Id("hundred"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), Payload("hundred"));
    ASSERT_FALSE(gReads.empty());
    EXPECT_EQ(gReads[0].position, at + 64 * KiB);
    // 66000 - 65536 = 464 bytes, which with the 536 from the buffer complete the reader's 1000.
    EXPECT_EQ(gReads[0].count, 66000 - 64 * KiB);
    // Past the straddling piece the reads are ordinary ones: 36400 bytes, as 36 pieces of 1000 and
    // one of 400. Their progress is set to 0 because PlainLoadReads expects that and this test
    // does not judge it.
    std::vector<ArchiveRead> rest(gReads.begin() + 1, gReads.end());
    for (ArchiveRead& read : rest)
        read.progress = 0.0f;
    EXPECT_EQ(rest, PlainLoadReads("hundred", 66000));
}

TEST_F(Prefetcher, AGetOfAnotherIdCancelsThePrefetchAndLoadsNormally)
{
    StartWith(64 * KiB, 16 * KiB);
    gResourcePrefetcher->Prefetch("blobs", Id("forty"));
    gReads.clear();
    EResource* r = gResourcePrefetcher->GetPrefetched("blobs", Id("small"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), Payload("small"));
    // The list expects progress 0, although the finished prefetch had left it at 1.0, so the
    // cancel must come before the load starts.
    EXPECT_EQ(gReads, PlainLoadReads("small"));
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr);
    EXPECT_EQ(gResourcePrefetcher->GetSet(), nullptr) << "the prefetch is forgotten";

    gReads.clear();
    r = gResourcePrefetcher->GetPrefetched("blobs", Id("forty"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(gReads, PlainLoadReads("forty")) << "read again, from the archive";
}

TEST_F(Prefetcher, AResourceInUseIsNotReadAgain)
{
    StartWith(64 * KiB, 16 * KiB);
    EResource* held = blobs.GetAndWait(Id("forty"));
    ASSERT_NE(held, nullptr);
    // Whatever this prefetch reads is left out of the test: the list is cleared afterwards, and
    // the checks concern the get alone.
    gResourcePrefetcher->Prefetch("blobs", Id("forty"));
    gReads.clear();
    EXPECT_EQ(gResourcePrefetcher->GetPrefetched("blobs", Id("forty")), held);
    // One reference from GetAndWait and one from GetPrefetched, both on the same object.
    EXPECT_EQ(held->GetRefCount(), 2);
    EXPECT_TRUE(gReads.empty());
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr) << "cancelled";
}

TEST_F(Prefetcher, UnknownSetsAndIdsPrefetchNothing)
{
    StartWith(64 * KiB, 16 * KiB);
    // First a set that does not exist, then a known set without the id. Both must fail quietly,
    // and the gets below return null for the same reasons.
    gResourcePrefetcher->Prefetch("nosuchset", Id("forty"));
    gResourcePrefetcher->Prefetch("blobs", Id("missing"));
    EXPECT_TRUE(gReads.empty());
    EXPECT_FALSE(gResourcePrefetcher->IsActive()) << "nothing to read must not keep the thread stepping";
    EXPECT_EQ(gResourcePrefetcher->GetPrefetched("nosuchset", Id("forty")), nullptr);
    EXPECT_EQ(gResourcePrefetcher->GetPrefetched("blobs", Id("missing")), nullptr);
}

TEST_F(Prefetcher, ACancelGetsInBeforeTheNextStep)
{
    StartWith(64 * KiB, 16 * KiB);
    // Above the prefetcher the start request waits in the queue; the cancel queued behind it is taken
    // between the start and the first step.
    RunAt(kAboveLoader);
    gResourcePrefetcher->Prefetch("blobs", Id("hundred"));
    EXPECT_TRUE(gResourcePrefetcher->HasPendingRequests());
    // The checks that follow run at the raised priority, so the call itself has to wait until the
    // prefetcher has dealt with both requests.
    gResourcePrefetcher->RequestCancel();
    EXPECT_TRUE(gReads.empty());
    EXPECT_FALSE(gResourcePrefetcher->IsActive());
    EXPECT_FALSE(gResourcePrefetcher->HasPendingRequests());
    EXPECT_EQ(EPrefetchBuffer::GetOwner(), nullptr);

    // A finish asked for in the same place runs the prefetch to its end first.
    gResourcePrefetcher->Prefetch("blobs", Id("forty"));
    gResourcePrefetcher->RequestFinish();
    EXPECT_TRUE(gReads.empty()) << "not active yet when asked: nothing to wait for";
    RunAt(kApplication);
    // Three reads again, of 16, 16 and 8 KiB: the early finish request neither dropped nor
    // shortened the prefetch.
    EXPECT_EQ(gReads.size(), 3u) << "the prefetcher ran once the caller let it";
}

TEST_F(Prefetcher, TheStreamServesItsWindowThenTheArchiveAtEveryPosition)
{
    // Both sizes are 0 so that the prefetcher stays out of the way; the test gives the stream a
    // window of its own.
    StartWith(0, 0);
    const u32 at = Offset("forty");
    const Bytes payload = Payload("forty");
    u8 window[100];
    // A constant fill that the counting payload does not show, so each byte read tells whether it
    // came from the window or the archive.
    std::memset(window, 0xEE, sizeof(window));
    EPrefetchStream stream;
    stream.Setup(&blobs, Id("forty"), window, sizeof(window), 0xFFFFFFFFu);
    EXPECT_EQ(stream.Tell(), at) << "the start looked up in the index";
    EXPECT_EQ(stream.Remaining(), 40 * KiB);

    // Cuts the result to the count Read returned, so that comparing two byte lists checks the
    // length as well.
    auto read = [&](u32 n) {
        Bytes out(n, 0);
        out.resize(stream.Read(out.data(), n));
        return out;
    };
    // Builds the expected mix: first the window's fill bytes, then n payload bytes starting at
    // from.
    auto expect = [&](u32 buffered, u32 from, u32 n) {
        Bytes out(buffered, 0xEE);
        out.insert(out.end(), payload.begin() + from, payload.begin() + from + n);
        return out;
    };
    EXPECT_EQ(read(60), expect(60, 0, 0));
    EXPECT_EQ(read(60), expect(40, 100, 20)) << "the window's rest, then the archive right behind it";
    EXPECT_EQ(stream.Tell(), at + 120);
    EXPECT_EQ(read(10), expect(0, 120, 10));
    // Mode 1 moves relative to the current position: 130 - 80 = 50. The return value is the new
    // position in the archive, not in the resource.
    EXPECT_EQ(stream.Seek(-80, 1), at + 50);
    EXPECT_EQ(read(10), expect(10, 0, 0)) << "back inside the window";
    // Mode 0 is absolute. Five window bytes remain from 95 to 99, then the payload goes on at 100.
    EXPECT_EQ(stream.Seek(s32(at + 95), 0), at + 95);
    EXPECT_EQ(read(10), expect(5, 100, 5));
    EXPECT_EQ(stream.Seek(s32(at - 4), 0), at - 4);
    EXPECT_EQ(read(4).size(), 4u) << "before the window: the archive";
    EXPECT_EQ(read(0).size(), 0u);
    EXPECT_EQ(stream.Write(window, 4), 0u);
}

} // namespace resprefetch_test
