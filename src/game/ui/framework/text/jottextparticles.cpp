// Particle effects of marked-up words (see ui/framework/text/jottextparticles.h).
#include "ui/framework/text/jottextparticles.h"

#include <cstring>
#include <new>

#include "base/e_endian.h"
#include "effects/e_particledata.h"
#include "effects/e_particlesystem.h"
#include "effects/e_rparticle.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "math/e_matrix.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"
#include "threads/e_frameclock.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/text/jottextfont.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfont.h"

namespace jottextparticles {

// Gives a marked-up word its particle effect. SetupParticles picks a row of the table, builds a
// camera and a list of particles and asks for their resources. DrawParticles has CreateEmitters
// make the emitters once all resources are there, then points the camera at a box around the word
// and advances the particle system with the word's emitters switched on. The emitters of different
// words live in the one system "textpsys", so they stay hidden outside their own word's draw.
// ReleaseParticles takes it all down, and TakeParticles moves it to another style.
constexpr f32 kDegrees = 3.14159265358979f / 180.0f;
// As the red of a colour it means that the resource keeps its own colours. Red alone is tested, so
// the zeros after it in the table have no effect.
constexpr f32 kNone = -1.0f;
constexpr u32 kColourKeys = 80;     // four keys of red, green, blue, alpha in the description
constexpr u32 kKeyBytes = 16;
// The 0.5 is there because DrawParticles needs the distance from the centre to each side.
constexpr f32 kExtent = 0.8f * 0.5f;
constexpr u32 kStateAfterParticles = 5;
const char* const kEmitterName = "font tag emitter";

struct EmitterKind {
    u32 id;
    f32 position[3];
    f32 scale[3];
    f32 turnZ;        // degrees
    f32 colour[3];
};

// Just the first `count` emitters are read; a row with one leaves the second zeroed. The smaller a
// divisor, the larger the box around the word.
struct EffectKind {
    EmitterKind emitters[2];
    u32         count;
    f32         eye[3];
    f32         widthDivisor, heightDivisor, timeScale;
};

// The nine kinds, the first emitter first.
const EffectKind kKinds[JotTextParticles::kKinds] = {
    {{{0x3D0FE2F6u, {0, 0, 0}, {8, 1, 0.01f}, 0, {0, 0.55f, 0}}}, 1, {0, -5, 0}, 0.21041f, 0.04383f, 1},
    {{{0xA4905BCBu, {0, 0, -0.12f}, {3.5f, 1, 0.01f}, 0, {kNone, 0, 0}},
      {0xC881D814u, {0, -3, 0}, {0.8f, 1, 1}, 0, {kNone, 0, 0}}},
     2, {0, -5, 0}, 0.09053f, 0.04383f, 1},
    {{{0x0570E92Fu, {-0.3f, 0, 0}, {0.5f, 1, 0.5f}, 45, {kNone, 0, 0}},
      {0x0570E92Fu, {0.3f, 0, 0}, {0.5f, 1, 0.5f}, -45, {kNone, 0, 0}}},
     2, {0, -4, 0}, 0.09053f, 0.04383f, 10},
    {{{0x954088E4u, {0, 0, 0}, {1, 1, 1}, 0, {kNone, 0, 0}}}, 1, {0, -1.5f, 0}, 0.09053f, 0.04383f, 1},
    {{{0x244012F7u, {0, 0, 0}, {2.5f, 1, 0.8f}, 0, {0.35f, 0.35f, 0.35f}}}, 1, {0, -1.2f, 0}, 0.22104f, 0.06383f, 1},
    {{{0x13C14B2Eu, {0, 0, 0}, {1, 1, 1}, 0, {kNone, 0, 0}}}, 1, {0, -1.3f, 0}, 0.09053f, 0.04383f, 1},
    {{{0x2AE3EC55u, {0, 0, 0}, {1, 1, 1}, 0, {kNone, 0, 0}}}, 1, {0.01f, -1, 0}, 0.14f, 0.065f, 1},
    {{{0x42A7B78Cu, {0, 0, 0}, {1, 1, 1}, 0, {kNone, 0, 0}}}, 1, {0, -1.1f, 0}, 0.14f, 0.065f, 1},
    {{{0xDAA34611u, {0, 0, 0}, {1, 1, 1}, 0, {kNone, 0, 0}}}, 1, {0, -1.1f, 0}, 0.09053f, 0.04383f, 1},
};

bool SetReady() { return gEmitterSet.IsInitialised(); }

// Scale, then the turns about x, y and z, then the move to the position.
void EmitterMatrix(const JotTextParticle& p, EMatrix4& out)
{
    EMatrix4 m, turn, next;
    EMatrix4::SetScale(m, EVector3{p.scale[0], p.scale[1], p.scale[2]});
    void (*const turns[3])(EMatrix4&, f32) = {&EMatrix4::SetRotationX, &EMatrix4::SetRotationY,
                                              &EMatrix4::SetRotationZ};
    for (u32 axis = 0; axis < 3; ++axis) {
        turns[axis](turn, p.rotation[axis]);
        EMatrix4::Multiply(next, m, turn);
        m = next;
    }
    // The position is added last and directly, so the scale and the turns do not affect it.
    m.m[12] += p.position[0];
    m.m[13] += p.position[1];
    m.m[14] += p.position[2];
    out = m;
}

// Alpha is the fourth float of a key, 12 bytes in: for key 3 that is byte 80 + 48 + 12 = 140. The
// record is big-endian, hence the EBE calls.
f32 KeyAlpha(const u8* record, u32 key) { return EBE::ReadF32(record + kColourKeys + kKeyBytes * key + 12); }
void SetKeyAlpha(u8* record, u32 key, f32 alpha) { EBE::WriteF32(record + kColourKeys + kKeyBytes * key + 12, alpha); }

// Makes the emitter of one particle from its resource; false when none could be made.
bool MakeEmitter(JotTextParticle& p)
{
    // A copy for this word alone: its colours and alphas are changed here and in DrawParticles,
    // and the resource may serve other words too.
    p.record = new u8[RParticle::kRecordSize];
    std::memcpy(p.record, p.resource->GetRecord(), RParticle::kRecordSize);
    if (p.colour[0] >= 0.0f)
        for (u32 key = 0; key < 4; ++key)
            for (u32 c = 0; c < 3; ++c)
                EBE::WriteF32(p.record + kColourKeys + kKeyBytes * key + 4 * c, p.colour[c]);
    EIEmitterInstance* emitter = new EIEmitterInstance();
    // On failure just the record has to be given back, as the reference and the place in the
    // system are taken further down.
    if (emitter->Init(kEmitterName, nullptr, RParticleData(p.record)) != 0) {
        delete emitter;
        delete[] p.record;
        p.record = nullptr;
        return false;
    }
    // The emitter's own reference, given back when it ends.
    gEmitterSet.AddRef(p.resource);
    // The callback gets the resource as its value, so the reference above must be taken before an
    // emitter that could give it back is attached.
    emitter->SetCallbackData(&ReleaseEmitterResource, reinterpret_cast<uintptr_t>(p.resource));
    emitter->AttachToSystem(textpsys, false, nullptr);
    EMatrix4 m;
    EmitterMatrix(p, m);
    emitter->SetEmitterMatrix(m.m);
    // Hidden from the start, so that another word's draw does not show it.
    emitter->SetEmitterFlags(JotTextParticles::kVisible, false);
    p.emitter = emitter;
    return true;
}

} // namespace jottextparticles

