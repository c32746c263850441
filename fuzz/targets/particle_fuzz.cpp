// Particle descriptions ("emitters" set): the 1420-byte record behind a "PART" header or behind a named
// prefix, its dependency ids parsed from decimal text and resolved to models or shaders (a few are resident
// in their sets), the record's words turned into addresses and back as the set's cache gives the
// dependencies back and takes them again, and the record read again in place; then an emitter made over
// the record reads every field the particle runtime reads, the entries by the held count.
#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particles.h"
#include "effects/e_rparticle.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"

namespace {

constexpr u32 kModelIds[] = {11, 12};
constexpr u32 kShaderId = 21;

fuzz::Residents gResidents;

void SetUp()
{
    gEmitterSet.Init("emitters");
    gModelSet.Init("models");
    gShaderSet.Init("shaders");
    RParticle::InstallReader();
    for (u32 id : kModelIds) {
        modeltest::ModelSpec spec;
        spec.bones = {0, 1};
        const fuzz::Bytes file = modeltest::ModelFile(modeltest::Payload(spec));
        streamtest::ByteStream stream(file);
        EResource* model = ERModel::ReadForSet(gModelSet, &stream, u32(file.size()), id);
        if (!model)
            fuzz::Fail("the resident model could not be read");
        gResidents.Add(gModelSet, model, id);
    }
    ERShader* shader = new ERShader();
    streamtest::ByteStream stream(mattest::ShaderFile(mattest::Record(mattest::RecordSpec())));
    shader->ReadFromFile(stream);
    gResidents.Add(gShaderSet, shader, kShaderId);
    gResidents.Settle();
    if (EParticleSystem::InitSystems() != 0)
        fuzz::Fail("the particle systems could not be made");
}

// Every field the particle runtime reads, through an emitter attached to a system and then destroyed.
void ReadAsDescription(const RParticle& p)
{
    ELocalEmitter* e = nullptr;
    if (EParticleSystem::CreateLocalEmitter(&e, "fuzz", nullptr, RParticleData(p.GetRecord()), nullptr, nullptr,
                                            nullptr, 0) != 0)
        fuzz::Fail("no emitter could be made from a free pool");
    EParticleSystem::AttachEmitter(globalpsys, e);
    const RParticleData& d = e->desc;
    volatile f32 sum = 0.0f;
    for (u32 i = 0; i < 16; ++i)
        sum = sum + d.Transform(i);
    for (u32 i = 0; i < 4; ++i)
        sum = sum + d.ColourStop(i, i) + d.Turbulence(i) + d.SizeStop(i) + d.ColourSegmentScale(i) + d.SizeSegmentScale(i);
    sum = sum + d.TurbulenceInterval() + d.ColourStop1Time() + d.ColourStop2Time() + d.LifeMin() + d.LifeMax() +
          d.SpeedMin() + d.SpeedMax() + d.SizeStop1Time() + d.SpinRange() + d.Drag() + d.EmitDuration() +
          d.EmitRate() + d.GravityScale() + d.ShapeSizeA() + d.ShapeSizeB() + d.Spread() + d.MaxParticlesValue() +
          d.BaseRotation() + d.StopTime() + f32(d.DrawResourceAddress() + d.ShapeKind() + d.FrameCount());
    if (d.EntryCount() > RParticleData::kMaxEntries)
        fuzz::Fail("the entry count walks past the record's entries");
    for (u32 i = 0; i < d.EntryCount(); ++i)
        sum = sum + d.EntryWeight(i) + f32(d.EntryAddress(i));
    if ((e->flags & (ELocalEmitter::kActive | ELocalEmitter::kVisible)) != (ELocalEmitter::kActive | ELocalEmitter::kVisible))
        fuzz::Fail("a new emitter is not active and visible");
    EParticleSystem::NewParticle(e);
    EParticleSystem::DestroyAllEmitters(globalpsys);
    if (EParticleSystem::GetEmitterPool()->GetOutCount() != 0 || EParticleSystem::GetParticlePool()->GetOutCount() != 0)
        fuzz::Fail("destroying the emitters did not give their records back");
}

// Every slot in use holds the address of the dependency it took, or 0.
void CheckWords(const RParticle& p)
{
    if (p.GetCount() < 0 || p.GetCount() > s32(RParticle::kSlots))
        fuzz::Fail("a particle uses more dependency slots than it has");
    for (s32 i = 0; i < p.GetCount(); ++i) {
        const EResource* d = p.GetDependency(u32(i));
        const u32 word = EBE::Read32(p.GetRecord() + RParticle::kSlotOffset + RParticle::kSlotBytes * u32(i));
        if (word != (d ? ToAddr32(d) : 0))
            fuzz::Fail("a dependency word does not hold its dependency's address");
    }
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    RParticle* p = fuzz::Make<RParticle>(gEmitterSet, bytes, 6);
    if (!p)
        return;   // no room for the object in the set's heap
    if (p->GetRecord()) {
        CheckWords(*p);
        ReadAsDescription(*p);
        fuzz::Reload(*p, bytes);
        CheckWords(*p);
        fuzz::CycleDependencies(*p);
        CheckWords(*p);
    }
    p->Release();
    gResidents.Check();
}

// A record whose flags pick the dependencies' kind, with their ids as text.
fuzz::Bytes Record(u32 flags, const std::vector<std::string>& ids)
{
    fuzz::Bytes record = streamtest::CountingBytes(RParticle::kRecordSize);
    std::memset(record.data() + RParticle::kSingleIdOffset, 0, RParticle::kFlagsOffset - RParticle::kSingleIdOffset);
    EBE::Write32(record.data() + RParticle::kFlagsOffset, flags);
    EBE::Write32(record.data() + RParticle::kCountOffset, u32(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        u8* slot = record.data() + RParticle::kSlotOffset + RParticle::kSlotBytes * i;
        std::memset(slot, 0, RParticle::kSlotBytes);
        std::memcpy(slot, ids[i].c_str(), ids[i].size());
    }
    if (!ids.empty())
        std::memcpy(record.data() + RParticle::kSingleIdOffset, ids[0].c_str(), ids[0].size());
    return record;
}

void Seeds(const fuzz::Seeds& out)
{
    out.Add("several-models", fuzz::Resource(ESignature("PART"), 14, Record(RParticle::kSeveralModels, {"11", "12", "99", "0"})));
    out.Add("one-model", fuzz::Resource(ESignature("PART"), 14, Record(RParticle::kOneModel, {"12"})));
    out.Add("shader", fuzz::Resource(ESignature("PART"), 14, Record(0, {std::to_string(kShaderId)})));
    // Without a header: 16 bytes, the total size, a name, then the record.
    const fuzz::Bytes record = Record(RParticle::kSeveralModels, {"11", "11"});
    out.Add("named", streamtest::BE().raw(fuzz::Bytes(16, 0)).u32v(u32(6 + record.size())).text("spark").raw(record).bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
