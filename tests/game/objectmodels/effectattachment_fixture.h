// The resources of effect attachments, read through their own readers from bytes written field by field in
// big-endian order and entered in their sets as the loader would (each holding the set's one reference):
// "effectsAttachments" lists, "emitters" descriptions and "effectsEmitters" effects; with the particle
// systems made, the packet pool and the particle manager active. `Release` takes everything down again
// (call it once the models that used them are gone).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../../engine/effects/emitter_test_support.h"
#include "effects/e_particles.h"
#include "effects/e_particlesystem.h"
#include "effects/e_reffectsattachment.h"
#include "effects/e_reffectsemitter.h"
#include "effects/e_rparticle.h"
#include "resource_set_drain.h"
#include "stream_test_support.h"

namespace attachtest {

// One attachment record as stored.
struct Record {
    u8  kind;     // with bit 7 the record's flag
    s8  bone;
    u16 value;
    u32 id;
};

class AttachmentResources {
public:
    AttachmentResources()
    {
        // The resource heap falls back to the main heap, which the object-model fixture has given memory.
        gEffectsAttachmentSet.Init("effectsAttachments");
        gEmitterSet.Init("emitters");
        gEffectsEmitterSet.Init("effectsEmitters");
        if (!gTextureSet.IsInitialised())
            gTextureSet.Init("textures");
        REffectsAttachment::InstallReader();
        RParticle::InstallReader();
        REffectsEmitter::InstallReaders();
        EParticleSystem::ShutdownSystems();
        EXPECT_EQ(EParticleSystem::InitSystems(), 0);
        EXPECT_NE(EParticlePackets::CreatePool(), nullptr);
        manager = EParticleManager::Get();
        manager->ResetForTest();
        manager->Activate();
    }
    ~AttachmentResources() { Release(); }

    void Release()
    {
        if (!manager)
            return;
        EParticleSystem::ShutdownSystems();
        manager->ResetForTest();
        manager = nullptr;
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gEffectsAttachmentSet),
                                  static_cast<EResourceSet*>(&gEmitterSet),
                                  static_cast<EResourceSet*>(&gEffectsEmitterSet)}) {
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
    }

    // An attachment list of version 2 under `id`.
    REffectsAttachment* List(u32 id, const std::vector<Record>& records)
    {
        streamtest::BE payload;
        for (const Record& r : records)
            payload.u8v(r.kind).u8v(u8(r.bone)).u16v(r.value).u32v(r.id);
        return Enter<REffectsAttachment>(gEffectsAttachmentSet, Header("EATC", 2, payload.bytes), id);
    }

    // A description of the "emitters" set: its flags and its local matrix (identity rows, the translation
    // given), particles that live ten seconds, no model or shader named.
    RParticle* Description(u32 id, u32 flags, const f32* translation = nullptr)
    {
        streamtest::Bytes record(RParticle::kRecordSize, 0);
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record.data() + 4 * (i * 5), 1.0f);
        for (u32 i = 0; translation && i < 3; ++i)
            EBE::WriteF32(record.data() + 4 * (12 + i), translation[i]);
        EBE::WriteF32(record.data() + 152, 10.0f);
        EBE::WriteF32(record.data() + 156, 10.0f);
        EBE::Write32(record.data() + RParticle::kFlagsOffset, flags);
        return Enter<RParticle>(gEmitterSet, Header("PART", 14, record), id);
    }

    // An effect of the "effectsEmitters" set: the endless emitter of the emitter tests' payload.
    REffectsEmitter* Effect(u32 id, const emittertest::Payload& payload = emittertest::Payload())
    {
        return Enter<REffectsEmitter>(gEffectsEmitterSet, Header("EEMT", 1, payload.bytes), id);
    }

    EParticleManager* manager = nullptr;

private:
    static streamtest::Bytes Header(const char* signature, u32 version, const streamtest::Bytes& payload)
    {
        streamtest::BE out;
        out.u32v(version).text(signature, false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
        return out.raw(payload).bytes;
    }
    template <class T> static T* Enter(EResourceSet& set, const streamtest::Bytes& bytes, u32 id)
    {
        streamtest::ByteStream stream(bytes);
        T* resource = EStorableCast<T>(set.Create(&stream, 0, id));
        EXPECT_NE(resource, nullptr);
        if (resource)
            set.AddResource(resource, id);
        return resource;
    }
};

} // namespace attachtest
