/*
 * Checks how emitter, sequencer and particle resources are built from big-endian byte streams, and
 * how they take and give back the textures and models they name. A case builds a header and
 * payload in memory, reads them through a set's Create or directly with ReadPayload, then compares
 * stored bytes, dependency pointers and reference counts. The sets are globals, so the fixture
 * initialises them before a case and empties them after it. The last cases follow an effect
 * through the emitters set: final release, purge list, revival, release by the particle system,
 * and an exhausted heap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_reffectsemitter.h"
#include "effects/e_particles.h"
#include "effects/e_rparticle.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "resource_test_support.h"
#include "sdk_memory.h"

using namespace restest;

namespace effectresources_test {

// The header is five four-byte fields: version, signature, all ones, zero and payload size. The
// signature goes in without a terminator, so a four-letter one keeps the header at 20 bytes, and a
// 48-byte payload makes a stream of 68. The checks on Tell() below count on that 20.
Bytes Resource(const char* signature, u32 version, const Bytes& payload)
{
    BE out;
    out.u32v(version).text(signature, false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
    return out.raw(payload).bytes;
}

class EffectResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap(), EHeap::GetTextureHeap(),
                            EHeap::GetVMHeap()})
            heaptest::GiveHeap(heap, 1u << 20);
        gTextureSet.Init("textures");
        gModelSet.Init("models");
        gShaderSet.Init("shaders");
        gEmitterSet.Init("emitters");
        REffectsEmitter::InstallReaders();
        RParticle::InstallReader();
    }
    // The sets forget what a case made resident (it stays with the case), so that the next case finds its
    // own resources under the same ids.
    void TearDown() override
    {
        // The casts give the four sets one pointer type, which the braced list needs in order to
        // be looped over.
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gTextureSet), static_cast<EResourceSet*>(&gModelSet),
                                  static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gEmitterSet)})
            if (set->IsInitialised()) {
                set->PurgeAll();   // nor what waits on a purge list
                set->Shutdown();
            }
    }
    // A resource resident in a set, as the loader would have entered it, holding only the set's reference.
    static EResource* Resident(EResourceSet& set, u32 id)
    {
        // The set's reference counts as 1. Cases therefore expect 2 while an effect also holds the
        // resource, and 1 again once the effect has let go.
        RecordedResource* r = new RecordedResource();
        set.AddResource(r, id);
        return r;
    }
};

// ---- Emitters ------------------------------------------------------------------------------------------

Bytes EmitterPayload(u32 textureId, u32 size = 400)
{
    Bytes payload = streamtest::CountingBytes(size);
    // The texture id takes bytes 336 to 339, which is 0xC0 into the description that starts at
    // byte 144. A payload under 340 bytes has no room for it, and writing it would run past the
    // vector.
    if (size >= 340)
        EBE::Write32(payload.data() + 336, textureId);
    return payload;
}

TEST_F(EffectResources, AnEmitterHoldsItsDescriptionAsStoredAndTheTextureItNames)
{
    EResource* texture = Resident(gTextureSet, 0x7E);
    // Counts are compared with this starting value, so the check does not depend on how many
    // references the set itself holds.
    const u16 before = texture->GetRefCount();
    const Bytes payload = EmitterPayload(0x7E);
    ByteStream stream(Resource("EEMT", 1, payload));
    EResource* r = gEffectsEmitterSet.Create(&stream, 0, 3);
    REffectsEmitter* emitter = EStorableCast<REffectsEmitter>(r);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetSize(), 400u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(emitter->GetBlock()) % 64, 0u);
    EXPECT_EQ(emitter->GetDescription(), emitter->GetBlock() + 144);
    // The block must match the payload byte for byte, so its fields stay big-endian in memory and
    // have to be converted whenever they are read.
    EXPECT_EQ(std::memcmp(emitter->GetBlock(), payload.data(), payload.size()), 0);
    EXPECT_EQ(emitter->GetTexture(), texture);
    EXPECT_EQ(texture->GetRefCount(), before + 1);

    // Reading again gives the first texture back before taking it anew; destroying gives back the last.
    ByteStream again(Resource("EEMT", 1, EmitterPayload(0)));
    emitter->ReadPayload(&again);
    EXPECT_EQ(texture->GetRefCount(), before);
    EXPECT_EQ(emitter->GetTexture(), nullptr);
    EXPECT_TRUE(emitter->TryAcquireDependencies());   // texture id 0: nothing to take
    // This resource came from Create but was never entered in the set with AddResource, so the
    // case has to destroy it itself.
    r->Destroy();
}

TEST_F(EffectResources, EmitterReloadAndRevival)
{
    REffectsEmitter emitter;
    ByteStream first(Resource("EEMT", 1, EmitterPayload(0x55)));
    emitter.ReadPayload(&first);
    EXPECT_EQ(emitter.GetTexture(), nullptr);   // a texture that cannot be had is not an error
    // The id 0x55 is remembered although nothing was found for it, so trying again fails now and
    // succeeds as soon as a texture with that id is resident.
    EXPECT_FALSE(emitter.TryAcquireDependencies());
    EResource* texture = Resident(gTextureSet, 0x55);
    EXPECT_TRUE(emitter.TryAcquireDependencies());
    EXPECT_EQ(emitter.GetTexture(), texture);

    // Reloading from no stream keeps the old contents, the texture and the reload mark as they
    // were. Only the real stream below sets the mark, and its texture id of 0 drops the texture.
    emitter.Reload(nullptr);
    EXPECT_EQ(emitter.WasReloaded(), 0u);
    EXPECT_EQ(emitter.GetTexture(), texture);
    ByteStream second(Resource("EEMT", 1, EmitterPayload(0)));
    emitter.Reload(&second);
    EXPECT_EQ(emitter.WasReloaded(), 1u);
    EXPECT_EQ(emitter.GetTexture(), nullptr);
}

TEST_F(EffectResources, AnEmitterPayloadTooShortForTheTextureIdHasNone)
{
    Resident(gTextureSet, 0x0C0D0E0F);   // what bytes 336..339 of a longer counting payload would name
    // With 339 bytes the last index is 338, one short of the id's final byte. A partly present id
    // must count as none, not be completed from memory beyond the payload, and the read itself
    // still succeeds.
    for (u32 size : {100u, 339u}) {
        ByteStream stream(Resource("EEMT", 1, streamtest::CountingBytes(size)));
        REffectsEmitter emitter;
        EXPECT_TRUE(emitter.ReadPayload(&stream));
        EXPECT_EQ(emitter.GetTextureId(), 0u) << size;
        EXPECT_EQ(emitter.GetTexture(), nullptr);
    }
    REffectsEmitter none;
    // Version 2 is refused for this signature before a block is kept, so the object stays as empty
    // as it was constructed.
    ByteStream wrong(Resource("EEMT", 2, EmitterPayload(0)));
    EXPECT_FALSE(none.ReadPayload(&wrong));
    EXPECT_EQ(none.GetBlock(), nullptr);
}

TEST_F(EffectResources, ASequencerRecordsItsSizeAndReadsNothingMore)
{
    ByteStream v1(Resource("ESEQ", 1, Bytes(48, 1)));
    EResource* r = gEffectsSequencerSet.Create(&v1, 0, 9);
    ASSERT_NE(EStorableCast<REffectsSequencer>(r), nullptr);
    // The 48 comes from the header's size field, since the stream position below shows that the
    // payload was not consumed.
    EXPECT_EQ(r->GetSize(), 48u);
    EXPECT_EQ(v1.Tell(), 20u);   // the header only
    r->Destroy();

    ByteStream v2(Resource("ESEQ", 2, Bytes(48, 1)));
    REffectsSequencer s;
    EXPECT_FALSE(s.ReadPayload(&v2));
    EXPECT_EQ(s.GetSize(), 0u);
}

// ---- Particles -----------------------------------------------------------------------------------------

Bytes Record(u32 flags, u32 size = RParticle::kRecordSize)
{
    Bytes record(size, 0);
    for (u32 i = 0; i < size; ++i)
        record[i] = u8(0x40 + i % 7);   // recognisable filler in the fields the resource does not read
    // The flags overwrite the filler at their own offset. They decide where the model ids are
    // looked for: one text at 220, or a row of slots from 364.
    EBE::Write32(record.data() + RParticle::kFlagsOffset, flags);
    return record;
}

// The terminator is copied too, because the filler after the text is not zero and would otherwise
// run on from the digits. "1234" writes five bytes: 31 32 33 34 00.
void PutText(Bytes& record, u32 offset, const char* text)
{
    std::memcpy(record.data() + offset, text, std::strlen(text) + 1);
}

// A resolved word holds an address, yet it is stored big-endian like the rest of the record, so
// ids and addresses are both read through this.
u32 WordAt(const RParticle& p, u32 offset) { return EBE::Read32(p.GetRecord() + offset); }

TEST_F(EffectResources, OneModelIsResolvedIntoBothWordsAndReleasedBackToItsId)
{
    EResource* model = Resident(gModelSet, 1234);
    Bytes record = Record(RParticle::kOneModel);
    PutText(record, 220, "1234");
    ByteStream stream(Resource("PART", 14, record));
    EResource* r = gEmitterSet.Create(&stream, 0, 1);
    RParticle* p = EStorableCast<RParticle>(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(EHeap::FindAnyOwner(p), EHeap::GetResourceHeap());   // the emitters set's heap
    EXPECT_EQ(p->GetCount(), 1);
    EXPECT_EQ(p->GetDependency(0), model);
    EXPECT_EQ(WordAt(*p, 220), ToAddr32(model));
    EXPECT_EQ(WordAt(*p, 364), ToAddr32(model));
    EXPECT_EQ(model->GetRefCount(), 2);

    // Releasing turns word 364 from the model's address back into the number 1234, not into text.
    // AcquireDependencies then resolves that number again, and the model's count goes 2, 1, 2
    // before Destroy brings it back to 1.
    p->ReleaseDependencies();
    EXPECT_EQ(WordAt(*p, 364), 1234u);
    EXPECT_EQ(model->GetRefCount(), 1);
    p->AcquireDependencies();
    EXPECT_EQ(WordAt(*p, 364), ToAddr32(model));
    r->Destroy();
    EXPECT_EQ(model->GetRefCount(), 1);
}

TEST_F(EffectResources, SeveralModelsFillTheirSlotsAndAnIdOfZeroIsNone)
{
    EResource* ten = Resident(gModelSet, 10);
    Bytes record = Record(RParticle::kSeveralModels);
    // The count says how many slots to read. They lie 132 bytes apart, so the second id text
    // starts at 364 + 132 = 496.
    EBE::Write32(record.data() + RParticle::kCountOffset, 2);
    PutText(record, 364, "10");
    PutText(record, 364 + 132, "0");
    ByteStream stream(Resource("PART", 14, record));
    RParticle p;
    ASSERT_TRUE(p.ReadPayload(&stream, 0));
    EXPECT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p.GetDependency(0), ten);
    EXPECT_EQ(p.GetDependency(1), nullptr);
    EXPECT_EQ(WordAt(p, 364 + 132), 0u);

    p.ReleaseDependencies();
    EXPECT_TRUE(p.TryAcquireDependencies()) << "the empty slot has nothing to take";
    EXPECT_EQ(p.GetDependency(0), ten);
}

TEST_F(EffectResources, RevivingFailsAndHoldsNothingWhenAModelWasPurged)
{
    EResource* ten = Resident(gModelSet, 10);
    Resident(gModelSet, 11);
    Bytes record = Record(RParticle::kSeveralModels);
    EBE::Write32(record.data() + RParticle::kCountOffset, 2);
    PutText(record, 364, "10");
    PutText(record, 364 + 132, "11");
    ByteStream stream(Resource("PART", 14, record));
    RParticle p;
    ASSERT_TRUE(p.ReadPayload(&stream, 0));
    gModelSet.Release(p.GetDependency(1), true);   // the set's own reference: model 11 stays only in the particle
    p.ReleaseDependencies();                       // model 11 is now cached unused
    gModelSet.PurgeAll();
    // Model 10 is still resident but 11 is gone, so the attempt fails as a whole. Whatever it took
    // on the way must be given back: slot 0 is null again and model 10 is left with the set's
    // single reference.
    EXPECT_FALSE(p.TryAcquireDependencies());
    EXPECT_EQ(p.GetDependency(0), nullptr);
    EXPECT_EQ(ten->GetRefCount(), 1);
}

TEST_F(EffectResources, TheOlderLayoutGivesTheSameRecord)
{
    Bytes record = Record(0);   // one shader, id text absent: no dependency
    ByteStream current(Resource("PART", 14, record));
    RParticle a;
    ASSERT_TRUE(a.ReadPayload(&current, 0));

    BE old;
    // The older layout has 16 leading bytes, a length, a terminated name and then the record. The
    // length covers name and record together, hence the 3 for "ab" and its NUL, and GetSize() must
    // come out without those 3. The stream's whole size is passed to ReadPayload here, where the
    // current layout passes 0.
    old.raw(Bytes(16, 0x99)).u32v(3 + u32(record.size())).text("ab").raw(record);
    ByteStream older(old.bytes);
    RParticle b;
    ASSERT_TRUE(b.ReadPayload(&older, u32(old.bytes.size())));
    EXPECT_EQ(b.GetSize(), u32(record.size()));
    EXPECT_EQ(std::memcmp(a.GetRecord(), b.GetRecord(), RParticle::kRecordSize), 0);
}

TEST_F(EffectResources, ShortLongAndOverfullRecordsStayWithinTheirBytes)
{
    ByteStream shortStream(Resource("PART", 14, Record(0, 1000)));
    RParticle shortRecord;
    ASSERT_TRUE(shortRecord.ReadPayload(&shortStream, 0));
    // The part of the record that the 1000-byte payload does not reach has to read as zero, not as
    // whatever the memory held before.
    for (u32 i = 1000; i < RParticle::kRecordSize; ++i)
        ASSERT_EQ(shortRecord.GetRecord()[i], 0) << i;

    Bytes longPayload = Record(0, 1500);
    ByteStream longStream(Resource("PART", 14, longPayload));
    RParticle longRecord;
    ASSERT_TRUE(longRecord.ReadPayload(&longStream, 0));
    EXPECT_EQ(longStream.Tell(), 20u + 1500u);   // the rest passed over, not written past the record
    EXPECT_EQ(longRecord.GetRecord()[1419], longPayload[1419]);

    // A count beyond the eight slots and ids whose text fills the slot without a NUL.
    Bytes many = Record(RParticle::kSeveralModels);
    EBE::Write32(many.data() + RParticle::kCountOffset, 100);
    // Slot 7 starts at 364 + 7 * 132 = 1288 and ends at 1420, just past byte 1419 checked above.
    // The nines thus run through all eight slots with nothing to stop a text scan, and the stored
    // count of 100 has to come down to 8.
    for (u32 i = 0; i < 8; ++i)
        std::memset(many.data() + 364 + 132 * i, '9', 132);
    ByteStream manyStream(Resource("PART", 14, many));
    RParticle capped;
    ASSERT_TRUE(capped.ReadPayload(&manyStream, 0));
    EXPECT_EQ(capped.GetCount(), 8);
}

// ---- The emitters set --------------------------------------------------------------------------------------

// A one-model effect read by the emitters set under `id` and entered in it, holding the set's reference.
RParticle* EnteredEffect(u32 id, const char* modelId)
{
    Bytes record = Record(RParticle::kOneModel);
    PutText(record, 220, modelId);
    ByteStream stream(Resource("PART", 14, record));
    RParticle* p = EStorableCast<RParticle>(gEmitterSet.Create(&stream, 0, id));
    // A failed Create is passed on as null for the caller's assertion to report, and is not
    // entered in the set.
    if (p)
        gEmitterSet.AddResource(p, id);
    return p;
}

TEST_F(EffectResources, TheLastReleaseOfAnEffectKeepsItOnThePurgeListForTheNextRequest)
{
    EResource* model = Resident(gModelSet, 1234);
    RParticle* effect = EnteredEffect(5, "1234");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(gEmitterSet.KeepUnused(effect));
    EXPECT_TRUE(gEmitterSet.KeepUnused(model)) << "every resource, whatever it is";
    EResource* second = nullptr;
    ASSERT_TRUE(gEmitterSet.LookupAndRef(5, &second));
    ASSERT_EQ(effect->GetRefCount(), 2);

    // The function takes the effect's address as an integer, the form in which an emitter's
    // callback data carries it in the next case. Two references exist here, the set's and the
    // lookup's, so the first call only lowers the count.
    ReleaseEmitterResource(reinterpret_cast<uintptr_t>(effect));
    EXPECT_EQ(effect->GetRefCount(), 1);
    EXPECT_EQ(gEmitterSet.GetPurgeCount(), 0u);
    ReleaseEmitterResource(reinterpret_cast<uintptr_t>(effect));
    EXPECT_EQ(effect->GetRefCount(), 0);
    EXPECT_EQ(gEmitterSet.GetPurgeCount(), 1u) << "kept, not deleted";
    EXPECT_EQ(model->GetRefCount(), 1) << "its model given back while it waits";
    // Zero has to be tolerated as "no effect", and the effect waiting on the purge list must still
    // be found by the lookup below.
    ReleaseEmitterResource(0);

    EResource* again = nullptr;
    // Looking the effect up takes it off the purge list and resolves its model anew, so the caller
    // gets the same object ready for use.
    ASSERT_TRUE(gEmitterSet.LookupAndRef(5, &again));
    EXPECT_EQ(again, effect);
    EXPECT_EQ(gEmitterSet.GetPurgeCount(), 0u);
    EXPECT_EQ(model->GetRefCount(), 2);
    EXPECT_EQ(EBE::Read32(effect->GetRecord() + 364), ToAddr32(model));
}

TEST_F(EffectResources, AReleasedEmitterGivesItsEffectBackToTheSet)
{
    Resident(gModelSet, 1234);
    RParticle* effect = EnteredEffect(6, "1234");
    ASSERT_NE(effect, nullptr);
    EParticleSystem::ShutdownSystems();
    ASSERT_EQ(EParticleSystem::InitSystems(), 0);
    // The emitter instance hands its emitter to the particle system, which releases the effect at the end.
    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("effect", nullptr, RParticleData(effect->GetRecord())), 0);
    instance.SetCallbackData(&ReleaseEmitterResource, reinterpret_cast<uintptr_t>(effect));
    instance.AttachToSystem(globalpsys, false, nullptr);
    instance.SetEmitterFlags(ELocalEmitter::kFinished, true);
    // The emitter is already marked finished, so a few steps of 0.1 s are enough for the system to
    // drop it and run the callback. That spends the effect's one reference, and the set moves it
    // to the purge list.
    for (int i = 0; i < 3; ++i)
        EParticleSystem::Update(globalpsys, false, 0.1f);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 0);
    EXPECT_EQ(effect->GetRefCount(), 0);
    EXPECT_EQ(gEmitterSet.GetPurgeCount(), 1u);
    EParticleSystem::ShutdownSystems();
}

TEST_F(EffectResources, WithTheSetsHeapExhaustedNoEffectIsMade)
{
    // Everything the case needs is made first: the set's heap falls back on MainHeap, which runs dry too.
    ByteStream stream(Resource("PART", 14, Record(0)));
    ByteStream again(Resource("PART", 14, Record(0)));
    std::vector<void*> taken;
    taken.reserve(1u << 16);
    // Large blocks go first and smaller ones then fill the gaps that are left, until not even 16
    // bytes can be had.
    for (u32 size : {65536u, 4096u, 256u, 16u})
        while (taken.size() < taken.capacity())
            if (void* block = gEmitterSet.Alloc(size, 8))
                taken.push_back(block);
            else
                break;
    // A full vector would also end the loops, so this makes sure they stopped because the heap ran
    // out.
    ASSERT_LT(taken.size(), taken.capacity());
    EXPECT_EQ(gEmitterSet.Create(&stream, 0, 7), nullptr);
    for (void* block : taken)
        gEmitterSet.Free(block);
    EResource* made = gEmitterSet.Create(&again, 0, 7);
    EXPECT_NE(made, nullptr) << "room again, made again";
    if (made)
        made->Destroy();
}

} // namespace effectresources_test
