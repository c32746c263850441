// The sample set: how much ARAM a payload reserves, where the region's allocator places and merges blocks,
// loading a payload into ARAM (and what a short, lying or homeless one becomes), and the bank operations.
#include <gtest/gtest.h>

#include <vector>

#include "audio/e_sampleset.h"
#include "base/e_endian.h"
#include "byte_builders.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "heap_test_support.h"
#include "resource/e_aramheap.h"
#include "sdk_test.h"

namespace sampleset_test {

using streamtest::ByteStream;

// The cases compute exact ARAM addresses, so each needs the heap in its starting state and not as
// the case before left it.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

// A set that keeps released samples for the purge, as the game's sets that cache do.
class Samples : public ESampleSet {
public:
    bool DefaultKeepUnused() override { return keep; }
    // Off by default. Only the purge case turns it on, and it has to do so before it releases its
    // sample.
    bool keep = false;
};

class SampleSet : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        samples.Init("samples");
        // Read after Init, and kept because the addresses in the cases are given relative to it.
        base = samples.GetRegionBase();
    }
    void TearDown() override { samples.Shutdown(); }
    Samples samples;
    u32     base = 0;
};

// The 96 header bytes are not stored in ARAM, so 97 bytes leave one to store and reserve a full
// 8192. A payload of 96 bytes or fewer reserves nothing: subtracting the header from 0 must not
// wrap round to a huge size.
TEST(SampleReservation, APayloadReservesWhatFollowsItsHeaderRoundedUpTo8192)
{
    struct Case {
        u32 payload, reserved;
    };
    const Case cases[] = {{0, 0},          {96, 0},       {97, 8192},          {1000, 8192},
                          {96 + 8192, 8192}, {96 + 8193, 16384}, {96 + 16384, 16384}, {96 + 16385, 24576}};
    for (const Case& c : cases)
        EXPECT_EQ(ESampleSet::ReservationFor(c.payload), c.reserved) << "payload " << c.payload;
}

TEST_F(SampleSet, BlocksComeFromTheTopOfTheSmallestFreeBlockAndMergeWhenFreed)
{
    // 0 is also what a failed allocation returns, so no valid block may start there.
    ASSERT_NE(base, 0u);
    EXPECT_EQ(base, EAramHeap::GetBase() + 256) << "the region follows the silence block";
    // Each block is cut from the end of the free space. The region ends at base + 0x380000, so
    // 40960 bytes (0xA000) start at 0x376000, the next 0x4000 at 0x372000 and the last 0x2000 at
    // 0x370000.
    const u32 first = samples.AllocAram(40960);
    const u32 second = samples.AllocAram(16384);
    const u32 third = samples.AllocAram(8192);
    EXPECT_EQ(first, base + 0x376000);
    EXPECT_EQ(second, base + 0x372000);
    EXPECT_EQ(third, base + 0x370000);
    EXPECT_TRUE(samples.CheckConsistency());

    samples.FreeAram(second);
    const u32 nodes = samples.NodesInUse();
    // Two free blocks could hold this: the freed one and the large rest at the bottom. The smaller
    // wins, and an exact fit needs no split.
    EXPECT_EQ(samples.AllocAram(16384), base + 0x372000) << "the freed block fits exactly";
    EXPECT_EQ(samples.NodesInUse(), nodes) << "handed out whole, no new node";

    // The two blocks lie side by side, 0x372000 to 0x376000 and from there to 0x380000, and must
    // become one when the second is freed. Taking 0xC000 from the merged end gives 0x374000;
    // neither block alone would be large enough.
    samples.FreeAram(first);
    samples.FreeAram(base + 0x372000);
    EXPECT_TRUE(samples.CheckConsistency());
    EXPECT_EQ(samples.AllocAram(49152), base + 0x374000) << "the top of the merged 57344-byte block";
    EXPECT_EQ(samples.AllocAram(ESampleSet::kRegionBytes), 0u) << "no block holds it";
    EXPECT_TRUE(samples.CheckConsistency());
}

TEST_F(SampleSet, FreeingTheMiddleOfThreeBetweenFreeNeighboursLeavesOneBlock)
{
    // The blocks lie downwards from the top, a highest and c lowest, and c touches the free rest.
    // Freeing c therefore merges at once, while a stays apart until b is freed. Four blocks become
    // one, and the two free ones become one.
    const u32 a = samples.AllocAram(8192), b = samples.AllocAram(8192), c = samples.AllocAram(8192);
    const u32 blocks = samples.BlockCount();
    samples.FreeAram(a);
    samples.FreeAram(c);
    const u32 freeBefore = samples.FreeBlockCount();
    samples.FreeAram(b);
    EXPECT_TRUE(samples.CheckConsistency());
    EXPECT_EQ(samples.FreeBlockCount(), freeBefore - 1) << "b, c and the region's rest are one block";
    EXPECT_EQ(samples.BlockCount(), blocks - 3);
    EXPECT_EQ(samples.AllocAram(ESampleSet::kRegionBytes), base) << "the whole region is free again";
}

