// Particle description fields read where they lie in the stored record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particledata.h"
#include "effects/e_rparticle.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"
#include "sdk_memory.h"

using namespace restest;

namespace particledata_test {

// Ties a byte offset to a call of the accessor that should read it. The index arguments are fixed
// inside each lambda, so fields with one or two indices go through the same loop as plain ones.
struct FloatField {
    u32                                          offset;
    std::function<f32(const RParticleData&)>     read;
};

TEST(ParticleData, EveryFieldIsReadBigEndianAtItsOffset)
{
    // Array fields are probed at their ends: Transform(0) lies at 0 and Transform(15) at 15 x 4 =
    // 60. ColourStop(1, 2) settles which index comes first: 80 + 4 x (4 x 1 + 2) = 104, while
    // swapped indices would give 116.
    const FloatField floats[] = {
        {0, [](const RParticleData& d) { return d.Transform(0); }},
        {60, [](const RParticleData& d) { return d.Transform(15); }},
        {64, [](const RParticleData& d) { return d.Turbulence(0); }},
        {72, [](const RParticleData& d) { return d.Turbulence(2); }},
        {76, [](const RParticleData& d) { return d.TurbulenceInterval(); }},
        {80, [](const RParticleData& d) { return d.ColourStop(0, 0); }},
        {140, [](const RParticleData& d) { return d.ColourStop(3, 3); }},
        {104, [](const RParticleData& d) { return d.ColourStop(1, 2); }},
        {144, [](const RParticleData& d) { return d.ColourStop1Time(); }},
        {148, [](const RParticleData& d) { return d.ColourStop2Time(); }},
        {152, [](const RParticleData& d) { return d.LifeMin(); }},
        {156, [](const RParticleData& d) { return d.LifeMax(); }},
        {160, [](const RParticleData& d) { return d.SpeedMin(); }},
        {164, [](const RParticleData& d) { return d.SpeedMax(); }},
        {172, [](const RParticleData& d) { return d.SizeStop(0); }},
        {180, [](const RParticleData& d) { return d.SizeStop(2); }},
        {184, [](const RParticleData& d) { return d.SizeStop1Time(); }},
        {188, [](const RParticleData& d) { return d.SpinRange(); }},
        {192, [](const RParticleData& d) { return d.Drag(); }},
        {196, [](const RParticleData& d) { return d.EmitDuration(); }},
        {200, [](const RParticleData& d) { return d.EmitRate(); }},
        {204, [](const RParticleData& d) { return d.GravityScale(); }},
        {208, [](const RParticleData& d) { return d.ShapeSizeA(); }},
        {212, [](const RParticleData& d) { return d.ShapeSizeB(); }},
        {216, [](const RParticleData& d) { return d.Spread(); }},
        {252, [](const RParticleData& d) { return d.MaxParticlesValue(); }},
        {280, [](const RParticleData& d) { return d.BaseRotation(); }},
        {304, [](const RParticleData& d) { return d.ColourSegmentScale(0); }},
        {312, [](const RParticleData& d) { return d.ColourSegmentScale(2); }},
        {316, [](const RParticleData& d) { return d.SizeSegmentScale(0); }},
        {320, [](const RParticleData& d) { return d.SizeSegmentScale(1); }},
        {324, [](const RParticleData& d) { return d.StopTime(); }},
    };
    for (const FloatField& f : floats) {
        // Each field gets its own zeroed record with one value in it, so an accessor that reads
        // another place finds 0 and fails. The value differs by offset too, 65.5 at offset 64 for
        // one, and is exact in a float, which allows the plain equality.
        std::vector<u8> record(RParticleData::kRecordBytes, 0);
        const f32 value = 1.5f + f32(f.offset);
        EBE::WriteF32(record.data() + f.offset, value);
        EXPECT_EQ(f.read(RParticleData(record.data())), value) << "offset " << f.offset;
    }

    std::vector<u8> record(RParticleData::kRecordBytes, 0);
    EBE::Write32(record.data() + 220, 0x80123450u);
    EBE::Write32(record.data() + 256, 2);
    EBE::Write32(record.data() + 260, 16);
    EBE::Write32(record.data() + 264, 0x00A02004u);
    const RParticleData d(record.data());
    EXPECT_EQ(d.DrawResourceAddress(), 0x80123450u);
    EXPECT_EQ(d.ShapeKind(), 2u);
    EXPECT_EQ(d.FrameCount(), 16u);
    EXPECT_EQ(d.Flags(), 0x00A02004u);
    EXPECT_EQ(d.Transform(16), 0.0f) << "out of the field";
}

TEST(ParticleData, TheEntryCountIsHeldToTheEightEntriesTheRecordHolds)
{
    // The stored count is signed. Negative values walk no entries, down to the smallest s32, and
    // values above eight walk eight. Read as unsigned, -1 would have come out as eight.
    const struct {
        s32 stored;
        u32 walked;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {8, 8}, {9, 8}, {0x7FFFFFFF, 8}, {s32(0x80000000u), 0}};
    for (const auto& c : cases) {
        std::vector<u8> record(RParticleData::kRecordBytes, 0);
        EBE::Write32(record.data() + 360, u32(c.stored));
        // All eight entries are filled whatever the count says, so a zero read back later comes
        // from the limit on the index and not from empty bytes. An entry takes 132 bytes, with its
        // address word at the start and its weight at byte 32.
        for (u32 i = 0; i < 8; ++i) {
            EBE::Write32(record.data() + 364 + 132 * i, 0x80000100u + i);
            EBE::WriteF32(record.data() + 364 + 132 * i + 32, 10.0f + f32(i));
        }
        const RParticleData d(record.data());
        EXPECT_EQ(d.StoredEntryCount(), c.stored);
        ASSERT_EQ(d.EntryCount(), c.walked) << c.stored;
        // The walk goes to index 8, one past the last entry, which answers zero in every case.
        // With 3 stored, entries 0 to 2 give 0x80000100 to 0x80000102 and entries 3 to 8 give 0.
        for (u32 i = 0; i < 9; ++i) {
            EXPECT_EQ(d.EntryAddress(i), i < c.walked ? 0x80000100u + i : 0u) << c.stored << " entry " << i;
            EXPECT_EQ(d.EntryWeight(i), i < c.walked ? 10.0f + f32(i) : 0.0f) << c.stored << " entry " << i;
        }
    }
}

TEST(ParticleData, AViewWithoutARecordReadsZeros)
{
    // A default-constructed view points at no record, and its accessors must answer zero instead
    // of reading through it.
    const RParticleData none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Flags(), 0u);
    EXPECT_EQ(none.LifeMax(), 0.0f);
    EXPECT_EQ(none.EntryCount(), 0u);
    EXPECT_EQ(none.EntryAddress(0), 0u);
}