namespace jtp = jottextparticles;

void JotTextStyle::SetupParticles(s32 kind)
{
    // A word has one particle effect, so a second particle tag replaces the first.
    ReleaseParticles();
    const u32 k = kind >= 0 && u32(kind) < JotTextParticles::kKinds ? u32(kind) : 0;
    const jtp::EffectKind& table = jtp::kKinds[k];
    hasParticles = true;
    particleKind = s32(k);
    // Cameras come from MainHeap: without room there the word keeps no effect.
    void* block = EHeap::GetMainHeap() ? ECamera::operator new(sizeof(EViewCamera)) : nullptr;
    particleCamera = block ? ::new (block) EViewCamera() : nullptr;
    JotTextParticle** link = &particleList;
    for (u32 i = 0; i < table.count; ++i) {
        const jtp::EmitterKind& e = table.emitters[i];
        JotTextParticle* p = new JotTextParticle;
        p->id = e.id;
        for (u32 c = 0; c < 3; ++c) {
            p->position[c] = e.position[c];
            p->scale[c] = e.scale[c];
            p->colour[c] = e.colour[c];
        }
        p->rotation[2] = e.turnZ * jtp::kDegrees;
        *link = p;
        link = &p->next;
    }
    particleWidthDivisor = table.widthDivisor;
    particleHeightDivisor = table.heightDivisor;
    particleTimeScale = table.timeScale;
    // Asked for and waited for; a resource the disc does not hold stays missing (and its word plain).
    if (jtp::SetReady())
        for (JotTextParticle* p = particleList; p; p = p->next) {
            EResource* found = nullptr;
            // The blocking request is made only when the resource is not loaded yet and there is a
            // loader. Kind 2 names one id twice, and each particle asks for its own reference.
            if (!gEmitterSet.LookupAndRef(p->id, &found) && gResourceLoader)
                found = gEmitterSet.GetAndWait(p->id);
            p->resource = static_cast<RParticle*>(found);
        }
    particlesRegistered = true;
    if (!particleCamera)
        return;
    const f32* eye = table.eye;
    // The target shares the eye's x and z, so the camera looks straight along y with z up. The
    // eye's y must not be 0, or eye and target would be the same point.
    particleCamera->SetLookAt(EVector3{eye[0], eye[1], eye[2]}, EVector3{eye[0], 0.0f, eye[2]},
                              EVector3{0.0f, 0.0f, 1.0f});
    particleCamera->SetPerspective(JotTextParticles::kFieldOfView, JotTextParticles::kAspect, JotTextParticles::kNear,
                                   JotTextParticles::kFar);
}