// A sawtooth from -10000 to 9600 with a period of 50 samples. The unsigned arithmetic wraps below
// zero and the cast to s16 restores the sign.
std::vector<u8> RampPayload(u32 count, u32 rate, bool loop)
{
    std::vector<s16> sound;
    for (u32 i = 0; i < count; ++i)
        sound.push_back(s16((i % 50) * 400 - 10000));
    return dspadpcm::EncodePayload(sound, rate, loop);
}

TEST_F(SampleSet, ALoadedSampleKeepsItsHeaderAndHasItsFramesInItsReservation)
{
    std::vector<u8> payload = RampPayload(1000, 22050, true);
    payload.insert(payload.begin(), 5, 0xEE);   // the stream stands after other bytes
    ByteStream stream(payload);
    // The loader must read from where the stream stands. Starting at 0 would take the 0xEE bytes
    // for the header.
    stream.Seek(5, 0);
    const u32 size = u32(payload.size()) - 5;
    ERSample* sample = samples.LoadResource(&stream, size, 0x51);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(stream.Tell(), 5 + size) << "left at the payload's end";
    EXPECT_EQ(sample->GetId(), 0x51u);
    EXPECT_TRUE(sample->loop);
    EXPECT_EQ(sample->header1.sampleRate, 22050u);
    // A frame holds 14 samples in 16 nibbles, two of them its own header. 1000 samples are 71 full
    // frames and 6 more, so 1136 + 8 = 1144 nibbles, which is even and stays as it is.
    EXPECT_EQ(sample->header1.nibbleCount, dspadpcm::NibbleCount(1000) + (dspadpcm::NibbleCount(1000) & 1));
    EXPECT_EQ(sample->aram1, base + ESampleSet::kRegionBytes - ESampleSet::ReservationFor(size));
    EXPECT_TRUE(samples.IsValid(sample));
    const u32 frames = sample->header1.DataBytes();   // the last frame as far as its last sample
    const u8* aram = SubAramBytes(sample->aram1, frames);
    EXPECT_EQ(std::vector<u8>(aram, aram + frames),
              std::vector<u8>(payload.begin() + 5 + 96, payload.begin() + 5 + 96 + frames));
    delete sample;
    EXPECT_EQ(samples.AllocAram(ESampleSet::kRegionBytes), base) << "destroying the sample gave its ARAM back";
}

TEST_F(SampleSet, AnOddNibbleCountIsRaisedByOne)
{
    std::vector<u8> payload = RampPayload(13, 16000, false);   // 2 + 13 nibbles
    ByteStream stream(payload);
    ERSample* sample = samples.LoadResource(&stream, u32(payload.size()), 1);
    // 15 nibbles would end in the middle of a byte; 16 make eight whole bytes.
    EXPECT_EQ(sample->header1.nibbleCount, 16u);
    EXPECT_FALSE(sample->loop);
    delete sample;
}

TEST_F(SampleSet, AHeaderClaimingMoreThanItsPayloadCopiesOnlyThePayload)
{
    std::vector<u8> payload = RampPayload(28, 16000, false);   // 16 bytes of frames
    EBE::Write32(payload.data() + 4, 0x7FFFFFF0u);              // claims 1 GB of frames
    payload.push_back(0x77);                                    // 17 bytes after the header
    std::vector<u8> with = payload;
    // These follow in the stream but lie outside the size given to the loader, so none of them may
    // reach ARAM.
    with.insert(with.end(), 64, 0x99);                          // bytes of the next entry
    // The reservation (the region's top 8192 bytes) holds old bytes before the load.
    alignas(32) static u8 old[8192];
    std::fill(std::begin(old), std::end(old), 0x55);
    // The first allocation comes from the region's top, so the address is known before the load.
    // Filling it beforehand lets the checks tell bytes the loader wrote from bytes it left alone.
    EAramHeap::WriteSync(old, base + ESampleSet::kRegionBytes - 8192, sizeof old);
    ByteStream stream(with);
    ERSample* sample = samples.LoadResource(&stream, u32(payload.size()), 2);
    EXPECT_EQ(stream.Tell(), payload.size());
    ASSERT_EQ(sample->aram1, base + ESampleSet::kRegionBytes - 8192);
    const u8* aram = SubAramBytes(sample->aram1, 8192);
    // The 17 bytes after the header are copied as one 32-byte block: 16 of frames, then this one,
    // then 15 zeros.
    EXPECT_EQ(aram[16], 0x77);
    for (u32 i = 17; i < 32; ++i)
        ASSERT_EQ(aram[i], 0) << "the copy's tail up to 32 bytes is zeros, at " << i;
    for (u32 i = 32; i < 8192; ++i)
        ASSERT_EQ(aram[i], 0x55) << "nothing written past the payload's copy, at " << i;
    EXPECT_TRUE(samples.CheckConsistency());
    delete sample;
}

