// Effect attachments ("EATC" versions 1 and 2: records as stored, or converted from the old 32-byte form),
// effect emitters ("EEMT": the description block and the texture it names, resident in the textures set) and
// sequencers ("ESEQ": the header only). The same bytes go to each kind's reader as its set makes it; then each
// is read again in place, and the emitter's texture is given back and taken again as the set's cache does.
#include <string>

#include "effects/e_reffectsattachment.h"
#include "effects/e_reffectsemitter.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "fuzz_texture.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kTextureId = 0x7E;

fuzz::Residents gResidents;

void SetUp()
{
    gEffectsAttachmentSet.Init("effectsAttachments");
    gEffectsEmitterSet.Init("effectsEmitters");
    gEffectsSequencerSet.Init("effectsSequencers");
    gTextureSet.Init("textures");
    REffectsAttachment::InstallReader();
    REffectsEmitter::InstallReaders();
    fuzz::AddResidentTexture(gResidents, kTextureId);
    gResidents.Settle();
}

void CheckEmitter(const REffectsEmitter& e, size_t size)
{
    if (e.GetTexture() && e.GetTexture()->GetId() != kTextureId)
        fuzz::Fail("an emitter holds a texture that was never loaded");
    if (e.GetDescription() && (e.GetDescription() != e.GetBlock() + REffectsEmitter::kDescriptionOffset ||
                               e.GetSize() <= REffectsEmitter::kDescriptionOffset))
        fuzz::Fail("an emitter's description does not lie inside its block");
    if (e.GetBlock() && e.GetSize() > size)
        fuzz::Fail("an emitter's block is larger than its bytes");
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    if (REffectsAttachment* a = fuzz::Make<REffectsAttachment>(gEffectsAttachmentSet, bytes, 3)) {
        fuzz::Reload(*a, bytes);
        if (a->records.Count() > size / 8)
            fuzz::Fail("an attachment holds more records than its bytes");
        a->Release();
    }
    if (REffectsEmitter* e = fuzz::Make<REffectsEmitter>(gEffectsEmitterSet, bytes, 4)) {
        fuzz::Reload(*e, bytes);
        CheckEmitter(*e, size);
        fuzz::CycleDependencies(*e);
        CheckEmitter(*e, size);
        e->GetTextureId();
        e->Release();
    }
    if (REffectsSequencer* s = fuzz::Make<REffectsSequencer>(gEffectsSequencerSet, bytes, 5)) {
        fuzz::Reload(*s, bytes);
        s->Release();
    }
    gResidents.Check();
}

void Seeds(const fuzz::Seeds& out)
{
    streamtest::BE records;
    records.u8v(1).u8v(2).u16v(0).u32v(0x10).u8v(3).u8v(0xFF).u16v(0).u32v(0x20).u8v(5).u8v(6).u16v(0).u32v(0);
    out.Add("attachment-2", fuzz::Resource(ESignature("EATC"), 2, records.bytes));
    fuzz::Bytes old = streamtest::CountingBytes(64);
    out.Add("attachment-1", fuzz::Resource(ESignature("EATC"), 1, old));
    for (u32 size : {400u, 340u, 144u}) {
        fuzz::Bytes block = streamtest::CountingBytes(size);
        if (size >= 340)
            for (int i = 0; i < 4; ++i)
                block[336 + i] = u8(kTextureId >> (24 - 8 * i));
        out.Add("emitter-" + std::to_string(size), fuzz::Resource(ESignature("EEMT"), 1, block));
    }
    out.Add("sequencer", fuzz::Resource(ESignature("ESEQ"), 1, streamtest::CountingBytes(12)));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