// Called on each draw until it succeeds. It is all or nothing: no emitter is made while a resource
// is missing, so an effect of two emitters does not start with one.
bool JotTextStyle::CreateEmitters()
{
    if (particlesReady)
        return true;
    if (!particleList || !textpsys || !jtp::SetReady())
        return false;
    bool present = true;
    for (JotTextParticle* p = particleList; p; p = p->next) {
        // A resource that SetupParticles did not get is looked up again, this time without
        // waiting, since this runs while drawing.
        if (!p->resource) {
            EResource* found = nullptr;
            if (gEmitterSet.LookupAndRef(p->id, &found))
                p->resource = static_cast<RParticle*>(found);
        }
        present = present && p->resource;
    }
    if (!present)
        return false;
    for (JotTextParticle* p = particleList; p; p = p->next)
        if (!p->emitter)
            jtp::MakeEmitter(*p);
    // Set even when an emitter could not be made; that one is not tried again, and DrawParticles
    // passes over it.
    particlesReady = true;
    return true;
}

void JotTextStyle::DrawParticles(ERenderDevice* device, const EMatrix4* transform, f32 centreX, f32 centreY,
                                 f32 width, f32 height, f32 alphaMultiply, f32 alphaAdd)
{
    // The camera is tested as well as the flag, because a style whose effect was moved away keeps
    // the flag but has no camera.
    if (!hasParticles || !transform || !particleCamera || !textpsys)
        return;
    if (!CreateEmitters())
        return;
    ECamera*     previous = ECamera::GetCurrent();
    EViewCamera* previousView = ECamera::GetCurrentView();
    // The word's centre on the stage and the box around it, which the screen's unit square then takes.
    f32 cx = centreX + transform->m[12];
    f32 cy = centreY + transform->m[13];
    if (previous) {
        cx += previous->GetViewport()[0];
        cy += previous->GetViewport()[1];
    }
    // Half the box: a word 100 wide at scale 1 with the divisor 0.21041 gives 100 / 0.21041 * 0.4,
    // about 190 to each side.
    const f32 halfWidth = width * EMatrix4::GetScaleX(*transform) / particleWidthDivisor * jtp::kExtent;
    const f32 halfHeight = height * EMatrix4::GetScaleY(*transform) / particleHeightDivisor * jtp::kExtent;
    EMatrix4 screen;
    UIStageToScreen(screen);
    const f32 corners[2][2] = {{cx - halfWidth, cy - halfHeight}, {cx + halfWidth, cy + halfHeight}};
    f32 rect[4];
    for (u32 k = 0; k < 2; ++k) {
        // The matrix keeps its move in elements 12 and 13, so the corner is multiplied as a row.
        // The result is left, top, right, bottom.
        rect[2 * k] = corners[k][0] * screen.m[0] + corners[k][1] * screen.m[4] + screen.m[12];
        rect[2 * k + 1] = corners[k][0] * screen.m[1] + corners[k][1] * screen.m[5] + screen.m[13];
    }
    particleCamera->SetViewport(rect);
    particleCamera->Apply(device);
    if (device)
        device->FillDepthRect(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);

    u32 shown = 0;   // a bit for each emitter made visible, in list order
    u32 bit = 1;
    for (JotTextParticle* p = particleList; p; p = p->next, bit <<= 1) {
        if (!p->emitter || !p->emitter->GetEmitter())
            continue;
        shown |= bit;
        for (u32 key = 0; key < 4; ++key) {
            p->savedAlphas[key] = jtp::KeyAlpha(p->record, key);
            // An alpha of 0.8 with multiplier 0.5 and offset 0.1 becomes 0.5. The old value is
            // kept because the next frame would otherwise start from 0.5 and get 0.35.
            jtp::SetKeyAlpha(p->record, key, p->savedAlphas[key] * alphaMultiply + alphaAdd);
        }
        p->emitter->SetEmitterFlags(JotTextParticles::kVisible, true);
    }
    ERenderDevice* outer = EIEmitterInstance::sDevice;
    // The static device is lent for the update and put back after it, so code further out finds
    // its own value again.
    EIEmitterInstance::sDevice = device;
    // The kind's time scale changes the speed: kind 2 moves on by ten frame times for each draw.
    EParticleSystem::Update(textpsys, true, EFrameClock::sFrameTime * particleTimeScale);
    EIEmitterInstance::sDevice = outer;
    bit = 1;
    for (JotTextParticle* p = particleList; p; p = p->next, bit <<= 1) {
        // Goes by the bits and not by GetEmitter, since an emitter may end during the update. Its
        // record still needs its alphas back, and a particle that was skipped has no saved ones.
        if (!(shown & bit))
            continue;
        for (u32 key = 0; key < 4; ++key)
            jtp::SetKeyAlpha(p->record, key, p->savedAlphas[key]);
        if (p->emitter)
            p->emitter->SetEmitterFlags(JotTextParticles::kVisible, false);
    }

    if (device)
        device->SetMode(0, jtp::kStateAfterParticles);
    if (previous) {
        previous->Apply(device);
    } else {
        ECamera::SetCurrent(nullptr);
        ECamera::SetCurrentView(previousView);
    }
    // The particles were drawn in the middle of the text, so the font is made ready again for the
    // runs that follow.
    if (JotTextFont* font = JotGetTextFont())
        font->Prepare();
}