// The view over a record read by the particle resource: the dependency words are the resources' addresses.
class LoadedParticleData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heaps are set up before the sets are initialised and before a test makes any
        // resource. The reader is installed last, ahead of the ReadPayload call that the test
        // makes.
        heaptest::GiveMainHeap();
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap()})
            heaptest::GiveHeap(heap, 1u << 20);
        gModelSet.Init("models");
        gShaderSet.Init("shaders");
        gEmitterSet.Init("emitters");
        RParticle::InstallReader();
    }
    void TearDown() override
    {
        // The casts give the braced list a single element type, which the range loop needs. The
        // check lets this run for a set that is not initialised.
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gModelSet), static_cast<EResourceSet*>(&gShaderSet),
                                  static_cast<EResourceSet*>(&gEmitterSet)})
            if (set->IsInitialised())
                set->Shutdown();
    }
};

TEST_F(LoadedParticleData, EntriesOfALoadedDescriptionHoldTheirModelsAddresses)
{
    // The two models are filed under the ids 40 and 41, the same numbers that the record's entries
    // carry as text. They must be in the set before the payload is read, since reading it resolves
    // those ids to addresses.
    EResource* models[2];
    for (u32 i = 0; i < 2; ++i) {
        models[i] = new RecordedResource();
        gModelSet.AddResource(models[i], 40 + i);
    }
    Bytes record(RParticle::kRecordSize, 0);
    // The flag for several models is stored together with another bit, 0x800. Both are expected
    // back, so reading the record must not strip bits it does not use here.
    EBE::Write32(record.data() + 264, RParticle::kSeveralModels | 0x800);
    EBE::Write32(record.data() + 360, 2);
    // Three bytes are copied so that the terminating zero goes along with the two digits.
    std::memcpy(record.data() + 364, "40", 3);
    std::memcpy(record.data() + 364 + 132, "41", 3);
    EBE::WriteF32(record.data() + 364 + 32, 25.0f);
    EBE::WriteF32(record.data() + 364 + 132 + 32, 75.0f);
    BE file;
    file.u32v(14).text("PART", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(record.size())).raw(record);
    ByteStream stream(file.bytes);
    RParticle p;
    ASSERT_TRUE(p.ReadPayload(&stream, 0));

    // The view is laid over the record held by the resource, not over the local bytes. Each
    // entry's first word held text in the input and now holds the 32-bit address of its model,
    // while the weights at byte 32 come through unchanged.
    const RParticleData d(p.GetRecord());
    EXPECT_EQ(d.Flags(), RParticle::kSeveralModels | 0x800u);
    ASSERT_EQ(d.EntryCount(), 2u);
    EXPECT_EQ(d.EntryAddress(0), ToAddr32(models[0]));
    EXPECT_EQ(d.EntryAddress(1), ToAddr32(models[1]));
    EXPECT_EQ(FromAddr32(d.EntryAddress(1)), static_cast<void*>(models[1]));
    EXPECT_EQ(d.EntryWeight(0), 25.0f);
    EXPECT_EQ(d.EntryWeight(1), 75.0f);
}

} // namespace particledata_test