TEST_F(SampleSet, PayloadsWithoutFramesOrRoomLoadAsSilence)
{
    struct Case {
        const char* what;
        u32         size;
        bool        fillRegion;
    };
    // Three cases have nothing to store after the header. The last has real frames but finds the
    // region full, with no unreferenced sample to purge. All of them give a usable sample and not
    // a null pointer.
    for (const Case& c : {Case{"header only", 96, false}, Case{"short header", 40, false}, Case{"empty", 0, false},
                          Case{"no room", 0, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<u8> payload = RampPayload(100, 16000, true);
        const u32 size = c.fillRegion ? u32(payload.size()) : c.size;
        payload.resize(size < payload.size() ? payload.size() : size);
        const u32 all = c.fillRegion ? samples.AllocAram(ESampleSet::kRegionBytes) : 0;
        ByteStream stream(payload);
        ERSample* sample = samples.LoadResource(&stream, size, 3);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->aram1, EAramHeap::GetBase()) << "the silence block";
        EXPECT_EQ(sample->header1.nibbleCount, 0u);
        EXPECT_EQ(sample->header1.sampleRate, 0u);
        EXPECT_FALSE(sample->loop);
        EXPECT_FALSE(samples.IsValid(sample));
        // The stream is moved on by the payload's size even when nothing was loaded, so whatever
        // follows is read from the right place.
        EXPECT_EQ(stream.Tell(), size);
        // A silent sample points at the shared block in front of the region and owns none of the
        // region itself. Destroying it must not free anything, which the allocation of the whole
        // region below checks.
        delete sample;
        if (all)
            samples.FreeAram(all);
        EXPECT_EQ(samples.AllocAram(ESampleSet::kRegionBytes), base) << "nothing of the region kept";
        samples.FreeAram(base);
    }
    // Only a sample that was loaded as silence counts as invalid; a null pointer does not.
    EXPECT_TRUE(samples.IsValid(nullptr));
}

TEST_F(SampleSet, WithoutRoomAnUnreferencedSampleIsPurgedAndTheLoadTriedAgain)
{
    samples.keep = true;
    std::vector<u8> payload = RampPayload(1000, 16000, false);
    ByteStream first(payload);
    ERSample* old = samples.LoadResource(&first, u32(payload.size()), 0x10);
    samples.AddResource(old, 0x10);
    const u32 oldAram = old->aram1;
    // Gives back the only reference. Because keep is on, the sample stays resident and joins the
    // purge list.
    samples.Release(old, true);
    ASSERT_EQ(samples.GetPurgeCount(), 1u);
    // Takes everything except the old sample's reservation, so the next load can find room only by
    // purging that sample.
    const u32 rest = samples.AllocAram(ESampleSet::kRegionBytes - ESampleSet::ReservationFor(u32(payload.size())));
    ASSERT_NE(rest, 0u);
    ByteStream second(payload);
    ERSample* fresh = samples.LoadResource(&second, u32(payload.size()), 0x11);
    EXPECT_EQ(samples.GetPurgeCount(), 0u);
    EXPECT_FALSE(samples.IsLoaded(0x10));
    EXPECT_EQ(fresh->aram1, oldAram) << "the purged sample's block";
    EXPECT_TRUE(samples.IsValid(fresh));
    // This sample was never added to the set, so the case has to destroy it itself.
    delete fresh;
}

TEST_F(SampleSet, UnloadBankGivesBackEveryReferenceAndOnlyThatBank)
{
    EResource* bank = new EResource();
    EResource* other = new EResource();
    samples.AddResource(bank, 0x10);
    samples.AddResource(other, 0x11);
    samples.AddRef(bank);
    samples.AddRef(bank);
    // One reference from AddResource and two from AddRef. UnloadBank has to give back all three,
    // after which the resource is gone and the pointer must not be used; the check therefore looks
    // it up by its id.
    ASSERT_EQ(bank->GetRefCount(), 3);
    samples.UnloadBank(0x10);
    EXPECT_EQ(samples.FindById(0x10), nullptr);
    EXPECT_EQ(samples.FindById(0x11), other);
    EXPECT_EQ(other->GetRefCount(), 1);
    samples.UnloadBank(0x99);   // nothing resident: nothing happens
    samples.UnloadBank(0x11);
    EXPECT_FALSE(samples.IsLoaded(0x11));
}

TEST_F(SampleSet, ARequestForAResidentBankTakesAReference)
{
    EResource* bank = new EResource();
    samples.AddResource(bank, 0x20);
    // The bank is already resident, so the request only adds a reference to the same object. The
    // UnloadBank at the end gives back both.
    samples.RequestBank(0x20);
    EXPECT_EQ(bank->GetRefCount(), 2);
    EXPECT_TRUE(samples.IsValid(bank)) << "not a sample: nothing says it is silent";
    samples.UnloadBank(0x20);
}

// Uses no fixture, so it sees the set that static initialisation left in the global. A case that
// puts its own set there has to restore the old one for this to hold.
TEST(SampleSetInstance, TheStaticSetPublishesItself)
{
    ASSERT_NE(gSampleSet, nullptr);
    EXPECT_STREQ(gSampleSet->GetKindName(), "samples");
}

} // namespace sampleset_test