// Does nothing harmful on a style without an effect, so setup, move and destructor can all call it
// first. Each particle is unlinked before it is deleted.
void JotTextStyle::ReleaseParticles()
{
    while (JotTextParticle* p = particleList) {
        particleList = p->next;
        if (p->emitter) {
            // An emitter still held is taken down here, and its reference with it; one the particle system
            // ended has given its reference back already.
            if (p->emitter->GetEmitter()) {
                // Taken out of the system before it is destroyed, so the system does not keep an
                // emitter that is gone.
                p->emitter->DetachFromSystem(textpsys, false);
                p->emitter->DestroyEmitter();
                ReleaseEmitterResource(reinterpret_cast<uintptr_t>(p->resource));
            }
            delete p->emitter;
        }
        // This is the particle's own reference, apart from the emitter's above. It is left alone
        // when the set has already shut down.
        if (particlesRegistered && p->resource && gEmitterSet.IsInitialised())
            gEmitterSet.ReleaseById(p->id);
        // Deleted after the emitter, which was made from this record.
        delete[] p->record;
        delete p;
    }
    delete particleCamera;
    particleCamera = nullptr;
    particlesRegistered = false;
    particlesReady = false;
}

void JotTextStyle::TakeParticles(JotTextStyle& other)
{
    // Without this test the release below would destroy the very effect that is to be kept.
    if (&other == this)
        return;
    ReleaseParticles();
    particleCamera = other.particleCamera;
    particleList = other.particleList;
    particlesRegistered = other.particlesRegistered;
    particlesReady = other.particlesReady;
    // The other style is emptied so that its destructor does not free what now belongs here. The
    // kind, the divisors and the time scale are not moved; CopyFrom copies them.
    other.particleCamera = nullptr;
    other.particleList = nullptr;
    other.particlesRegistered = false;
    other.particlesReady = false;
}
